// SPDX-License-Identifier: MIT
#include "ImagePlanting.h"
#include "SaveBuilder.h"
#include "SaveImage.h"
#include "RecordScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The image as a load of the fixture leaves it. A fileSize below the fixture's size leaves the
// fixture's tail past SaveSize, as the stale bytes of an earlier, longer file would be.
void loadInto(SaveImage& image, const SaveBuilder& save, std::optional<int32_t> fileSize = std::nullopt)
{
    // Copies the fixture's bytes to the start of the image. Bytes beyond the fixture keep whatever
    // an earlier load left, so loops that reuse one image rely on each fixture reaching at least
    // as far as the bytes that matter.
    PlantBytes(image, 0, save.data());
    // SaveSize defaults to the fixture's full length. A smaller fileSize makes the scans treat the
    // fixture's tail as bytes beyond the file.
    image.SaveSize = fileSize.value_or(static_cast<int32_t>(save.size()));
}

std::unique_ptr<SaveImage> imageOf(const SaveBuilder& save, std::optional<int32_t> fileSize = std::nullopt)
{
    // Allocated on the heap and filled by loadInto, so every test starts from a freshly loaded
    // image rather than one a loop reuses.
    auto image = std::make_unique<SaveImage>();
    loadInto(*image, save, fileSize);
    return image;
}

// A fixture whose every byte belongs to a repeated near-tag, so that a scan meets a false
// candidate every few bytes, at every position within its steps.
SaveBuilder tempting(size_t size, const std::string& unit)
{
    SaveBuilder save(size);
    // The last copy of the unit is cut to fit the fixture. For example, size 10 with a four-byte
    // unit writes whole units at 0 and 4 and only two bytes at 8.
    for (size_t at = 0; at < size; at += unit.size())
        save.text(static_cast<int64_t>(at), unit.substr(0, std::min(unit.size(), size - at)));
    return save;
}

// One string planted verbatim at an offset, before any records, so records placed afterwards can
// overwrite it.
struct RawBytes {
    int64_t offset;
    std::string bytes;
};

// ---- AdvBase and the advance words ----

struct AdvBaseCase {
    // The count written by advCount, and the base ComputeAdvBase is expected to derive from it.
    int32_t n;
    int32_t advBase;
};

// Prints only the count in test names and failure output, since the expected base follows from it.
void PrintTo(const AdvBaseCase& c, std::ostream* os)
{
    *os << "N " << c.n;
}

class AdvBaseFromCount : public testing::TestWithParam<AdvBaseCase> {};

TEST_P(AdvBaseFromCount, WrapsIn32Bits)
{
    const AdvBaseCase& c = GetParam();
    const SaveBuilder save = SaveBuilder(2048).advCount(c.n);
    // The expected bases fit 1062 + 4·N taken modulo 2^32. For example, N = -266 gives 1062 - 1064
    // = -2, and N = 0x1FFFFFFF gives 1062 + 0x7FFFFFFC = 2147484706, which wraps to -2147482590.
    EXPECT_EQ(ComputeAdvBase(*imageOf(save)), c.advBase);
}

INSTANTIATE_TEST_SUITE_P(Counts, AdvBaseFromCount,
                         testing::Values(AdvBaseCase{0, 1062}, AdvBaseCase{1, 1066}, AdvBaseCase{-1, 1058},
                                         AdvBaseCase{-266, -2}, AdvBaseCase{INT32_MAX, 1058},
                                         AdvBaseCase{INT32_MIN, 1062}, AdvBaseCase{0x40000000, 1062},
                                         AdvBaseCase{0x1FFFFFFF, -2147482590}, AdvBaseCase{-0x20000001, -2147482590}));

TEST(AdvanceWords, WithNoCountLieFrom1066To1393)
{
    // A nonzero word sits at the base itself, so reading word 1 from the base rather than from
    // base + 4 would show. Words 1 and 82 carry distinct values so each end of the range can be
    // told apart.
    const SaveBuilder save = SaveBuilder(1394).advCount(0).int32(1062, 0x0BADF00D).advance(1, 0x11).advance(82, 0x22);
    const auto image = imageOf(save);
    const int32_t advBase = ComputeAdvBase(*image);

    EXPECT_EQ(AdvWordOffset(advBase, 1), 1066);
    // Word 82 starts at 1062 + 4·82 = 1390. Its last byte, at 1390 + AdvanceWordBytes - 1, is
    // expected to be 1393, the fixture's final byte.
    EXPECT_EQ(AdvWordOffset(advBase, AdvanceCount) + AdvanceWordBytes - 1, 1393);
    EXPECT_EQ(image->ByteToLong(static_cast<Offset>(AdvWordOffset(advBase, 1))), 0x11);
    EXPECT_EQ(image->ByteToLong(static_cast<Offset>(AdvWordOffset(advBase, AdvanceCount))), 0x22);
    EXPECT_TRUE(AdvancesInFile(*image, advBase));
}

TEST(AdvanceWords, OffsetsOfWildBasesDoNotWrap)
{
    // The offsets are 64-bit, so INT32_MAX + 4·82 stays positive instead of wrapping, and
    // INT32_MIN + 4 stays negative.
    EXPECT_EQ(AdvWordOffset(INT32_MAX, AdvanceCount), int64_t{INT32_MAX} + 328);
    EXPECT_EQ(AdvWordOffset(INT32_MIN, 1), int64_t{INT32_MIN} + 4);
}

struct InFileCase {
    const char* name;
    int32_t saveSize;
    int32_t advBase;
    bool inFile;
};

void PrintTo(const InFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class AdvancesInFileEdges : public testing::TestWithParam<InFileCase> {};

TEST_P(AdvancesInFileEdges, AllWordsMustLieInTheLoadedBytes)
{
    const InFileCase& c = GetParam();
    // A fresh image with only SaveSize set, since AdvancesInFile depends on the base and SaveSize
    // alone.
    const auto image = std::make_unique<SaveImage>();
    image->SaveSize = c.saveSize;
    EXPECT_EQ(AdvancesInFile(*image, c.advBase), c.inFile);
}

// The 82 words span AdvBase + 4 to AdvBase + 331.
INSTANTIATE_TEST_SUITE_P(Edges, AdvancesInFileEdges,
                         testing::Values(InFileCase{"LastWordEndsAtSaveSize", 1394, 1062, true},
                                         InFileCase{"LastWordOneBytePast", 1393, 1062, false},
                                         InFileCase{"FirstWordAtZero", 328, -4, true},
                                         InFileCase{"FirstWordOneBelowZero", 4096, -5, false},
                                         InFileCase{"MostNegativeBase", 4096, INT32_MIN, false},
                                         InFileCase{"MostPositiveBase", SaveBufCapacity, INT32_MAX, false},
                                         InFileCase{"EndsAtTheCapacity", SaveBufCapacity, SaveBufCapacity - 332, true},
                                         InFileCase{"NothingLoaded", 0, 1062, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- civilization names ----

TEST(CivNames, SeventeenKnownThenEmpty)
{
    const std::vector<std::string> known{"Barbarian", "Rome",   "Egypt",    "Greece",   "Babylon", "Germany",
                                         "Russia",    "China",  "America",  "Japan",    "France",  "India",
                                         "Persia",    "Aztecs", "Zululand", "Iroquois", "England"};
    SaveTables tables;
    // Every entry starts as "stale", so the check proves SetCivName rewrites all CivNames entries,
    // including those past the known names, which must become empty.
    tables.CivName.fill("stale");
    SetCivName(tables);
    for (int c = 0; c < CivNames; ++c)
        EXPECT_EQ(tables.CivName[c], c < KnownCivNames ? known[c] : "") << c;
}

// ---- player scan ----

struct PlayerRecord {
    // Offset where SaveBuilder::player writes a record, along with its slot and civilization
    // bytes.
    int64_t p;
    uint8_t slot;
    uint8_t civ;
};

struct ExpectedPlayer {
    int slot;
    uint8_t civ;
    std::string name;
};

using Yields = std::vector<std::pair<int, std::string>>;

// Collects each (slot, name) pair that GetPlayer passes to its callback, in the order GetPlayer
// calls it.
Yields scanPlayers(const SaveImage& image, SaveTables& tables)
{
    Yields yields;
    GetPlayer(image, tables, [&](int slot, const std::string& name) { yields.emplace_back(slot, name); });
    return yields;
}

struct PlayerCase {
    const char* name;
    // bytes is the fixture's length and fileSize becomes SaveSize. Beyond those, yields lists the
    // callbacks in order, and players lists the table entries checked after the scan (entries not
    // listed are not checked).
    size_t bytes;
    int32_t fileSize;
    std::vector<RawBytes> raw;  // planted first, so records can overwrite them
    std::vector<PlayerRecord> records;
    Yields yields;
    std::vector<ExpectedPlayer> players;  // table entries after the scan
};

void PrintTo(const PlayerCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayerScan : public testing::TestWithParam<PlayerCase> {};

TEST_P(PlayerScan, YieldsRecordsInFileOrder)
{
    const PlayerCase& c = GetParam();
    SaveBuilder save(c.bytes);
    for (const RawBytes& r : c.raw)
        save.text(r.offset, r.bytes);
    for (const PlayerRecord& r : c.records)
        save.player(r.p, r.slot, r.civ);
    const auto image = imageOf(save, c.fileSize);
    auto tables = std::make_unique<SaveTables>();
    // Civilization names are loaded first, because the scan yields the name the civilization byte
    // selects.
    SetCivName(*tables);

    EXPECT_EQ(scanPlayers(*image, *tables), c.yields);
    for (const ExpectedPlayer& e : c.players) {
        EXPECT_EQ(tables->Players[e.slot].Civ, e.civ) << "slot " << e.slot;
        EXPECT_EQ(tables->Players[e.slot].Name, e.name) << "slot " << e.slot;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlayerScan,
    testing::Values(PlayerCase{"TwelveBytesHoldNone", 13, 12, {}, {{0, 1, 1}}, {}, {{1, 0, ""}}},
                    PlayerCase{"ThirteenBytesAtZero", 13, 13, {}, {{0, 1, 1}}, {{1, "Rome"}}, {{1, 1, "Rome"}}},
                    PlayerCase{"ThirteenBytesOnlyAtZero", 14, 13, {}, {{1, 2, 2}}, {}, {}},
                    PlayerCase{"LastPossibleOffset", 100, 100, {}, {{87, 4, 3}}, {{4, "Greece"}}, {{4, 3, "Greece"}}},
                    PlayerCase{"OnePastLastOffset", 101, 100, {}, {{88, 4, 3}}, {}, {{4, 0, ""}}},
                    PlayerCase{"LastOffsetOfALargeFile", 100003, 100003, {}, {{99990, 9, 9}}, {{9, "Japan"}}, {}},
                    PlayerCase{"PastLastOffsetOfALargeFile", 100004, 100003, {}, {{99991, 9, 9}}, {}, {}},
                    PlayerCase{"WrongTrailingBytes",
                               200,
                               200,
                               {{0, "LEAD\x74\x12"},
                                {30, "LEAD\x11\x74"},
                                {60, "LEAD"},
                                {90, "lead\x74\x11"},
                                {120, "LEAE\x74\x11"},
                                {150, "LEAD\x75\x11"}},
                               {},
                               {},
                               {}},
                    PlayerCase{"Civ255SkippedScanGoesOn",
                               200,
                               200,
                               {},
                               {{10, 1, 255}, {40, 2, 5}, {70, 3, 255}},
                               {{2, "Germany"}},
                               {{1, 0, ""}, {2, 5, "Germany"}, {3, 0, ""}}},
                    PlayerCase{"SameSlotLaterWinsBothYielded",
                               200,
                               200,
                               {},
                               {{10, 3, 1}, {40, 3, 2}},
                               {{3, "Rome"}, {3, "Egypt"}},
                               {{3, 2, "Egypt"}}},
                    PlayerCase{"SlotsPastTableSkipped",
                               200,
                               200,
                               {},
                               {{10, 32, 1}, {30, 255, 1}, {50, 31, 1}, {70, 0, 0}},
                               {{31, "Rome"}, {0, "Barbarian"}},
                               {{31, 1, "Rome"}, {0, 0, "Barbarian"}}},
                    PlayerCase{"CivsPastNamesSkipped",
                               200,
                               200,
                               {},
                               {{10, 1, 16}, {30, 2, 17}, {50, 3, 31}, {70, 4, 32}, {90, 5, 254}},
                               {{1, "England"}, {2, ""}, {3, ""}},
                               {{2, 17, ""}, {3, 31, ""}, {4, 0, ""}, {5, 0, ""}}},
                    PlayerCase{"PartialTagsJustBefore",
                               200,
                               200,
                               {{19, "L"}, {48, "LE"}, {77, "LEA"}, {106, "LEAD"}, {135, "LEAD\x74"}},
                               {{20, 1, 1}, {50, 2, 2}, {80, 3, 3}, {110, 4, 4}, {140, 5, 5}},
                               {{1, "Rome"}, {2, "Egypt"}, {3, "Greece"}, {4, "Babylon"}, {5, "Germany"}},
                               {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerScanPositions, FindsARecordAtEveryOffset)
{
    // The record is moved one byte at a time through a fixture full of near-tags, so each offset
    // is tried against false candidates on every side.
    const int32_t size = 400;  // several steps of a wide scan, and its tail
    const auto image = std::make_unique<SaveImage>();
    // Only the front of the reused image is replaced each round. Since every fixture is the same
    // size, nothing stale is left behind.
    for (int32_t p = 0; p + PlayerRecordReach <= size; ++p) {
        loadInto(*image, tempting(size, "LLEA").player(p, 7, 7));
        // Fresh tables each round keep one offset's result from carrying over to the next.
        auto tables = std::make_unique<SaveTables>();
        SetCivName(*tables);
        EXPECT_EQ(scanPlayers(*image, *tables), (Yields{{7, "China"}})) << "record at " << p;
    }
}

// For every length of the scanned range modulo a wide scan's step: a record at the last offset is
// found, one a byte later (completed by stale bytes past SaveSize) is not.
TEST(PlayerScanPositions, LastOffsetForEverySize)
{
    const auto image = std::make_unique<SaveImage>();
    for (int32_t size = PlayerRecordReach; size < PlayerRecordReach + 300; ++size) {
        auto tables = std::make_unique<SaveTables>();
        SetCivName(*tables);
        // The record ends exactly at SaveSize and must be found, for each of 300 consecutive
        // sizes.
        loadInto(*image, tempting(static_cast<size_t>(size), "LLEA").player(size - PlayerRecordReach, 7, 7));
        EXPECT_EQ(scanPlayers(*image, *tables), (Yields{{7, "China"}})) << size << " bytes";
        // The fixture is one byte longer than SaveSize, with the record moved one byte later. Its
        // last byte lies past SaveSize, so the scan must report nothing even though the bytes
        // there complete it. The tables from the previous scan are reused here, but only the
        // yields are compared.
        loadInto(*image, tempting(static_cast<size_t>(size) + 1, "LLEA").player(size + 1 - PlayerRecordReach, 7, 7),
                 size);
        EXPECT_EQ(scanPlayers(*image, *tables), Yields{}) << size << " bytes";
    }
}

// A record inside the reach of one just found is still found: the scan never skips ahead.
class PlayerOverlap : public testing::TestWithParam<int> {};

TEST_P(PlayerOverlap, SecondTagInsideTheFirstRecordIsFound)
{
    // Shifts run from 6 through PlayerRecordReach - 1, so the second tag starts after the first
    // tag's bytes and still inside the first record.
    const int shift = GetParam();
    // The second tag overwrites the first record's slot or civilization byte with a tag letter,
    // which puts the first record outside the tables.
    const SaveBuilder save = SaveBuilder(100).player(20, 1, 1).player(20 + shift, 6, 6);
    auto tables = std::make_unique<SaveTables>();
    SetCivName(*tables);
    EXPECT_EQ(scanPlayers(*imageOf(save), *tables), (Yields{{6, "Russia"}}));
}

INSTANTIATE_TEST_SUITE_P(Shifts, PlayerOverlap, testing::Range(6, PlayerRecordReach));

TEST(PlayerScanPositions, RecordsAFewBytesApartAreAllFound)
{
    auto tables = std::make_unique<SaveTables>();
    SetCivName(*tables);
    SaveBuilder save = tempting(700, "LLEA");
    Yields expected;
    for (int i = 0; i < 50; ++i) {  // each record begins right where the reach of the one before ends
        // Slots and civilizations cycle through the valid range, so every record is in range and
        // yields in file order.
        save.player(i * PlayerRecordReach, static_cast<uint8_t>(i % PlayerSlots),
                    static_cast<uint8_t>(i % KnownCivNames));
        expected.emplace_back(i % PlayerSlots, tables->CivName[i % KnownCivNames]);
    }
    EXPECT_EQ(scanPlayers(*imageOf(save), *tables), expected);
}

// ---- city scan ----

struct PlantedCity {
    // Offset passed to SaveBuilder::city. A found city reports this same value as its position.
    int64_t q;
    CityFixture fields;
};

struct ExpectedCity {
    int32_t pos;
    uint8_t owner;
    std::string name;
};

// A city fixture with only the owner and name set. Every other field keeps CityFixture's defaults.
CityFixture named(uint8_t owner, std::string name)
{
    CityFixture f;
    f.owner = owner;
    f.name = std::move(name);
    return f;
}

struct CityCase {
    const char* name;
    size_t bytes;
    int32_t fileSize;
    std::vector<RawBytes> raw;
    std::vector<PlantedCity> cities;
    std::vector<ExpectedCity> expected;
};

// Fails fast on a wrong count, so the loop never indexes entries beyond what the scan set.
void expectCities(const SaveTables& tables, const std::vector<ExpectedCity>& expected)
{
    ASSERT_EQ(tables.CityCount, static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(tables.CityPos[i], expected[i].pos) << "city " << i;
        EXPECT_EQ(tables.CityOwner[i], expected[i].owner) << "city " << i;
        EXPECT_EQ(tables.CityName[i], expected[i].name) << "city " << i;
    }
}

void PrintTo(const CityCase& c, std::ostream* os)
{
    *os << c.name;
}

class CityScan : public testing::TestWithParam<CityCase> {};

TEST_P(CityScan, FillsTheTablesInFileOrder)
{
    const CityCase& c = GetParam();
    SaveBuilder save(c.bytes);
    for (const RawBytes& r : c.raw)
        save.text(r.offset, r.bytes);
    for (const PlantedCity& city : c.cities)
        save.city(city.q, city.fields);
    auto tables = std::make_unique<SaveTables>();
    tables->CityCount = 77;  // a scan finding nothing must still set it

    // The image is created by imageOf and destroyed at the end of this statement. The tables keep
    // only positions, owners and names copied from it.
    getCityAdd(*imageOf(save, c.fileSize), *tables);
    expectCities(*tables, c.expected);
}

// Builds a name that fills or nearly fills its room with a non-zero letter, owned by civilization
// 2.
CityFixture longName(char letter, size_t length)
{
    CityFixture f = named(2, std::string(length, letter));
    f.foodUse = 0x4E4E4E4E;  // the bytes after the name's room: no zero byte there either
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Files, CityScan,
    testing::Values(
        CityCase{"TagAtZero", 1000, 1000, {{0, "CITY\x94Zero"}}, {}, {}},
        CityCase{"TagBelow360", 1000, 1000, {{359, std::string("CITY\x94\0\0\0Low", 11)}}, {}, {}},
        CityCase{"TagAt360", 1000, 1000, {}, {{360, named(7, "First")}}, {{360, 7, "First"}}},
        CityCase{"RecordEndsAtSaveSize", 1000, 1000, {}, {{856, named(3, "Edge")}}, {{856, 3, "Edge"}}},
        CityCase{"RecordEndsPastSaveSize", 1001, 1000, {}, {{857, named(3, "Edge")}}, {}},
        CityCase{
            "RecordEndsAtSaveSizeOfALargeFile", 100003, 100003, {}, {{99859, named(3, "Far")}}, {{99859, 3, "Far"}}},
        CityCase{"RecordEndsPastSaveSizeOfALargeFile", 100004, 100003, {}, {{99860, named(3, "Far")}}, {}},
        CityCase{"WrongTagByte",
                 2000,
                 2000,
                 {{400, "CITY\x95"}, {600, "CITY\x14"}, {800, "CITZ\x94"}, {1000, "city\x94"}, {1200, "CITY"}},
                 {},
                 {}},
        CityCase{"EmptyName", 1000, 1000, {}, {{400, named(4, "")}}, {{400, 4, ""}}},
        CityCase{"NameCutAtItsRoom",
                 2000,
                 2000,
                 {},
                 {{400, longName('N', 100)}, {1000, longName('M', 99)}},
                 {{400, 2, std::string(100, 'N')}, {1000, 2, std::string(99, 'M')}}},
        CityCase{"FileOrder",
                 3000,
                 3000,
                 {},
                 {{400, named(3, "Alpha")}, {1000, named(1, "Beta")}, {1600, named(3, "Gamma")}},
                 {{400, 3, "Alpha"}, {1000, 1, "Beta"}, {1600, 3, "Gamma"}}},
        CityCase{"PartialTagsJustBefore",
                 3000,
                 3000,
                 {{399, "C"}, {898, "CI"}, {1397, "CIT"}, {1896, "CITY"}},
                 {{400, named(1, "A")}, {900, named(1, "B")}, {1400, named(1, "C")}, {1900, named(1, "D")}},
                 {{400, 1, "A"}, {900, 1, "B"}, {1400, 1, "C"}, {1900, 1, "D"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CityScanPositions, FindsARecordAtEveryOffset)
{
    const int32_t size = 900;
    const auto image = std::make_unique<SaveImage>();
    // q runs from -CityRecordFirst up to the last offset whose record ends by size. The fixture's
    // near-tags surround every candidate.
    for (int32_t q = -CityRecordFirst; q + CityRecordEnd <= size; ++q) {
        loadInto(*image, tempting(size, "CCIT").city(q, named(5, "Here")));
        auto tables = std::make_unique<SaveTables>();
        getCityAdd(*image, *tables);
        expectCities(*tables, {{q, 5, "Here"}});
        // Stops at the first failing offset and reports it, rather than repeating similar failures
        // for every later offset.
        if (HasFailure()) {
            ADD_FAILURE() << "record at " << q;
            return;
        }
    }
}

TEST(CityScanPositions, LastOffsetForEverySize)
{
    const auto image = std::make_unique<SaveImage>();
    // The smallest size is one that holds exactly one record.
    const int32_t smallest = CityRecordEnd - CityRecordFirst;
    for (int32_t size = smallest; size < smallest + 300; ++size) {
        auto tables = std::make_unique<SaveTables>();
        loadInto(*image, tempting(static_cast<size_t>(size), "CCIT").city(size - CityRecordEnd, named(5, "End")));
        getCityAdd(*image, *tables);
        expectCities(*tables, {{size - CityRecordEnd, 5, "End"}});
        // The fixture is one byte longer than SaveSize, with the record moved one byte later so it
        // ends past SaveSize. The same tables are reused, so an empty result also checks that the
        // scan resets the count left by the previous call.
        loadInto(*image,
                 tempting(static_cast<size_t>(size) + 1, "CCIT").city(size + 1 - CityRecordEnd, named(5, "End")), size);
        getCityAdd(*image, *tables);
        expectCities(*tables, {});
        if (HasFailure()) {
            ADD_FAILURE() << size << " bytes";
            return;
        }
    }
}

TEST(CityScanLimits, TakesExactlyTheFirst513)
{
    const int spacing = 512;  // wide enough that no record's fields overwrite another's tag
    // Seven records beyond MaxCities. Only the first MaxCities, in file order, may enter the
    // tables.
    const int records = MaxCities + 7;
    SaveBuilder save(static_cast<size_t>(400 + records * spacing));
    std::vector<ExpectedCity> expected;
    for (int i = 0; i < records; ++i) {
        const int32_t q = 400 + i * spacing;
        save.city(q, named(static_cast<uint8_t>(i % 9), "C" + std::to_string(i)));
        if (i < MaxCities)
            expected.push_back({q, static_cast<uint8_t>(i % 9), "C" + std::to_string(i)});
    }
    auto tables = std::make_unique<SaveTables>();
    getCityAdd(*imageOf(save), *tables);
    expectCities(*tables, expected);

    // A later, smaller file sets the count anew.
    getCityAdd(*imageOf(SaveBuilder(1000).city(500, named(2, "Solo"))), *tables);
    expectCities(*tables, {{500, 2, "Solo"}});
}

// ---- both scans in one pass ----

// What a scan leaves: the yields, each with the city count the yield saw, and the tables.
struct ScanOutcome {
    // Each yield's slot and name, plus the CityCount the tables held at the moment of that yield.
    std::vector<std::tuple<int, std::string, int32_t>> yields;
    std::unique_ptr<SaveTables> tables;
};

// Tables holding values of an earlier file, which a scan must keep or replace alike.
std::unique_ptr<SaveTables> staleTables()
{
    auto tables = std::make_unique<SaveTables>();
    SetCivName(*tables);
    for (int i = 0; i < PlayerSlots; ++i)
        tables->Players[i] = {static_cast<uint8_t>(i + 1), "old player " + std::to_string(i)};
    for (int i = 0; i < MaxCities; ++i) {
        tables->CityPos[i] = 1000 + i;
        tables->CityOwner[i] = static_cast<uint8_t>(i);
        tables->CityName[i] = "old city " + std::to_string(i);
    }
    tables->CityCount = 77;
    return tables;
}

template <typename Scan>
ScanOutcome runScan(const SaveImage& image, Scan&& scan)
{
    // Each run gets its own stale tables. The callback reads tables.CityCount at every yield,
    // capturing how far city updates had progressed by then.
    ScanOutcome out{{}, staleTables()};
    SaveTables& tables = *out.tables;
    scan(image, tables,
         [&](int slot, const std::string& name) { out.yields.emplace_back(slot, name, tables.CityCount); });
    return out;
}

ScanOutcome twoScans(const SaveImage& image)
{
    // The reference order: every player yield happens before getCityAdd starts. Each yield
    // therefore sees the stale count of 77, and the one-pass scan must show the same count.
    return runScan(image, [](const SaveImage& i, SaveTables& t, auto&& yield) {
        GetPlayer(i, t, yield);
        getCityAdd(i, t);
    });
}

ScanOutcome onePass(const SaveImage& image)
{
    return runScan(image, [](const SaveImage& i, SaveTables& t, auto&& yield) { ScanRecords(i, t, yield); });
}

void expectSameTables(const SaveTables& expected, const SaveTables& actual)
{
    // Every slot is compared, plus all CityPos, CityOwner and CityName entries, including those
    // past CityCount. Stale entries beyond the count must match too.
    EXPECT_EQ(actual.CityCount, expected.CityCount);
    for (int i = 0; i < PlayerSlots; ++i) {
        EXPECT_EQ(actual.Players[i].Civ, expected.Players[i].Civ) << "slot " << i;
        EXPECT_EQ(actual.Players[i].Name, expected.Players[i].Name) << "slot " << i;
    }
    EXPECT_EQ(actual.CityPos, expected.CityPos);
    EXPECT_EQ(actual.CityOwner, expected.CityOwner);
    EXPECT_EQ(actual.CityName, expected.CityName);
}

void expectOnePassMatches(const SaveImage& image)
{
    const ScanOutcome expected = twoScans(image);
    const ScanOutcome actual = onePass(image);
    // The yields are compared together with the city count each one saw, so updating CityCount
    // early would fail here.
    EXPECT_EQ(actual.yields, expected.yields);
    expectSameTables(*expected.tables, *actual.tables);
}

struct OnePassCase {
    const char* name;
    SaveBuilder save;
    // Also the expected number of player yields and the expected CityCount from the two reference
    // scans.
    int32_t fileSize;  // below the fixture's size: the rest are stale bytes past SaveSize
    size_t players;    // yields and cities the two scans find, so that each case tests what it says
    int32_t cities;
};

void PrintTo(const OnePassCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string PlayerTagText(PlayerTag);
const std::string CityTagText(CityTag);

OnePassCase onePassCase(const char* name, SaveBuilder save, size_t players, int32_t cities, int32_t fileSize = -1)
{
    // A negative fileSize means SaveSize is the whole fixture.
    const auto size = fileSize < 0 ? static_cast<int32_t>(save.size()) : fileSize;
    return {name, std::move(save), size, players, cities};
}

std::vector<OnePassCase> onePassCases()
{
    std::vector<OnePassCase> cases;
    // An empty image must yield nothing and must still set CityCount, to zero.
    cases.push_back(onePassCase("NothingLoaded", SaveBuilder(0), 0, 0));
    cases.push_back(onePassCase("MixedInFileOrder",
                                SaveBuilder(3000)
                                    .player(10, 1, 1)
                                    .city(400, named(1, "A"))
                                    .player(600, 2, 2)
                                    .city(1000, named(2, "B"))
                                    .player(2980, 3, 3),
                                3, 2));
    // Player records at 0 and at the last offset, cities at the first and last offsets they may take.
    cases.push_back(onePassCase("TagsAtTheEnds",
                                SaveBuilder(1000)
                                    .city(360, named(1, "First"))
                                    .city(1000 - CityRecordEnd, named(2, "Last"))
                                    .player(0, 1, 1)
                                    .player(1000 - PlayerRecordReach, 2, 2)
                                    .text(300, CityTagText),
                                2, 2));
    // Records one byte past those offsets, completed by stale bytes past SaveSize.
    cases.push_back(onePassCase(
        "TagsJustPastTheEnds",
        SaveBuilder(1001).player(1001 - PlayerRecordReach, 2, 2).text(1001 - CityRecordEnd, CityTagText), 0, 0, 1000));
    cases.push_back(
        onePassCase("CityTagAtZero", SaveBuilder(1000).text(0, CityTagText + "Zero").player(40, 4, 4), 1, 0));
    // A player tag inside a city's name and fields, city tags inside player records (whose slot
    // bytes they overwrite, so those players are skipped).
    cases.push_back(onePassCase("OverlappingRecords",
                                SaveBuilder(2000)
                                    .city(400, named(3, PlayerTagText + std::string("\x00\x02\x00\x00\x00\x05", 6)))
                                    .player(520, 5, 5)
                                    .player(1000, 6, 6)
                                    .text(1006, CityTagText)
                                    .city(1500, named(6, "Far"))
                                    .text(1500 - 6, PlayerTagText),
                                2, 3));
    // A city tag starts exactly where a player's reach ends. A player tag starts five bytes into
    // another city tag.
    cases.push_back(onePassCase("AdjacentRecords",
                                SaveBuilder(2000)
                                    .player(600, 1, 1)
                                    .text(600 + PlayerRecordReach, CityTagText + "Next")
                                    .text(900, CityTagText)
                                    .text(905, PlayerTagText + std::string("\x00\x02\x00\x00\x00\x02", 6)),
                                2, 2));
    // Each player record is skipped for a different reason: civilization 255, slot 32, or
    // civilization 40. The near-city tags and the near-player tag with the wrong trailing byte
    // must also not count. Only the player at 70 and the city at 600 remain.
    cases.push_back(onePassCase("SkippedRecords",
                                SaveBuilder(2000)
                                    .player(10, 1, 255)
                                    .player(30, 32, 1)
                                    .player(50, 2, 40)
                                    .player(70, 3, 3)
                                    .text(380, "CITY\x95")
                                    .text(420, "CITZ\x94")
                                    .text(460, "LEAD\x74\x12")
                                    .city(600, named(9, "Kept")),
                                1, 1));
    SaveBuilder crowded(static_cast<size_t>(400 + (MaxCities + 5) * 512 + 100));
    for (int i = 0; i < MaxCities + 5; ++i)
        crowded.city(400 + i * 512, named(static_cast<uint8_t>(i % 7), std::string("C").append(std::to_string(i))));
    // Both players lie past the MaxCities-th city, among cities the cap drops, so the single pass
    // must keep looking for players once the city table is full.
    crowded.player(400 + MaxCities * 512 + 200, 8, 8).player(static_cast<int64_t>(crowded.size()) - 20, 9, 9);
    cases.push_back(onePassCase("PlayersAfterThe513thCity", std::move(crowded), 2, MaxCities));
    // Near-tags of both kinds repeat throughout, so both searches constantly meet false candidates
    // around the three real records.
    SaveBuilder near = tempting(1200, "LLEACCITLEADCITY");
    near.player(300, 1, 1).city(700, named(4, "Among")).player(1100, 2, 2);
    cases.push_back(onePassCase("AmongNearTags", std::move(near), 2, 1));
    SaveBuilder full(static_cast<size_t>(SaveBufCapacity));
    // Records end at the last byte the buffer holds, checking that neither scan reads past
    // SaveBufCapacity.
    full.city(SaveBufCapacity - CityRecordEnd, named(1, "End"))
        .player(SaveBufCapacity - PlayerRecordReach, 1, 1)
        .player(5'000'000, 2, 2);
    cases.push_back(onePassCase("FullImage", std::move(full), 2, 1));
    return cases;
}

class OnePassScan : public testing::TestWithParam<OnePassCase> {};

TEST_P(OnePassScan, EqualsThePlayerScanThenTheCityScan)
{
    const OnePassCase& c = GetParam();
    const auto image = imageOf(c.save, c.fileSize);
    const ScanOutcome expected = twoScans(*image);
    // Confirms the case finds the players and cities it claims, so agreement with the single pass
    // is not met trivially by empty results.
    EXPECT_EQ(expected.yields.size(), c.players);
    EXPECT_EQ(expected.tables->CityCount, c.cities);
    expectOnePassMatches(*image);
}

INSTANTIATE_TEST_SUITE_P(Files, OnePassScan, testing::ValuesIn(onePassCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Random images of tags, parts of tags and bytes that begin like them, at every position relative
// to a vector scan's steps, with stale bytes past SaveSize.
TEST(OnePassScanRandom, EqualsThePlayerScanThenTheCityScan)
{
    // A fixed seed makes each round reproducible from the round number reported on failure.
    std::mt19937 random(20261216);
    // Byte pairs whose weighted sum 4x + 9y equals that of both tags' first two bytes, which a
    // weighted prefilter must sort out.
    const std::vector<std::string> pieces{PlayerTagText,
                                          CityTagText,
                                          "LE",
                                          "LEA",
                                          "LEAD",
                                          "LEAD\x74",
                                          "CI",
                                          "CIT",
                                          "CITY",
                                          "L",
                                          "C",
                                          "\xE5\x01",
                                          "\x04\x65",
                                          "\x55\x41",
                                          "\xC1\x11",
                                          "\x5E\x3D",
                                          std::string(1, '\0'),
                                          "\xFF"};
    const auto image = std::make_unique<SaveImage>();
    for (int round = 0; round < 3000 && !HasFailure(); ++round) {
        // Sizes include 0, and pieces are cut at the end of the fixture, so partial tags also land
        // on the last bytes.
        const auto size = static_cast<size_t>(std::uniform_int_distribution<int>(0, 2500)(random));
        SaveBuilder save(size);
        const int plants = std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < plants && size > 0; ++i) {
            const std::string& piece = pieces[random() % pieces.size()];
            const auto at = static_cast<size_t>(random() % size);
            save.text(static_cast<int64_t>(at), piece.substr(0, size - at));
            // In about a third of plants, bytes are set where a player record keeps its slot and
            // civilization. The values below 40 fall on both sides of the limits at which records
            // are skipped.
            if (random() % 3 == 0 && at + 13 <= size) {  // a slot and civilization, often in play
                save.byte(static_cast<int64_t>(at + PlayerSlotField), static_cast<uint8_t>(random() % 40));
                save.byte(static_cast<int64_t>(at + PlayerCivField), static_cast<uint8_t>(random() % 40));
            }
        }
        // In a quarter of rounds, up to 19 bytes beyond SaveSize are left stale, capped so
        // SaveSize is never negative. For example, a 2500-byte fixture with 7 stale bytes gives
        // SaveSize 2493.
        const auto stale = static_cast<int32_t>(std::min<size_t>(size, random() % 4 == 0 ? random() % 20 : 0));
        loadInto(*image, save, static_cast<int32_t>(size) - stale);
        expectOnePassMatches(*image);
        // The loop condition stops after the first failing round, and this message records which
        // round and which sizes it used.
        if (HasFailure())
            ADD_FAILURE() << "round " << round << ", " << size << " bytes, SaveSize " << image->SaveSize;
    }
}

// A yield that throws stops both alike: the city tables keep the earlier file's values.
TEST(OnePassScanRandom, AThrowingYieldLeavesTheCityTablesAlone)
{
    const SaveBuilder save = SaveBuilder(3000)
                                 .player(10, 1, 1)
                                 .city(400, named(1, "A"))
                                 .player(600, 2, 2)
                                 .city(1000, named(2, "B"))
                                 .player(1500, 3, 3);
    const auto image = imageOf(save);
    // The callback throws on its second yield, and the throw must escape the scan. The tables then
    // show what the scan had written before the exception.
    const auto stopAtSecond = [](const SaveImage& i, SaveTables& t, auto&& scan) {
        int seen = 0;
        EXPECT_THROW(scan(i, t,
                          [&seen](int, const std::string&) {
                              if (++seen == 2)
                                  throw std::runtime_error("stop");
                          }),
                     std::runtime_error);
    };
    auto expected = staleTables();
    // Here the throw escapes from GetPlayer, so getCityAdd never runs and the city tables keep
    // their stale values.
    stopAtSecond(*image, *expected, [](const SaveImage& i, SaveTables& t, auto&& yield) {
        GetPlayer(i, t, yield);
        getCityAdd(i, t);
    });
    auto actual = staleTables();
    stopAtSecond(*image, *actual, [](const SaveImage& i, SaveTables& t, auto&& yield) { ScanRecords(i, t, yield); });
    // The count must still be the stale 77, so the single pass cannot have written any city data
    // before the throw.
    EXPECT_EQ(actual->CityCount, 77);
    expectSameTables(*expected, *actual);
}

}  // namespace
