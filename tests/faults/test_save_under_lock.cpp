// SPDX-License-Identifier: MIT
// A save never puts old bytes over a newer game: not when the game writes while the new file is
// flushed, not when the file system's clock is too coarse to tell, not while another program holds
// the file locked; and what an interrupted save left is cleared by the next one.
#include "FailingCalls.h"
#include "LockHolder.h"

#include "ImageBytes.h"
#include "ImageTransfer.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
    struct stat before {};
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
    const Bytes original = CountingBytes(3000, 1);
    const Bytes newer = CountingBytes(3000, 77);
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

// Counts what a window would be told of a wait.
struct WaitCounter : LockWaitNotice {
    int begun = 0;
    int ended = 0;
    void WaitBegins() override { ++begun; }
    void WaitEnds() override { ++ended; }
};

// A lock let go within the wait: the load and the save each go through once it is gone, and each
// said once that it waited. Before, the load was refused at once.
TEST_P(LockedByAnotherProgram, LoadAndSaveGoThroughOnceTheLockIsGone)
{
    for (const bool load : {true, false}) {
        SCOPED_TRACE(load ? "load" : "save");
        LockHolder holder(game, GetParam());
        std::thread letGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(SaveLockWaitMilliseconds / 4));
            holder.Release();
        });
        WaitCounter told;
        if (load) {
            SaveImage other;
            ReadImage(other, game, OpenFile::Access::ReadWrite, &told);
            EXPECT_EQ(other.ByteAt(10), original[10]);
        } else {
            WriteImage(*image, game, identity, &told);
        }
        letGo.join();
        EXPECT_EQ(told.begun, 1);
        EXPECT_EQ(told.ended, 1);
    }
    EXPECT_EQ(readBytes(game), edited());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, LockedByAnotherProgram,
                         testing::Values(LockHolder::Kind::Flock, LockHolder::Kind::OpenFileDescription,
                                         LockHolder::Kind::Posix),
                         [](const testing::TestParamInfo<LockHolder::Kind>& info) {
                             return std::string(NameOf(info.param));
                         });

// The ways a save can make sure no other program has the file open, by what the file system allows.
struct SoleOpenWay {
    const char* name;
    bool lease;     // a write lease can be taken
    bool exchange;  // two names can be swapped
};

class AnotherProgramHasItOpen : public SaveUnderLock, public testing::WithParamInterface<SoleOpenWay> {
protected:
    void SetUp() override
    {
        SaveUnderLock::SetUp();
        if (!GetParam().lease)
            FailNextCalls(FailingCall::Lease, dir.path().string(), 1000, EINVAL);
        if (!GetParam().exchange)
            FailNextCalls(FailingCall::Exchange, dir.path().string(), 1000, EINVAL);
    }
};

// A game that keeps the savegame open (as one under Wine does, whose sharing modes a Linux program
// cannot see) and writes it later: the save waits, then refuses, and the game's write lands in the
// file at the name. Once the game has closed it, the same save goes through. Before, the save
// replaced the file and the game's write went into the old one.
TEST_P(AnotherProgramHasItOpen, SaveRefusesAndTheGamesWriteLands)
{
    OpenHolder holder(game);
    try {
        WriteImage(*image, game, identity);
        ADD_FAILURE() << "saved over a file another program has open";
    } catch (const FileOpenElsewhere& e) {
        EXPECT_NE(std::string(e.what()).find("another program has the file open"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(holder.WriteAndClose());
    EXPECT_TRUE(HoldsTheGamesWrite(game));
    EXPECT_EQ(EntriesIn(dir.path()), std::vector<std::string>{"game.sav"});

    identity = ReadImage(*image, game);
    image->SetByteAt(10, 0xAB);
    WriteImage(*image, game, identity);
    EXPECT_EQ(readBytes(game)[10], 0xAB);
    EXPECT_TRUE(HoldsTheGamesWrite(game));
    EXPECT_EQ(EntriesIn(dir.path()), std::vector<std::string>{"game.sav"});
}

INSTANTIATE_TEST_SUITE_P(ByFileSystem, AnotherProgramHasItOpen,
                         testing::Values(SoleOpenWay{"LeaseAndSwap", true, true},
                                         SoleOpenWay{"LeaseAndRename", true, false},
                                         SoleOpenWay{"ProcessesLookedThroughAndSwap", false, true},
                                         SoleOpenWay{"ProcessesLookedThroughAndRename", false, false}),
                         [](const testing::TestParamInfo<SoleOpenWay>& info) { return std::string(info.param.name); });

// True once the kernel says that an open of `file` is breaking a lease on it.
bool leaseBreaking(const std::filesystem::path& file)
{
    struct stat st {};
    if (stat(file.c_str(), &st) != 0)
        return false;
    char inode[64];
    std::snprintf(inode, sizeof inode, ":%llu ", static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if (line.find("BREAKING") != std::string::npos && (line + " ").find(inode) != std::string::npos)
            return true;
    return false;
}

// A child that opens the savegame at the moment the save swaps its file in (it waits in the kernel
// for the save's lease), then writes it, or reads it whole. Its exit status says whether what it
// did went well: for a reader, that it read the file as loaded.
pid_t openDuringTheSwap(const std::filesystem::path& file, bool writes, const Bytes& loaded)
{
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(file.c_str(), writes ? O_RDWR : O_RDONLY);
        if (fd < 0)
            _exit(2);
        bool ok = false;
        if (writes) {
            ok = pwrite(fd, WaitingGame::WrittenBytes, 10, WaitingGame::WrittenAt) == 10 && fsync(fd) == 0;
        } else {
            Bytes seen(loaded.size() + 1);
            ok = pread(fd, seen.data(), seen.size(), 0) == ssize_t(loaded.size())
                 && std::equal(loaded.begin(), loaded.end(), seen.begin());
        }
        _exit(close(fd) == 0 && ok ? 0 : 3);
    }
    for (int tries = 0; tries < 500 && !leaseBreaking(file); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return child;
}

bool childSucceeded(pid_t child)
{
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A program opens the savegame to write it just as the save swaps its file in: the swap is undone,
// so that program's open reaches the old file at its name and its write lands there, and the save
// is refused. One that opens it only to read it reads the old bytes whole, and the save goes through.
TEST_F(SaveUnderLock, AnOpenDuringTheSwapIsSentToTheOldFileAtItsName)
{
    for (const bool writes : {true, false}) {
        SCOPED_TRACE(writes ? "a writer" : "a reader");
        writeBytes(game, original);
        identity = ReadImage(*image, game);
        image->SetByteAt(10, 0xAB);
        pid_t opener = -1;
        BeforeNextExchange(dir.path().string(), [&] { opener = openDuringTheSwap(game, writes, original); });
        if (writes) {
            EXPECT_THROW(WriteImage(*image, game, identity), FileOpenElsewhere);
            EXPECT_TRUE(childSucceeded(opener));
            Bytes expected = original;
            std::copy_n(WaitingGame::WrittenBytes, 10, expected.begin() + WaitingGame::WrittenAt);
            EXPECT_EQ(readBytes(game), expected);
        } else {
            WriteImage(*image, game, identity);
            EXPECT_TRUE(childSucceeded(opener));
            EXPECT_EQ(readBytes(game), edited());
        }
        EXPECT_NE(opener, -1) << "the save swapped no names";
        EXPECT_EQ(EntriesIn(dir.path()), std::vector<std::string>{"game.sav"});
    }
}

// The game saves as careful programs do, a new file renamed over the old one, just before our swap:
// the swap brings out a file that is not the one locked, so it is undone and the game's file stays.
TEST_F(SaveUnderLock, AGameRenamingItsSaveInJustBeforeTheSwapKeepsIt)
{
    bool renamed = false;
    BeforeNextExchange(dir.path().string(), [&] {
        writeBytes(dir.filePath("game.new"), newer);
        std::filesystem::rename(dir.filePath("game.new"), game);
        renamed = true;
    });
    EXPECT_THROW(WriteImage(*image, game, identity), FileChangedSinceLoad);
    EXPECT_TRUE(renamed) << "the save swapped no names";
    EXPECT_EQ(readBytes(game), newer);
    EXPECT_EQ(EntriesIn(dir.path()), std::vector<std::string>{"game.sav"});
}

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
    writeBytes(file, CountingBytes(size_t(1) << 20, 5));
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

    writeBytes(file, CountingBytes(4096, 5));
    const auto add = [](void* context, const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i)
            static_cast<Cut*>(context)->sum += bytes[i];
    };
    cut.sum = 0;
    EXPECT_EQ(opened.VisitMapped(4096, add, &cut), OpenFile::Mapped::Done);
    uint64_t expected = 0;
    for (const uint8_t byte : CountingBytes(4096, 5))
        expected += byte;
    EXPECT_EQ(cut.sum, expected);
}

}  // namespace
