// SPDX-License-Identifier: MIT
// A save never puts old bytes over a newer game: not when the game writes while the new file is
// flushed, not when the file system's clock is too coarse to tell, not while another program holds
// the file locked; and what an interrupted save left is cleared by the next one.
#include "FailingCalls.h"
#include "LockHolder.h"

#include "SaveImage.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes counting(size_t size, uint8_t start)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(start + i);
    return bytes;
}

void writeBytes(const std::filesystem::path& file, const Bytes& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// What a game does that writes its savegame in place: same file, same size, other bytes; and, as
// on a file system with whole-second times, the same modification time.
void rewriteInPlaceKeepingTime(const std::filesystem::path& file, const Bytes& bytes)
{
    struct stat before{};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    const int fd = open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(futimens(fd, times), 0);
    close(fd);
}

class SaveUnderLock : public testing::Test {
protected:
    void SetUp() override
    {
        image = std::make_unique<SaveImage>();
        game = dir.filePath("game.sav");
        writeBytes(game, original);
        identity = ReadImage(*image, game);
        image->SetByteAt(10, 0xAB);
    }
    void TearDown() override { StopFailingCalls(); }

    Bytes edited() const
    {
        Bytes bytes = original;
        bytes[10] = 0xAB;
        return bytes;
    }

    ScratchDir dir;
    std::unique_ptr<SaveImage> image;
    std::filesystem::path game;
    const Bytes original = counting(3000, 1);
    const Bytes newer = counting(3000, 77);
    std::optional<FileIdentity> identity;
};

// The game rewrites the savegame while the new file is being flushed: the old check came before
// the flush, and the rename then put the older bytes over the game's.
TEST_F(SaveUnderLock, GameWritingDuringTheFlushIsNotOverwritten)
{
    bool wrote = false;
    BeforeNextFlush(dir.path().string(), [&] {
        writeBytes(game, newer);
        wrote = true;
    });
    EXPECT_THROW(WriteImage(*image, game, identity), FileChangedSinceLoad);
    EXPECT_TRUE(wrote);
    EXPECT_EQ(readBytes(game), newer);
    EXPECT_EQ(EntriesIn(dir.path()), std::vector<std::string>{"game.sav"});
}

// Same inode, size and time, other bytes: only the hash of the bytes tells. Both ways of saving
// (the rename, and in place for a file with two names) refuse, and keep the game's bytes.
TEST_F(SaveUnderLock, SameSizeAndTimeButOtherBytesIsRefused)
{
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "in place" : "by rename");
        const std::filesystem::path other = dir.filePath("backup.sav");
        if (linked)
            std::filesystem::create_hard_link(game, other);
        rewriteInPlaceKeepingTime(game, newer);
        ASSERT_EQ(StatFile(game).identity, *identity);  // the file system's facts cannot tell

        EXPECT_THROW(WriteImage(*image, game, identity), FileChangedSinceLoad);
        EXPECT_EQ(readBytes(game), newer);

        // Loaded again, the same save goes through.
        writeBytes(game, original);
        identity = ReadImage(*image, game);
        image->SetByteAt(10, 0xAB);
        WriteImage(*image, game, identity);
        EXPECT_EQ(readBytes(game), edited());
        std::filesystem::remove(other);
        writeBytes(game, original);
        identity = ReadImage(*image, game);
        image->SetByteAt(10, 0xAB);
    }
}

// A real file system with whole-second times (ext2 with small inodes), on a loop device: a game
// that rewrites the file within the second of the load.
TEST_F(SaveUnderLock, WholeSecondTimesOfExt2)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting an image needs root";
    const std::filesystem::path imageFile = dir.filePath("ext2.img");
    const std::filesystem::path mountPoint = dir.filePath("mnt");
    std::filesystem::create_directory(mountPoint);
    std::filesystem::resize_file((std::ofstream(imageFile), imageFile), 4 << 20);
    const std::string make = "mkfs.ext2 -q -I 128 " + imageFile.string() + " 2>/dev/null";
    const std::string mountIt = "mount -o loop " + imageFile.string() + " " + mountPoint.string() + " 2>/dev/null";
    if (std::system(make.c_str()) != 0 || std::system(mountIt.c_str()) != 0)
        GTEST_SKIP() << "no mkfs.ext2 or no loop device here";
    struct Unmount {
        std::filesystem::path at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{mountPoint};

    const std::filesystem::path file = mountPoint / "game.sav";
    bool sameSecond = false;
    for (int attempt = 0; attempt < 5 && !sameSecond; ++attempt) {
        writeBytes(file, original);
        identity = ReadImage(*image, file);
        image->SetByteAt(10, 0xAB);
        writeBytes(file, newer);  // truncated and written again, as a game saves
        sameSecond = StatFile(file).identity == *identity;
    }
    if (!sameSecond)
        GTEST_SKIP() << "the game's write never fell into the second of the load";
    EXPECT_EQ(StatFile(file).identity.mtimeNanoseconds, 0);
    EXPECT_THROW(WriteImage(*image, file, identity), FileChangedSinceLoad);
    EXPECT_EQ(readBytes(file), newer);
}

class LockedByAnotherProgram : public SaveUnderLock, public testing::WithParamInterface<LockHolder::Kind> {};

// A game that holds a lock on its savegame: the load refuses it, saying so; a save waits the
// bounded time, then refuses and leaves the file alone.
TEST_P(LockedByAnotherProgram, LoadRefusesAndSaveWaitsThenRefuses)
{
    LockHolder holder(game, GetParam());
    try {
        SaveImage other;
        ReadImage(other, game);
        ADD_FAILURE() << "loaded a locked savegame";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open " + game.string() + ": " + LockedFileReason);
    }

    const auto start = std::chrono::steady_clock::now();
    try {
        WriteImage(*image, game, identity);
        ADD_FAILURE() << "saved over a locked savegame";
    } catch (const FileLockedBySomeoneElse& e) {
        EXPECT_NE(std::string(e.what()).find("held the file locked"), std::string::npos) << e.what();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(SaveLockWaitMilliseconds));
    EXPECT_EQ(readBytes(game), original);
    EXPECT_EQ(EntriesIn(dir.path()), std::vector<std::string>{"game.sav"});
}

// A lock let go within the wait: the save goes through once it is gone.
TEST_P(LockedByAnotherProgram, SaveGoesThroughOnceTheLockIsGone)
{
    LockHolder holder(game, GetParam());
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(SaveLockWaitMilliseconds / 4));
        holder.Release();
    });
    WriteImage(*image, game, identity);
    letGo.join();
    EXPECT_EQ(readBytes(game), edited());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, LockedByAnotherProgram,
                         testing::Values(LockHolder::Kind::Flock, LockHolder::Kind::OpenFileDescription,
                                         LockHolder::Kind::Posix),
                         [](const testing::TestParamInfo<LockHolder::Kind>& info) { return std::string(NameOf(info.param)); });

// A save killed half-way left its temporary copy: the next save of that savegame removes it, and
// only what matches its name exactly.
TEST_F(SaveUnderLock, LeftoverTemporariesOfThisSavegameAreRemoved)
{
    const std::vector<std::string> ours = {".game.sav.saving-4242-1-0", ".game.sav.saving-3-0",
                                           ".game.sav.saving-77-2-1.replaced"};
    const std::vector<std::string> others = {".game.sav.saving-notes", ".game.sav.saving-", ".other.sav.saving-1-0",
                                             "game.sav.saving-1-0"};
    for (const std::string& name : ours)
        writeBytes(dir.filePath(name), original);
    for (const std::string& name : others)
        writeBytes(dir.filePath(name), original);

    WriteImage(*image, game, identity);

    std::vector<std::string> expected = others;
    expected.push_back("game.sav");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(EntriesIn(dir.path()), expected);
    EXPECT_EQ(readBytes(game), edited());
}

// The identity after a save carries the hash of what was written: the next save compares with that.
TEST_F(SaveUnderLock, SavedFileIsTheOneTheNextSaveComparesWith)
{
    WriteImage(*image, game, identity);
    image->SetByteAt(11, 0xCD);
    WriteImage(*image, game, identity);
    Bytes expected = edited();
    expected[11] = 0xCD;
    EXPECT_EQ(readBytes(game), expected);

    Bytes other = expected;
    other[12] ^= 0xFF;
    rewriteInPlaceKeepingTime(game, other);
    EXPECT_THROW(WriteImage(*image, game, identity), FileChangedSinceLoad);
    EXPECT_EQ(readBytes(game), other);
}

// The check reads the file through a mapping; another program cutting the file short meanwhile
// (which ends a reader of the lost pages with SIGBUS) is a change of the file, not a crash.
TEST(MappedRead, FileCutShortWhileReadIsNoCrash)
{
    ScratchDir dir;
    const std::filesystem::path file = dir.filePath("game.sav");
    writeBytes(file, counting(size_t(1) << 20, 5));
    const OpenFile opened = OpenFile::Open(file, OpenFile::Access::Read);
    struct Cut {
        std::filesystem::path file;
        uint64_t sum = 0;
    } cut{file};
    const auto visit = [](void* context, const uint8_t* bytes, size_t count) {
        auto& c = *static_cast<Cut*>(context);
        std::filesystem::resize_file(c.file, 0);
        c.sum += bytes[count - 1];  // a page that is gone
    };
    EXPECT_EQ(opened.VisitMapped(int64_t(1) << 20, visit, &cut), OpenFile::Mapped::Shrank);

    writeBytes(file, counting(4096, 5));
    const auto add = [](void* context, const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i)
            static_cast<Cut*>(context)->sum += bytes[i];
    };
    cut.sum = 0;
    EXPECT_EQ(opened.VisitMapped(4096, add, &cut), OpenFile::Mapped::Done);
    uint64_t expected = 0;
    for (const uint8_t byte : counting(4096, 5))
        expected += byte;
    EXPECT_EQ(cut.sum, expected);
}

} // namespace
