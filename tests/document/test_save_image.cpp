// SPDX-License-Identifier: MIT
#include "ImagePlanting.h"
#include "ImageTransfer.h"
#include "SaveBuilder.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Every byte differs from its neighbours, so a write that strays onto one is seen.
void fillPattern(SaveImage& image)
{
    Bytes pattern(image.SaveBuf.size());
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint8_t>(i * 131 + 7);
    PlantBytes(image, 0, pattern);
}

std::unique_ptr<SaveImage> patternImage()
{
    auto image = std::make_unique<SaveImage>();
    fillPattern(*image);
    image->SaveSize = 100;  // far below every offset the field tests use, which must not matter
    return image;
}

Bytes bytesAt(const SaveImage& image, Offset offset, int width)
{
    const auto* first = image.SaveBuf.data() + offset;
    return Bytes(first, first + width);
}

// True when the two images agree everywhere outside [offset, offset + width).
bool sameOutside(const SaveImage& a, const SaveImage& b, int64_t offset, int width)
{
    const auto* pa = a.SaveBuf.data();
    const auto* pb = b.SaveBuf.data();
    const auto end = static_cast<size_t>(offset + width);
    return std::memcmp(pa, pb, static_cast<size_t>(offset)) == 0
           && std::memcmp(pa + end, pb + end, SaveBufCapacity - end) == 0;
}

std::string hex(const Bytes& bytes)
{
    std::string out;
    char cell[4];
    for (uint8_t b : bytes) {
        std::snprintf(cell, sizeof cell, "%02X ", b);
        out += cell;
    }
    return out;
}

// ---- round trips at the edges of the value range and of the image ----

// 98 and 99 straddle SaveSize (100); the last ones are the last that fit the capacity.
const Offset LongOffsets[] = {0, 1, 98, 99, 5000, SaveBufCapacity - 5, SaveBufCapacity - 4};
const Offset IntOffsets[] = {0, 1, 99, 5000, SaveBufCapacity - 3, SaveBufCapacity - 2};

class LongRoundTrip : public testing::TestWithParam<std::tuple<Offset, int32_t>> {};

TEST_P(LongRoundTrip, ReadsBackTheValueAndLeavesOtherBytes)
{
    const auto [offset, value] = GetParam();
    static const auto pattern = patternImage();
    auto image = std::make_unique<SaveImage>(*pattern);

    image->LongToByte(offset, value);
    EXPECT_EQ(image->ByteToLong(offset), value);
    EXPECT_TRUE(sameOutside(*image, *pattern, offset, 4));
    EXPECT_EQ(image->SaveSize, 100);
}

INSTANTIATE_TEST_SUITE_P(Edges, LongRoundTrip,
                         testing::Combine(testing::ValuesIn(LongOffsets),
                                          testing::Values(INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX)));

class IntRoundTrip : public testing::TestWithParam<std::tuple<Offset, int16_t>> {};

TEST_P(IntRoundTrip, ReadsBackTheValueAndLeavesOtherBytes)
{
    const auto [offset, value] = GetParam();
    static const auto pattern = patternImage();
    auto image = std::make_unique<SaveImage>(*pattern);

    image->IntToByte(offset, value);
    EXPECT_EQ(static_cast<int16_t>(image->ByteToInt(offset)), value);
    EXPECT_TRUE(sameOutside(*image, *pattern, offset, 2));
}

INSTANTIATE_TEST_SUITE_P(Edges, IntRoundTrip,
                         testing::Combine(testing::ValuesIn(IntOffsets),
                                          testing::Values(int16_t{INT16_MIN}, int16_t{-1}, int16_t{0}, int16_t{1},
                                                          int16_t{INT16_MAX})));

TEST(IntField, EveryValueRoundTripsAtTheLastOffset)
{
    auto image = std::make_unique<SaveImage>();
    const Offset last = SaveBufCapacity - 2;
    for (int v = INT16_MIN; v <= INT16_MAX; ++v) {
        image->IntToByte(last, static_cast<int16_t>(v));
        ASSERT_EQ(image->ByteToInt(last), static_cast<uint16_t>(v)) << v;
    }
}

TEST(Image, StartsAllZeroAndEmpty)
{
    const auto image = std::make_unique<SaveImage>();
    EXPECT_EQ(image->SaveSize, 0);
    EXPECT_EQ(image->ByteToLong(0), 0);
    EXPECT_EQ(image->ByteToLong(SaveBufCapacity - 4), 0);
}

// ---- byte layout ----

struct LayoutCase {
    int width;
    int32_t value;
    Bytes stored;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.width * 8 << "-bit " << c.value;
}

class FieldLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(FieldLayout, LittleEndianTwosComplementBothWays)
{
    const LayoutCase& c = GetParam();
    const Offset offset = 4242;
    auto image = std::make_unique<SaveImage>();

    if (c.width == 4)
        image->LongToByte(offset, c.value);
    else
        image->IntToByte(offset, static_cast<int16_t>(c.value));
    EXPECT_EQ(hex(bytesAt(*image, offset, c.width)), hex(c.stored));

    auto fresh = std::make_unique<SaveImage>();
    PlantBytes(*fresh, offset, c.stored);
    if (c.width == 4)
        EXPECT_EQ(fresh->ByteToLong(offset), c.value);
    else
        EXPECT_EQ(fresh->ByteToInt(offset), static_cast<uint16_t>(c.value));  // unsigned as stored
}

INSTANTIATE_TEST_SUITE_P(
    Values, FieldLayout,
    testing::Values(LayoutCase{4, 1, {0x01, 0x00, 0x00, 0x00}}, LayoutCase{4, -1, {0xFF, 0xFF, 0xFF, 0xFF}},
                    LayoutCase{4, -256, {0x00, 0xFF, 0xFF, 0xFF}}, LayoutCase{4, -4000, {0x60, 0xF0, 0xFF, 0xFF}},
                    LayoutCase{4, 0x12345678, {0x78, 0x56, 0x34, 0x12}},
                    LayoutCase{4, INT32_MAX, {0xFF, 0xFF, 0xFF, 0x7F}},
                    LayoutCase{4, INT32_MIN, {0x00, 0x00, 0x00, 0x80}}, LayoutCase{2, -4000, {0x60, 0xF0}},
                    LayoutCase{2, 539, {0x1B, 0x02}}, LayoutCase{2, -256, {0x00, 0xFF}},
                    LayoutCase{2, -1, {0xFF, 0xFF}}, LayoutCase{2, INT16_MIN, {0x00, 0x80}}));

TEST(IntField, ReadsTheHighHalfAsUnsigned)
{
    auto image = std::make_unique<SaveImage>();
    PlantBytes(*image, 10, Bytes{0x60, 0xF0});
    EXPECT_EQ(image->ByteToInt(10), 61536);
    EXPECT_EQ(static_cast<int16_t>(image->ByteToInt(10)), -4000);
}

// ---- refusal of fields outside the image ----

enum class FieldOp { ReadLong, ReadInt, WriteLong, WriteInt, ReadByte, WriteByte };

int widthOf(FieldOp op)
{
    switch (op) {
    case FieldOp::ReadLong:
    case FieldOp::WriteLong:
        return 4;
    case FieldOp::ReadInt:
    case FieldOp::WriteInt:
        return 2;
    default:
        return 1;
    }
}

void apply(SaveImage& image, FieldOp op, Offset offset)
{
    switch (op) {
    case FieldOp::ReadLong:
        (void)image.ByteToLong(offset);
        break;
    case FieldOp::ReadInt:
        (void)image.ByteToInt(offset);
        break;
    case FieldOp::WriteLong:
        image.LongToByte(offset, -1);
        break;
    case FieldOp::WriteInt:
        image.IntToByte(offset, -1);
        break;
    case FieldOp::ReadByte:
        (void)image.ByteAt(offset);
        break;
    case FieldOp::WriteByte:
        image.SetByteAt(offset, 0xFF);
        break;
    }
}

const char* nameOf(FieldOp op)
{
    static const char* names[] = {"ByteToLong", "ByteToInt", "LongToByte", "IntToByte", "ByteAt", "SetByteAt"};
    return names[static_cast<int>(op)];
}

// Where the refused field lies, relative to the image.
enum class Outside { MostNegative, OneBelowZero, StraddlesStart, StraddlesEnd, AtCapacity, MostPositive };

Offset offsetFor(Outside where, int width)
{
    switch (where) {
    case Outside::MostNegative:
        return INT32_MIN;
    case Outside::OneBelowZero:
        return -1;
    case Outside::StraddlesStart:
        return width > 1 ? 1 - width : -1;  // ends inside, begins before
    case Outside::StraddlesEnd:
        return SaveBufCapacity - width + 1;
    case Outside::AtCapacity:
        return SaveBufCapacity;
    case Outside::MostPositive:
        return INT32_MAX;
    }
    return 0;
}

const char* nameOf(Outside where)
{
    static const char* names[] = {"MostNegative", "OneBelowZero", "StraddlesStart",
                                  "StraddlesEnd", "AtCapacity",   "MostPositive"};
    return names[static_cast<int>(where)];
}

class FieldRefusal : public testing::TestWithParam<std::tuple<FieldOp, Outside>> {};

TEST_P(FieldRefusal, ThrowsAndTouchesNothing)
{
    const auto [op, where] = GetParam();
    const Offset offset = offsetFor(where, widthOf(op));
    static const auto pattern = patternImage();
    auto image = std::make_unique<SaveImage>(*pattern);

    EXPECT_THROW(apply(*image, op, offset), FieldOutsideImage) << nameOf(op) << " at " << offset;
    EXPECT_EQ(std::memcmp(image->SaveBuf.data(), pattern->SaveBuf.data(), SaveBufCapacity), 0);
    EXPECT_EQ(image->SaveSize, pattern->SaveSize);
}

INSTANTIATE_TEST_SUITE_P(AllOperations, FieldRefusal,
                         testing::Combine(testing::Values(FieldOp::ReadLong, FieldOp::ReadInt, FieldOp::WriteLong,
                                                          FieldOp::WriteInt, FieldOp::ReadByte, FieldOp::WriteByte),
                                          testing::Values(Outside::MostNegative, Outside::OneBelowZero,
                                                          Outside::StraddlesStart, Outside::StraddlesEnd,
                                                          Outside::AtCapacity, Outside::MostPositive)),
                         [](const auto& info) {
                             return std::string(nameOf(std::get<0>(info.param))) + "_"
                                    + nameOf(std::get<1>(info.param));
                         });

class FieldAtEdge : public testing::TestWithParam<FieldOp> {};

TEST_P(FieldAtEdge, FirstAndLastFittingOffsetsAreAccepted)
{
    const FieldOp op = GetParam();
    auto image = std::make_unique<SaveImage>();  // SaveSize 0: fields past it are still inside
    EXPECT_NO_THROW(apply(*image, op, 0)) << nameOf(op);
    EXPECT_NO_THROW(apply(*image, op, SaveBufCapacity - widthOf(op))) << nameOf(op);
}

INSTANTIATE_TEST_SUITE_P(AllOperations, FieldAtEdge,
                         testing::Values(FieldOp::ReadLong, FieldOp::ReadInt, FieldOp::WriteLong, FieldOp::WriteInt,
                                         FieldOp::ReadByte, FieldOp::WriteByte),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

// ---- whole-file transfers ----

class Transfer : public testing::Test {
protected:
    std::string write(const std::string& name, const Bytes& bytes)
    {
        const std::filesystem::path path = dir.filePath(name);
        WriteFileBytes(path, bytes);
        return Utf8(path);
    }

    std::string pathOf(const std::string& name) const { return Utf8(dir.filePath(name)); }

    static Bytes counting(size_t size, uint8_t seed)
    {
        Bytes bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + seed);
        return bytes;
    }

    static Bytes fileBytes(const std::string& path) { return ReadFileBytes(PathFromUtf8(path)); }

    ScratchDir dir;
    std::unique_ptr<SaveImage> image = std::make_unique<SaveImage>();
};

TEST_F(Transfer, LoadsAFixtureAndWritesItBackUnchanged)
{
    const SaveBuilder save = SaveBuilder(4096, 0x5A).flags(0x80).turn(-4000).year(1950).player(2000, 1, 3);
    const std::string path = write("game.sav", save.data());

    ReadImage(*image, path);
    ASSERT_EQ(image->SaveSize, 4096);
    EXPECT_EQ(bytesAt(*image, 0, 4096), save.data());
    EXPECT_EQ(image->ByteAt(4096), 0);  // nothing past the file arrived

    const std::string copy = pathOf("copy.sav");
    WriteImage(*image, copy);
    EXPECT_EQ(fileBytes(copy), save.data());
}

// Each load lands in the spare buffer; the image must still read as one history of loads and writes.
TEST_F(Transfer, TailsOfEveryEarlierLoadAndFieldWriteSurviveLaterShorterLoads)
{
    const Bytes first = counting(5000, 3);
    const Bytes second = counting(3000, 50);
    const Bytes third = counting(1000, 200);
    ReadImage(*image, write("first.sav", first));
    image->LongToByte(8000, -2);  // past every file: kept too
    ReadImage(*image, write("second.sav", second));
    ReadImage(*image, write("third.sav", third));

    EXPECT_EQ(bytesAt(*image, 0, 1000), third);
    EXPECT_EQ(bytesAt(*image, 1000, 2000), Bytes(second.begin() + 1000, second.end()));
    EXPECT_EQ(bytesAt(*image, 3000, 2000), Bytes(first.begin() + 3000, first.end()));
    EXPECT_EQ(image->ByteToLong(8000), -2);
    EXPECT_EQ(bytesAt(*image, 5000, 3000), Bytes(3000, 0));

    ReadImage(*image, write("first-again.sav", first));
    EXPECT_EQ(bytesAt(*image, 0, 5000), first);
    EXPECT_EQ(image->ByteToLong(8000), -2);
}

// The window makes the spare buffer resident after every load; that must change no byte of the image,
// of the tails later loads keep, or of the zeros past everything ever written.
TEST_F(Transfer, PreparingTheSpareBufferChangesNoByte)
{
    const Bytes first = counting(5000, 3);
    const Bytes second = counting(3000, 50);
    image->PrepareSpare();  // before any load: the spare is the buffer the first load reads into
    ReadImage(*image, write("first.sav", first));
    image->PrepareSpare();
    EXPECT_EQ(bytesAt(*image, 0, 5000), first);
    ReadImage(*image, write("second.sav", second));
    image->PrepareSpare();                         // now the buffer that holds the first load's bytes
    image->PrepareSpare(image->LikelyNextLoad());  // and as far as the next load likely reaches
    image->PrepareSpare(1);
    image->PrepareSpare(-1);
    image->PrepareSpare(int64_t{SaveBufCapacity} + 4096);
    EXPECT_EQ(bytesAt(*image, 0, 3000), second);
    EXPECT_EQ(bytesAt(*image, 3000, 2000), Bytes(first.begin() + 3000, first.end()));

    ReadImage(*image, write("short.sav", counting(100, 9)));
    EXPECT_EQ(bytesAt(*image, 100, 2900), Bytes(second.begin() + 100, second.end()));
    EXPECT_EQ(bytesAt(*image, 3000, 2000), Bytes(first.begin() + 3000, first.end()));
    EXPECT_EQ(bytesAt(*image, 5000, SaveBufCapacity - 5000), Bytes(SaveBufCapacity - 5000, 0));
}

TEST_F(Transfer, EmptyFileLoadsAndSavesEmpty)
{
    ReadImage(*image, write("full.sav", counting(300, 1)));
    const std::string path = write("empty.sav", {});

    ReadImage(*image, path);
    EXPECT_EQ(image->SaveSize, 0);
    EXPECT_EQ(image->ByteAt(299), static_cast<uint8_t>(299 * 7 + 1));  // older bytes stay

    const std::string target = write("target.sav", counting(50, 9));
    WriteImage(*image, target);
    EXPECT_TRUE(fileBytes(target).empty());
}

TEST_F(Transfer, ShorterFileLeavesTheOlderTailAndSavesOnlyItsOwnBytes)
{
    const Bytes older = counting(5000, 3);
    const Bytes newer = counting(1000, 200);
    ReadImage(*image, write("older.sav", older));
    const std::string path = write("newer.sav", newer);

    ReadImage(*image, path);
    ASSERT_EQ(image->SaveSize, 1000);
    EXPECT_EQ(bytesAt(*image, 0, 1000), newer);
    EXPECT_EQ(bytesAt(*image, 1000, 4000), Bytes(older.begin() + 1000, older.end()));

    WriteImage(*image, path);
    EXPECT_EQ(fileBytes(path), newer);
}

TEST_F(Transfer, FileOfExactlyTheCapacityLoads)
{
    const std::string path = write("max.sav", {});
    std::filesystem::resize_file(path, SaveBufCapacity);  // sparse: reads as zeros
    PlantBytes(*image, SaveBufCapacity - 1, Bytes{0xEE});

    ReadImage(*image, path);
    EXPECT_EQ(image->SaveSize, SaveBufCapacity);
    EXPECT_EQ(image->ByteAt(SaveBufCapacity - 1), 0);
}

TEST_F(Transfer, FileLargerThanTheCapacityIsRefusedAndChangesNothing)
{
    const Bytes earlier = counting(2000, 5);
    ReadImage(*image, write("earlier.sav", earlier));
    const auto before = std::make_unique<SaveImage>(*image);

    // A non-zero first byte: a load that went ahead would show it.
    const std::string path = write("huge.sav", Bytes{'X'});
    std::filesystem::resize_file(path, int64_t{SaveBufCapacity} + 1);

    try {
        ReadImage(*image, path);
        FAIL() << "a file past the capacity was loaded";
    } catch (const FileError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find("10485761"), std::string::npos) << message;
        EXPECT_NE(message.find("10485760"), std::string::npos) << message;
    }
    EXPECT_EQ(image->SaveSize, 2000);
    EXPECT_EQ(std::memcmp(image->SaveBuf.data(), before->SaveBuf.data(), SaveBufCapacity), 0);
}

// A load that refuses a file whose flags byte has a bit set. The bit is read through the load's own
// first open, so a flagged file that another program holds locked is refused at once, without the
// wait a locked file gets, and the image keeps the earlier file.
constexpr FlagTest Flag{777, 0x80};

Bytes withFlag(Bytes bytes, bool set)
{
    bytes[static_cast<size_t>(Flag.offset)] =
        static_cast<uint8_t>(set ? bytes[static_cast<size_t>(Flag.offset)] | Flag.bits
                                 : bytes[static_cast<size_t>(Flag.offset)] & ~Flag.bits);
    return bytes;
}

// Counts what a window would be told of a wait, and does what the case asks once the wait begins.
struct WaitSeen : LockWaitNotice {
    std::function<void()> atBegin;
    int begun = 0;
    void WaitBegins() override
    {
        ++begun;
        if (atBegin)
            atBegin();
    }
    void WaitEnds() override {}
};

// windows.h has a function of that name.
using Opened = class OpenFile;

// Holds the file locked for writing, as the game does while it writes (another open of the file).
std::optional<Opened> lockedByAnother(const std::string& path)
{
    Opened holder = OpenFile::Open(PathFromUtf8(path), OpenFile::Access::ReadWrite);
    if (!holder.TryLock(OpenFile::Lock::Exclusive))
        return std::nullopt;
    return holder;
}

TEST_F(Transfer, FlaggedFileIsRefusedAtOnceAndALockedOneWithoutWaiting)
{
    const Bytes earlier = counting(2000, 5);
    ReadImage(*image, write("earlier.sav", earlier));
    const struct {
        const char* name;
        Bytes bytes;
        bool locked;
        bool refused;
    } cases[] = {
        {"flagged", withFlag(counting(3000, 1), true), false, true},
        {"flagged and locked", withFlag(counting(3000, 1), true), true, true},
        {"other bits only", withFlag(Bytes(3000, 0x7F), false), false, false},
        {"too short for the byte", Bytes(777, 0xFF), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write("game.sav", c.bytes);
        const std::optional<Opened> holder = c.locked ? lockedByAnother(path) : std::nullopt;
        ASSERT_EQ(holder.has_value(), c.locked);
        WaitSeen told;
        const std::optional<FileIdentity> read =
            ReadImageUnlessFlagged(*image, path, Flag, OpenFile::Access::ReadWrite, &told);
        EXPECT_EQ(told.begun, 0) << "waited for the lock";
        EXPECT_EQ(!read, c.refused);
        const Bytes& expected = c.refused ? earlier : c.bytes;
        EXPECT_EQ(image->SaveSize, int32_t(expected.size()));
        EXPECT_EQ(bytesAt(*image, 0, int(expected.size())), expected);
        if (!c.refused)
            ReadImage(*image, write("earlier.sav", earlier));
    }
}

// The game replaces the savegame, or rewrites it, with a flagged one while the load waits for its
// lock: the bytes read under the lock are refused too, and leave nothing of theirs in the image,
// not even past the end of the next, shorter file.
TEST_F(Transfer, FileFlaggedWhileTheLoadWaitsIsRefused)
{
    const Bytes earlier = counting(3000, 9);
    const Bytes flagged = withFlag(counting(5000, 2), true);
    const Bytes shorter = counting(1000, 4);
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "replaced" : "rewritten in place");
        auto loaded = std::make_unique<SaveImage>();
        ReadImage(*loaded, write("earlier.sav", earlier));
        const std::string path = write("game.sav", withFlag(counting(3000, 1), false));
        std::optional<Opened> holder = lockedByAnother(path);
        ASSERT_TRUE(holder);
        WaitSeen told;
        told.atBegin = [&] {
            holder.reset();  // the game is done: its file is in place, its lock gone
            if (replaced)
                std::filesystem::rename(PathFromUtf8(write("new.sav", flagged)), PathFromUtf8(path));
            else
                WriteFileBytes(PathFromUtf8(path), flagged);
        };
        EXPECT_FALSE(ReadImageUnlessFlagged(*loaded, path, Flag, OpenFile::Access::ReadWrite, &told));
        EXPECT_EQ(told.begun, 1);
        EXPECT_EQ(loaded->SaveSize, int32_t(earlier.size()));
        EXPECT_EQ(bytesAt(*loaded, 0, int(earlier.size())), earlier);

        ReadImage(*loaded, write("shorter.sav", shorter));
        EXPECT_EQ(bytesAt(*loaded, 0, 1000), shorter);
        EXPECT_EQ(bytesAt(*loaded, 1000, 2000), Bytes(earlier.begin() + 1000, earlier.end()));
        EXPECT_EQ(bytesAt(*loaded, 3000, 2000), Bytes(2000, 0)) << "the refused file's bytes showed";
    }
}

// The message a failed open gives: "Cannot open <path>: <the system's reason>".
void expectOpenFailure(SaveImage& image, const std::string& path, int error)
{
    try {
        ReadImage(image, path);
        FAIL() << "loaded " << path;
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open " + path + ": " + std::strerror(error));
    }
}

TEST_F(Transfer, MissingFileFailsToOpenAndChangesNothing)
{
    ReadImage(*image, write("earlier.sav", counting(64, 1)));
    expectOpenFailure(*image, pathOf("absent.sav"), ENOENT);
    EXPECT_EQ(image->SaveSize, 64);
    EXPECT_EQ(image->ByteAt(63), static_cast<uint8_t>(63 * 7 + 1));
}

TEST_F(Transfer, ReadOnlyFileFailsToOpen)
{
    const std::string path = write("locked.sav", counting(64, 1));
    using std::filesystem::perms;
    std::filesystem::permissions(path, perms::owner_read | perms::group_read | perms::others_read);
#if defined(_WIN32)
    // The read-only attribute stops every user.
    expectOpenFailure(*image, path, EACCES);
    EXPECT_EQ(image->SaveSize, 0);
    EXPECT_EQ(ReadFileByte(path, 1), 8);  // reading alone is allowed
#else
    if (geteuid() != 0) {
        expectOpenFailure(*image, path, EACCES);
        EXPECT_EQ(image->SaveSize, 0);
        return;
    }
    // Permission bits do not stop root: try as an ordinary user, in a child process.
    std::filesystem::permissions(dir.path(), perms::owner_all | perms::group_read | perms::group_exec
                                                 | perms::others_read | perms::others_exec);
    const std::string expected = "Cannot open " + path + ": " + std::strerror(EACCES);
    EXPECT_EXIT(
        {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            if (ReadFileByte(path, 1) != 8)  // reading alone is allowed
                _exit(4);
            try {
                ReadImage(*image, path);
                _exit(1);
            } catch (const FileError& e) {
                std::fprintf(stderr, "%s\n", e.what());
                _exit(std::string(e.what()) == expected && image->SaveSize == 0 ? 0 : 2);
            }
        },
        testing::ExitedWithCode(0), "");
#endif
}

TEST_F(Transfer, WriteIntoMissingFolderFails)
{
    image->SaveSize = 10;
    const std::string path = pathOf("gone/game.sav");
    try {
        WriteImage(*image, path);
        FAIL() << "wrote " << path;
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot write " + path + ": ", 0), 0u) << e.what();
    }
}

TEST_F(Transfer, ReadFileByteGivesZeroPastTheEnd)
{
    struct Case {
        size_t size;
        int64_t offset;
        uint8_t expected;
    };
    Bytes bytes = counting(800, 11);
    bytes[777] = 0xC0;
    const Case cases[] = {{0, 777, 0}, {777, 777, 0}, {778, 777, 0xC0}, {800, 777, 0xC0}, {800, 0, 11}};
    for (const Case& c : cases) {
        const std::string path =
            write("f" + std::to_string(c.size) + ".sav", Bytes(bytes.begin(), bytes.begin() + c.size));
        EXPECT_EQ(ReadFileByte(path, c.offset), c.expected) << c.size << " bytes, offset " << c.offset;
    }
}

TEST_F(Transfer, ReadFileByteOfMissingFileFails)
{
    const std::string path = pathOf("absent.sav");
    try {
        ReadFileByte(path, 777);
        FAIL() << "read " << path;
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open " + path + ": " + std::strerror(ENOENT));
    }
}

// Anything but a regular file is refused by every transfer before a byte is read; a FIFO with no
// writer would otherwise block the open for good.
TEST_F(Transfer, NonRegularFilesAreRefusedWithoutWaiting)
{
    ReadImage(*image, write("earlier.sav", counting(64, 1)));
    const struct {
        std::string path;
        std::string kind;
    } cases[] = {
#if defined(_WIN32)
        {"NUL", "a device"},
#else
        {[this] {
             const std::string fifo = pathOf("pipe.sav");
             EXPECT_EQ(mkfifo(fifo.c_str(), 0644), 0);
             return fifo;
         }(),
         "a FIFO"},
        {"/dev/null", "a device"},
#endif
        {Utf8(dir.path()), "a folder"}
    };
    for (const auto& c : cases) {
        const std::string expected = "Cannot open " + c.path + ": it is " + c.kind + ", not a savegame file";
        try {
            ReadImage(*image, c.path);
            ADD_FAILURE() << "loaded " << c.path;
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
        try {
            ReadFileByte(c.path, 777);
            ADD_FAILURE() << "read a byte of " << c.path;
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
    EXPECT_EQ(image->SaveSize, 64);
}

TEST_F(Transfer, SaveComparesWithTheFileAsLoadedAndAsLastWritten)
{
    const Bytes original = counting(3000, 4);
    const std::string path = write("game.sav", original);
    std::optional<FileIdentity> identity = ReadImage(*image, path);
    EXPECT_EQ(identity->size, 3000);

    image->SetByteAt(10, 0xAB);
    WriteImage(*image, path, identity);
    EXPECT_EQ(*identity, StatFile(path).identity);
    WriteImage(*image, path, identity);  // our own file: no conflict

    const Bytes newer = counting(3000, 99);
    write("game.sav", newer);
    if (StatFile(path).identity == *identity)
        GTEST_SKIP() << "the file system's clock did not move";
    const FileIdentity before = *identity;
    EXPECT_THROW(WriteImage(*image, path, identity), FileChangedSinceLoad);
    EXPECT_EQ(fileBytes(path), newer);
    EXPECT_EQ(*identity, before);
}

// A load leaves the hash of its bytes to later (the first edit, or the save). Whenever it is taken,
// it must be of the bytes as loaded: a game that rewrote the file since, keeping its size and time
// as a coarse clock would, is caught, and an unchanged file saves whether or not anything was edited.
TEST_F(Transfer, TheLoadedBytesAreWhatASaveComparesWithWhenTheirHashIsTaken)
{
    enum class Edit { None, BeforeTheRewrite, AfterTheRewrite };
    for (const Edit edit : {Edit::None, Edit::BeforeTheRewrite, Edit::AfterTheRewrite}) {
        SCOPED_TRACE(static_cast<int>(edit));
        const std::string path = write("game.sav", counting(3000, 5));
        std::optional<FileIdentity> identity = ReadImage(*image, path);
        // A failed load in between leaves the loaded bytes, and what their hash will be, alone.
        EXPECT_THROW(ReadImage(*image, pathOf("missing.sav")), FileError);
        if (edit == Edit::BeforeTheRewrite)
            image->SetByteAt(10, 0xAB);

        const Bytes newer = counting(3000, 77);
        const auto time = std::filesystem::last_write_time(PathFromUtf8(path));
        WriteFileBytes(PathFromUtf8(path), newer);
        std::filesystem::last_write_time(PathFromUtf8(path), time);
        if (StatFile(path).identity != *identity)
            GTEST_SKIP() << "the file's time could not be put back exactly";
        if (edit == Edit::AfterTheRewrite)
            image->SetByteAt(10, 0xAB);

        std::optional<FileIdentity> unchanged = identity;
        EXPECT_THROW(WriteImage(*image, path, identity), FileChangedSinceLoad);
        EXPECT_EQ(fileBytes(path), newer);

        // The same image saved over a file that holds the loaded bytes again goes through.
        WriteFileBytes(PathFromUtf8(path), counting(3000, 5));
        std::filesystem::last_write_time(PathFromUtf8(path), time);
        ASSERT_EQ(StatFile(path).identity, *unchanged);
        WriteImage(*image, path, unchanged);
        Bytes saved = counting(3000, 5);
        if (edit != Edit::None)
            saved[10] = 0xAB;
        EXPECT_EQ(fileBytes(path), saved);
        image = std::make_unique<SaveImage>();
    }
}

// Letters outside ASCII, and outside Latin-1, in the folder's and the file's names: every step of
// the load and of the save (the temporary name beside the file included) keeps them.
TEST_F(Transfer, NamesWithLettersOfAnyScriptLoadAndSave)
{
    const std::filesystem::path folder =
        dir.path() / PathFromUtf8("Sp\u00e9l\u00e9o \u03a3\u03ce\u03c3\u03b9\u03bc\u03b1");
    std::filesystem::create_directory(folder);
    const std::filesystem::path file = folder / PathFromUtf8("\u00c6gypt\u00e9 \u6c5f\u6238.sav");
    const Bytes original = counting(2000, 8);
    WriteFileBytes(file, original);

    std::optional<FileIdentity> identity = ReadImage(*image, file);
    EXPECT_EQ(bytesAt(*image, 0, 2000), original);
    image->SetByteAt(777, 0x40);
    WriteImage(*image, file, identity);

    Bytes expected = original;
    expected[777] = 0x40;
    EXPECT_EQ(ReadFileBytes(file), expected);
    EXPECT_EQ(ReadFileByte(file, 777), 0x40);
    EXPECT_EQ(EntriesIn(folder), std::vector<std::string>{Utf8(file.filename())});

    try {
        ReadImage(*image, folder / PathFromUtf8("\u00c6gypt\u00e9 absent.sav"));
        FAIL() << "loaded a missing file";
    } catch (const FileError& e) {
        // The message names the file in UTF-8, as a window or a console shows it.
        EXPECT_NE(std::string(e.what()).find("\u00c6gypt\u00e9 absent.sav"), std::string::npos) << e.what();
    }
}

#if defined(_WIN32)

// A name as Windows users write it: a drive letter and backslashes, or forward slashes, which
// Windows takes too.
TEST_F(Transfer, DriveLetterAndBackslashPathsLoadAndSave)
{
    const std::string path = write("game.sav", counting(500, 2));
    const std::string absolute = Utf8(std::filesystem::absolute(PathFromUtf8(path)).make_preferred());
    ASSERT_EQ(absolute.substr(1, 2), ":\\") << absolute;
    std::string slashed = absolute;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');

    for (const std::string& name : {absolute, slashed}) {
        std::optional<FileIdentity> identity = ReadImage(*image, name);
        image->SetByteAt(3, static_cast<uint8_t>(image->ByteAt(3) + 1));
        WriteImage(*image, name, identity);
        EXPECT_EQ(fileBytes(path)[3], image->ByteAt(3)) << name;
    }
    EXPECT_EQ(EntriesIn(dir.path()), std::vector<std::string>{"game.sav"});
}

// Another program holds the savegame open in a way that keeps ours out: the load and the save each
// wait, then fail with a reason that says how it holds the file, and the file keeps its bytes. One
// that shares everything but writes the file was told it "lets no other program change it".
TEST_F(Transfer, FileHeldOpenByAnotherProgramIsNeitherLoadedNorWrittenAndTheReasonSaysHow)
{
    struct Hold {
        DWORD rights;
        DWORD sharing;
        const char* reason;
    };
    const Hold holds[] = {
        {GENERIC_READ, 0, "the file is open in another program, which lets no other program read it"},
        {GENERIC_READ, FILE_SHARE_READ, "the file is open in another program, which lets no other program change it"},
        {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
         "another program has the file open to write it"},
    };
    const Bytes original = counting(3000, 6);
    const std::string path = write("game.sav", original);
    std::optional<FileIdentity> identity = ReadImage(*image, path);
    image->SetByteAt(10, 0xAB);
    const std::wstring wide = PathFromUtf8(path).wstring();
    for (const Hold& hold : holds) {
        SCOPED_TRACE(hold.reason);
        const HANDLE held = CreateFileW(wide.c_str(), hold.rights, hold.sharing, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        try {
            WriteImage(*image, path, identity);
            ADD_FAILURE() << "wrote a file that another program holds";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Cannot write " + path + ": " + hold.reason, 0), 0u) << e.what();
        }
        try {
            SaveImage other;
            ReadImage(other, path);
            ADD_FAILURE() << "loaded a file that another program holds";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Cannot open " + path + ": " + hold.reason, 0), 0u) << e.what();
        }
        CloseHandle(held);
        EXPECT_EQ(fileBytes(path), original);
    }
    EXPECT_EQ(EntriesIn(dir.path()), std::vector<std::string>{"game.sav"});
    WriteImage(*image, path, identity);  // once it is let go, the save goes through
    EXPECT_EQ(fileBytes(path)[10], 0xAB);
}

// A second edit that starts while a first one is saving (whose handle shares no writing) waits for
// it: its load, and its save, go through once the first has let go. Before, the load failed at once
// with the message of a program that keeps the file to itself.
TEST_F(Transfer, LoadAndSaveWaitForAnotherSaveThatIsWriting)
{
    const Bytes original = counting(3000, 6);
    const std::string path = write("game.sav", original);
    std::optional<FileIdentity> identity = ReadImage(*image, path);
    image->SetByteAt(10, 0xAB);
    const std::wstring wide = PathFromUtf8(path).wstring();
    for (const bool load : {true, false}) {
        SCOPED_TRACE(load ? "load" : "save");
        const HANDLE saving =
            CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(saving, INVALID_HANDLE_VALUE);
        struct Done {
            std::thread thread;
            ~Done() { thread.join(); }
        } done{std::thread([saving] {
            Sleep(SaveLockWaitMilliseconds / 4);
            CloseHandle(saving);
        })};
        if (load) {
            SaveImage other;
            ReadImage(other, path);
            EXPECT_EQ(other.ByteAt(10), original[10]);
        } else {
            WriteImage(*image, path, identity);
        }
    }
    EXPECT_EQ(fileBytes(path)[10], 0xAB);
}

// What tests/win32/beside-linux.sh prepares on the Linux side, as Windows paths: a folder on a
// small tmpfs, and a folder with a file whose Linux name is no valid UTF-8.
std::optional<std::filesystem::path> preparedFolder(const wchar_t* variable)
{
    const wchar_t* value = _wgetenv(variable);
    if (!value || !*value)
        return std::nullopt;
    return std::filesystem::path(value);
}

// A save that fails on a full disk removes its temporary file: it is closed before it is deleted,
// which Windows refuses while a handle without delete sharing is open. Before, ".game.sav.saving-…"
// stayed beside the savegame.
TEST(LinuxBeside, FailedSaveOnAFullDiskLeavesNothingBehind)
{
    const auto folder = preparedFolder(L"QUORVANE_SMALL_DISK");
    if (!folder)
        GTEST_SKIP() << "run by tests/win32/beside-linux.sh, which mounts the small disk";
    const std::filesystem::path game = *folder / L"game.sav";
    const std::filesystem::path filler = *folder / L"filler";
    std::filesystem::remove(game);
    std::filesystem::remove(filler);
    Bytes original(64 * 1024);
    for (size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<uint8_t>(i * 13 + 1);
    WriteFileBytes(game, original);
    auto image = std::make_unique<SaveImage>();
    std::optional<FileIdentity> identity = ReadImage(*image, game);
    image->SetByteAt(10, 0xAB);
    {
        // What is left of the disk, less than a second copy of the savegame needs.
        std::FILE* out = _wfopen(filler.c_str(), L"wb");
        ASSERT_NE(out, nullptr);
        const Bytes piece(4096, 0x55);
        while (std::fwrite(piece.data(), 1, piece.size(), out) == piece.size() && std::fflush(out) == 0) {}
        std::fclose(out);
    }
    EXPECT_THROW(WriteImage(*image, game, identity), FileError);
    EXPECT_EQ(ReadFileBytes(game), original);
    EXPECT_EQ(EntriesIn(*folder), (std::vector<std::string>{"filler", "game.sav"}));
    std::filesystem::remove(filler);
    WriteImage(*image, game, identity);  // with room again, the save goes through
    EXPECT_EQ(ReadFileBytes(game)[10], 0xAB);
}

// A Linux name that is no valid UTF-8 reaches the program with U+FFFD in it: it reads the file, but
// a file made under that name would be another file. The load for an edit is refused with a
// message that says so, and a save under it too; a read-only report still reads it. Before, an edit
// wrote the savegame back under the replaced name and the game's own name was gone.
TEST(LinuxBeside, NameWithLettersTheSystemCouldNotReadIsNotWrittenBack)
{
    const auto folder = preparedFolder(L"QUORVANE_ODD_NAMES");
    if (!folder)
        GTEST_SKIP() << "run by tests/win32/beside-linux.sh, which makes the oddly named file";
    const std::vector<std::string> before = EntriesIn(*folder);
    ASSERT_EQ(before.size(), 1u);
    const std::filesystem::path odd = *folder / PathFromUtf8(before[0]);
    ASSERT_NE(odd.native().find(L'\xFFFD'), std::wstring::npos) << before[0];
    const Bytes original = ReadFileBytes(odd);
    auto image = std::make_unique<SaveImage>();
    try {
        ReadImage(*image, odd);
        ADD_FAILURE() << "loaded for an edit under a name that cannot be read";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("the file's name cannot be read"), std::string::npos) << e.what();
    }
    ReadImage(*image, odd, OpenFile::Access::Read);
    EXPECT_EQ(image->SaveSize, int32_t(original.size()));
    EXPECT_THROW(WriteImage(*image, odd), FileError);
    EXPECT_EQ(EntriesIn(*folder), before);
    EXPECT_EQ(ReadFileBytes(odd), original);
}

// The read-only attribute, set after the load: the save is refused and the file keeps its bytes
// and its attribute.
TEST_F(Transfer, ReadOnlyAttributeRefusesTheSave)
{
    const Bytes original = counting(1000, 3);
    const std::string path = write("game.sav", original);
    std::optional<FileIdentity> identity = ReadImage(*image, path);
    image->SetByteAt(10, 0xAB);
    const std::wstring wide = PathFromUtf8(path).wstring();
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));

    try {
        WriteImage(*image, path, identity);
        ADD_FAILURE() << "wrote a read-only file";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write " + path + ": " + std::strerror(EACCES));
    }
    EXPECT_EQ(fileBytes(path), original);
    EXPECT_TRUE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(EntriesIn(dir.path()), std::vector<std::string>{"game.sav"});
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another program locks a range of the savegame with LockFileEx (through a handle that only reads,
// so the sharing modes let both open it): the load refuses it, saying so; a save waits, then
// refuses; once the lock is gone the save goes through and the new file takes the old one's place
// while the save still holds the old one open.
TEST_F(Transfer, FileLockedWithLockFileExIsNeitherLoadedNorWritten)
{
    const Bytes original = counting(3000, 6);
    const std::string path = write("game.sav", original);
    std::optional<FileIdentity> identity = ReadImage(*image, path);
    image->SetByteAt(10, 0xAB);

    const std::wstring wide = PathFromUtf8(path).wstring();
    const HANDLE holder =
        CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    OVERLAPPED range{};
    ASSERT_TRUE(LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 100, 0, &range));
    try {
        SaveImage other;
        ReadImage(other, path);
        ADD_FAILURE() << "loaded a locked file";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open " + path + ": " + LockedFileReason);
    }
    EXPECT_THROW(WriteImage(*image, path, identity), FileLockedBySomeoneElse);
    EXPECT_EQ(fileBytes(path), original);
    UnlockFileEx(holder, 0, 100, 0, &range);
    CloseHandle(holder);

    const uint64_t before = StatFile(path).identity.inode;
    WriteImage(*image, path, identity);
    EXPECT_EQ(fileBytes(path)[10], 0xAB);
    EXPECT_NE(StatFile(path).identity.inode, before) << "written in place, not replaced";
    EXPECT_EQ(EntriesIn(dir.path()), std::vector<std::string>{"game.sav"});
}

// A second handle rewrites the savegame with the same size and puts its time back, as a clock of
// whole seconds would: only the bytes tell, and the save is refused.
TEST_F(Transfer, SecondHandleWritingTheSameSizeAndTimeIsCaught)
{
    const Bytes original = counting(3000, 6);
    const std::string path = write("game.sav", original);
    std::optional<FileIdentity> identity = ReadImage(*image, path);
    image->SetByteAt(10, 0xAB);

    const Bytes newer = counting(3000, 60);
    const std::wstring wide = PathFromUtf8(path).wstring();
    const HANDLE game = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(game, INVALID_HANDLE_VALUE);
    FILETIME created{}, accessed{}, written{};
    ASSERT_TRUE(GetFileTime(game, &created, &accessed, &written));
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(game, newer.data(), DWORD(newer.size()), &n, nullptr));
    ASSERT_TRUE(SetFileTime(game, nullptr, nullptr, &written));
    CloseHandle(game);
    ASSERT_EQ(StatFile(path).identity, *identity);

    EXPECT_THROW(WriteImage(*image, path, identity), FileChangedSinceLoad);
    EXPECT_EQ(fileBytes(path), newer);
}

#endif

#if !defined(_WIN32)

// The owner of a set-user-ID or set-group-ID savegame who saves it keeps those bits: a write by a
// user without the right to keep them clears them, so the new file must take its mode after its
// bytes. Root has that right, so as root the save runs in a child that has become nobody.
TEST_F(Transfer, SetIdBitsStayWhenTheirOwnerSaves)
{
    constexpr uid_t Nobody = 65534;
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(dir.path().c_str(), Nobody, Nobody), 0);
    }
    for (const mode_t mode : {mode_t{04755}, mode_t{02770}}) {
        SCOPED_TRACE(mode);
        const std::string path = write("game" + std::to_string(mode) + ".sav", counting(3000, 5));
        if (root) {
            ASSERT_EQ(chown(path.c_str(), Nobody, Nobody), 0);
        }
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        const auto save = [&path] {
            auto own = std::make_unique<SaveImage>();
            ReadImage(*own, path);
            PlantBytes(*own, 10, Bytes{0xAB});
            WriteImage(*own, path);
        };
        if (root) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)
                    _exit(3);
                if (access(path.c_str(), R_OK | W_OK) != 0)
                    _exit(5);  // the scratch folder lies where nobody cannot go
                try {
                    save();
                } catch (...) {
                    _exit(4);
                }
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            if (WEXITSTATUS(status) == 5)
                GTEST_SKIP() << "nobody cannot reach " << path;
            ASSERT_EQ(WEXITSTATUS(status), 0);
        } else {
            save();
        }
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, mode);
        EXPECT_EQ(fileBytes(path)[10], 0xAB);
    }
}

#endif

}  // namespace
