// SPDX-License-Identifier: MIT
// Runs the built quorvane-save on fixture savegames and checks its output, its exit status and
// every byte of the file afterwards. The same cases run on Linux and, under Wine, on Windows.
#include "AdvanceCaptions.h"
#include "RunProgram.h"
#include "SaveBuilder.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The first city's record offset in game(); cities reports it as "offset", and the tests reach a
// city's fields relative to it: owner at -360, culture at -148, commerce_total at -8, food_store
// at +120, income at +140.
constexpr int CityTag = 2000;
// The record offset of the second city, Thebes, owned by slot 2.
constexpr int SecondCityTag = 2600;
// The 32-bit word of advance i, one bit per player slot, for advance_count 0 as game() leaves it:
// the table starts at 1062 (the "adv_base" that info reports), so AdvWord(1) = 1066 and
// AdvWord(82) = 1390.
constexpr int64_t AdvWord(int i)
{
    return 1062 + 4 * i;
}

// The system's words for a failure, where the tool's message quotes them. Both file-system seams
// tell the system's errors in the C library's words, so they read the same on Linux and Windows.
struct SystemText {
    std::string noSuchFile = "No such file";
    std::string accessDenied = "Permission denied";
};

const SystemText& systemText()
{
    // Built once on first use and shared by every case that quotes it.
    static const SystemText text;
    return text;
}

// A table's case shows by its name in the test log, not as bytes.
template <typename Case>
    requires requires(const Case& c)
    {
        // The constraint limits this overload to types with a `name` member, so each case struct
        // below prints as its name when a parameterized test fails.
        c.name;
    }
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

std::filesystem::path builtTool()
{
    // The tool under test, located the same way as the helper child.
    return BuiltProgram("quorvane-save", QUORVANE_SAVE_BINARY);
}

ProgramRun runTool(const std::vector<std::string>& args, const RunOptions& options = {})
{
    return RunProgram(builtTool(), args, options);
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Counts non-overlapping matches by stepping past each one: "aaaa" holds "aa" twice, not three
// times.
size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

using Json = nlohmann::json;

// The output as JSON; a test reads it with at() and get<>(), which throw on a missing member or
// a value of another type, so a wrong shape fails the test instead of reading a default.
Json parsedJson(const std::string& text)
{
    try {
        // A test passes either stdout or stderr here, since errors under --json are JSON on
        // stderr.
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        ADD_FAILURE() << e.what() << "\n" << text;
        // A null value comes back, whose at() then throws, so the test stops on the parse failure
        // instead of comparing defaults.
        return {};
    }
}

Json parsedJson(const ProgramRun& run)
{
    return parsedJson(run.out);
}

// Two players (Rome in slot 1 listed after the barbarians), two cities, turn 12 in 3400 B.C.,
// and advance words with the bits of several players set. Each figure has its own value, so a
// figure read from or written to the wrong field shows.
SaveBuilder game()
{
    // A 4096-byte image, the "size" that info reports.
    SaveBuilder save(4096);
    // The third player sits in slot 2 with civilization 7, which info names China; the first is
    // reported as the barbarians in slot 0.
    save.turn(12).year(-3400).player(3300, 0, 0).player(3400, 1, 1).player(3500, 2, 7);
    CityFixture first;
    // Byte 0xE9 is é in Latin-1; the cities report gives it back as UTF-8.
    first.name = "Caf\xe9";
    first.owner = 1;
    first.culture = 101;
    first.foodTotal = 102;
    first.productTotal = 103;
    first.commTotal = 104;
    first.foodUse = 105;
    first.productWaste = 106;
    first.corrupt = 107;
    first.foodStore = 108;
    first.productEff = 109;
    // Not one of the figures cities lists (a city's JSON holds exactly 4 + 12 members); since
    // every test compares the whole file, an edit that spills into this pattern fails.
    first.untouched = 0x5A5A5A5A;
    first.happy = 110;
    first.research = 111;
    // Negative, so a figure read as unsigned shows up.
    first.income = -112;
    save.city(CityTag, first);
    CityFixture second;
    second.name = "Thebes";
    second.owner = 2;
    save.city(SecondCityTag, second);
    // The bits are slots: advance 3 is known by slots 1 and 2 (0b0110), advance 21 by slot 0, and
    // advance 82, with all 32 bits set, by every slot.
    save.advance(3, 0b0110).advance(21, 0b0001).advance(82, -1);
    return save;
}

// The bytes "set-turn 200" changes in game(): the turn, its year, and the marker bit.
std::vector<uint8_t> turned200(std::vector<uint8_t> bytes)
{
    // Turn 200 is 0x00C8 little-endian at 822 and 823; the year it gives, 850 = 0x0352, goes to
    // 826 and 827 as 0x52, 0x03; 0x40 at 777 is the marker that info reports as "edited".
    for (const auto& [offset, value] :
         std::map<size_t, uint8_t>{{822, 200}, {823, 0}, {826, 0x52}, {827, 0x03}, {777, 0x40}})
        bytes[offset] = value;
    return bytes;
}

class QuorvaneSaveTest : public ::testing::Test {
protected:
    // The tool, given `name` for the fixture game() at `path`, reports it and edits it.
    void reportsAndEdits(const std::string& name, const std::filesystem::path& path) const
    {
        // Reads before it edits, through the same name, so a name that does not reach the file
        // fails at the first assertion.
        const ProgramRun info = runTool({"info", name, "--json"});
        ASSERT_EQ(info.exitCode, 0) << info.err;
        EXPECT_EQ(parsedJson(info).at("turn").get<int64_t>(), 12);

        const ProgramRun edit = runTool({"set-turn", name, "200"});
        ASSERT_EQ(edit.exitCode, 0) << edit.err;
        // The whole file is compared, so a change to any byte other than the turn, the year and
        // the marker fails.
        EXPECT_EQ(ReadFileBytes(path), turned200(original_));
    }

    void SetUp() override
    {
        // A separate build of game() serves as the expected bytes; every byte check in these tests
        // compares a file with it.
        original_ = game().data();
        filePath_ = game().writeFile(dir_.path(), "game.sav");
        // The path in UTF-8, the form in which the tests hand it to the tool.
        file_ = Utf8(filePath_);
        // The tool keeps every save's replaced bytes in the user's data folder: this test's own.
#ifdef _WIN32
        SetEnvironmentVariableW(L"LOCALAPPDATA", data_.path().c_str());
#else
        // Replaces any XDG_DATA_HOME of the caller, so the versions the tool keeps land in data_
        // and the tests can count them.
        setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
#endif
    }

    // The versions kept of every savegame, oldest first within each.
    [[nodiscard]] std::vector<std::filesystem::path> versionsKept() const
    {
        std::vector<std::filesystem::path> versions;
        // One folder per savegame under history, one file per kept version inside it.
        const std::filesystem::path root = data_.path() / "quorvane-editor" / "history";
        // Before any edit has kept a version the root does not exist, and the list is empty.
        if (!std::filesystem::exists(root))
            return versions;
        for (const auto& folder : std::filesystem::directory_iterator(root))
            for (const auto& version : std::filesystem::directory_iterator(folder.path()))
                versions.push_back(version.path());
        // Sorting whole paths groups the versions by folder and orders each folder by file name,
        // which the tests read as oldest first.
        std::sort(versions.begin(), versions.end());
        return versions;
    }

    std::filesystem::path write(const SaveBuilder& save, const char* name) const
    {
        // Writes a variant of the fixture into the same scratch folder as game.sav.
        return save.writeFile(dir_.path(), name);
    }

    // The savegames' folder; EntriesIn on it shows any temporary file or version left beside a
    // save.
    ScratchDir dir_;
    // Kept apart from dir_, so a version written into the game's folder instead shows as an extra
    // entry.
    ScratchDir data_;
    std::filesystem::path filePath_;
    std::string file_;  // as the command line names it
    // The bytes of game() before any run: what the file must still hold after every refusal and
    // dry run.
    std::vector<uint8_t> original_;
};

TEST_F(QuorvaneSaveTest, InfoReportsTheSavegameAsJson)
{
    const ProgramRun run = runTool({"info", file_, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json info = parsedJson(run);
    EXPECT_EQ(info.at("size").get<int64_t>(), 4096);
    EXPECT_FALSE(info.at("protected").get<bool>());
    EXPECT_FALSE(info.at("edited").get<bool>());
    EXPECT_EQ(info.at("turn").get<int64_t>(), 12);
    EXPECT_EQ(info.at("year").get<int64_t>(), -3400);
    EXPECT_EQ(info.at("year_text").get<std::string>(), "3400 B.C.");
    // With advance_count 0 the table sits at its base, 1062.
    EXPECT_EQ(info.at("advance_count").get<int64_t>(), 0);
    EXPECT_EQ(info.at("adv_base").get<int64_t>(), 1062);
    EXPECT_EQ(info.at("city_count").get<int64_t>(), 2);
    const Json& players = info.at("players");
    ASSERT_EQ(players.size(), 3u);
    // Players are listed in slot order, the barbarians of slot 0 first.
    const Json& china = players.at(2);
    EXPECT_EQ(players.at(0).at("name").get<std::string>(), "Barbarian");
    EXPECT_EQ(players.at(1).at("slot").get<int64_t>(), 1);
    EXPECT_EQ(china.at("slot").get<int64_t>(), 2);
    EXPECT_EQ(china.at("civ").get<int64_t>(), 7);
    EXPECT_EQ(china.at("name").get<std::string>(), "China");
}

TEST_F(QuorvaneSaveTest, InfoShowsTheFlagsOfAProtectedFileAndTheTextReport)
{
    SaveBuilder protectedGame = game();
    // Flags 0xC0 make info report the file both protected and edited; advCount(3) moves the table
    // by 4 × 3, from 1062 to 1074.
    protectedGame.flags(0xC0).advCount(3);
    const std::string path = Utf8(write(protectedGame, "protected.sav"));
    const Json info = parsedJson(runTool({"info", path, "--json"}));
    EXPECT_TRUE(info.at("protected").get<bool>());
    EXPECT_TRUE(info.at("edited").get<bool>());
    EXPECT_EQ(info.at("advance_count").get<int64_t>(), 3);
    EXPECT_EQ(info.at("adv_base").get<int64_t>(), 1074);

    const ProgramRun text = runTool({"info", file_});
    EXPECT_EQ(text.exitCode, 0);
    // The text report gives the stored year with its calendar form beside it.
    EXPECT_TRUE(contains(text.out, "year: -3400 (3400 B.C.)")) << text.out;
    EXPECT_TRUE(contains(text.out, "slot 2, civilization 7: China")) << text.out;
}

TEST_F(QuorvaneSaveTest, CitiesListEveryFigureByItsFieldName)
{
    const ProgramRun run = runTool({"cities", file_, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json cities = parsedJson(run).at("cities");
    ASSERT_EQ(cities.size(), 2u);
    const Json& city = cities.at(0);
    EXPECT_EQ(city.at("index").get<int64_t>(), 0);
    EXPECT_EQ(city.at("offset").get<int64_t>(), CityTag);
    EXPECT_EQ(city.at("owner").get<int64_t>(), 1);
    EXPECT_EQ(city.at("name").get<std::string>(), "Caf\u00e9");  // Latin-1 in the file, UTF-8 here
    const std::map<std::string, int> figures{{"culture", 101},        {"food_total", 102}, {"production_total", 103},
                                             {"commerce_total", 104}, {"food_use", 105},   {"production_waste", 106},
                                             {"corruption", 107},     {"food_store", 108}, {"production_eff", 109},
                                             {"happiness", 110},      {"research", 111},   {"income", -112}};
    for (const auto& [field, value] : figures)
        EXPECT_EQ(city.at(field).get<int64_t>(), value) << field;
    // Four members besides the twelve figures (index, offset, owner and name), so the figures
    // listed are all there are.
    EXPECT_EQ(city.size(), 4 + figures.size());

    // --owner 2 keeps only Thebes, which keeps its table index 1 instead of being renumbered.
    const Json secondOwner = parsedJson(runTool({"cities", file_, "--owner", "2", "--json"})).at("cities");
    ASSERT_EQ(secondOwner.size(), 1u);
    EXPECT_EQ(secondOwner.at(0).at("name").get<std::string>(), "Thebes");
    EXPECT_EQ(secondOwner.at(0).at("index").get<int64_t>(), 1);
}

TEST_F(QuorvaneSaveTest, AdvancesShowTheBitOfTheSlot)
{
    // Worked bits: slot 0 (bit 0) knows 21 (0b0001) and 82; slots 1 and 2 (bits 1 and 2) know 3
    // (0b0110) and 82; slot 31 knows only 82, whose word has every bit set.
    for (const auto& [slot, known] :
         std::vector<std::pair<int, std::vector<int64_t>>>{{0, {21, 82}}, {1, {3, 82}}, {2, {3, 82}}, {31, {82}}}) {
        const ProgramRun run = runTool({"advances", file_, "--slot", std::to_string(slot), "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Json json = parsedJson(run);
        EXPECT_EQ(json.at("slot").get<int64_t>(), slot);
        const Json& advances = json.at("advances");
        // All 82 advances are listed whether known or not, in order, so element 2 is advance 3.
        ASSERT_EQ(advances.size(), 82u);
        EXPECT_EQ(advances.at(2).at("caption").get<std::string>(), "Alphabet");
        std::vector<int64_t> got;
        for (const Json& a : advances)
            if (a.at("known").get<bool>())
                got.push_back(a.at("number").get<int64_t>());
        EXPECT_EQ(got, known) << "slot " << slot;
    }
}

// An edit, the bytes it must leave different from the loaded file (the marker bit included), and
// what its dry run says would change, field by field.
struct EditCase {
    // The test instance's name in the log.
    const char* name;
    std::vector<std::string> args;  // after the command and the file
    // Offset to byte value after the edit, without the marker, which marked() adds.
    std::map<int64_t, uint8_t> changed;
    std::vector<std::string> dryRun;  // lines before the count; "edited no -> yes" comes last
};

std::map<int64_t, uint8_t> longAt(int64_t offset, int32_t value, std::map<int64_t, uint8_t> more = {})
{
    // Splits the value little-endian, as the file stores it: -2 becomes FE FF FF FF at offset to
    // offset + 3.
    const auto bits = static_cast<uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        more[offset + k] = static_cast<uint8_t>(bits >> (8 * k));
    return more;
}

// A dry run's line for an advance of a slot.
std::string known(int slot, int advance, const std::string& change)
{
    // AdvanceCaptions is indexed by advance number: known(1, 1, "no -> yes") gives "slot 1 advance
    // 1 (Bronze Working) known no -> yes".
    return "slot " + std::to_string(slot) + " advance " + std::to_string(advance) + " ("
           + AdvanceCaptions[static_cast<size_t>(advance)] + ") known " + change;
}

std::map<int64_t, uint8_t> marked(std::map<int64_t, uint8_t> bytes)
{
    // Every edit that writes sets 0x40 at 777, also when the field it names already held its new
    // value.
    bytes[777] = 0x40;
    return bytes;
}

class EditTest : public QuorvaneSaveTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditTest, ChangesOnlyWhatItNamesAndTheMarkerBit)
{
    const EditCase& c = GetParam();
    // The expected file: the original with the case's bytes and the marker applied.
    std::vector<uint8_t> expected = original_;
    for (const auto& [offset, value] : marked(c.changed))
        expected[static_cast<size_t>(offset)] = value;

    std::vector<std::string> args = c.args;
    // The cases list their arguments without the file, which goes right after the command.
    args.insert(args.begin() + 1, file_);
    std::vector<std::string> dryArgs = args;
    dryArgs.push_back("--dry-run");
    const ProgramRun dry = runTool(dryArgs);
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    // The dry run must leave every byte as it was.
    EXPECT_EQ(ReadFileBytes(filePath_), original_) << "a dry run wrote the file";
    std::string said;
    for (const std::string& line : c.dryRun)
        said += line + "\n";
    // The marker's line is always printed and counted: a case with no lines of its own expects
    // "edited no -> yes\n1 field would change; nothing was written\n".
    said += "edited no -> yes\n" + std::to_string(c.dryRun.size() + 1) + (c.dryRun.empty() ? " field" : " fields")
            + " would change; nothing was written\n";
    std::string text = dry.out;
    // Windows writes text with CR LF.
    std::erase(text, '\r');
    EXPECT_EQ(text, said);

    // The real run comes after the dry run, on the file the dry run left untouched.
    const ProgramRun run = runTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(filePath_), expected);
}

// In these cases: year -1 is FF FF; CityOwnerAndFigures nests longAt() for income and food_store
// around the owner byte at SecondCityTag - 360; RemoveClearsOnlyThatBit clears bit 2 of slot 2,
// leaving advance 3 at 0b0010 and advance 82 at ~0b100; NoneClearsAll82 clears bit 31, which only
// advance 82 had, so its top byte goes from 0xFF to 0x7F; AddByCaptionAndNumber expects captions
// to match regardless of case and of a leading space.
INSTANTIATE_TEST_SUITE_P(
    Edits, EditTest,
    ::testing::Values(EditCase{"SameCultureWritesOnlyTheMarker", {"set-city", "0", "culture=101"}, {}, {}},
                      EditCase{"SetTurnWritesItsYear",
                               {"set-turn", "200"},
                               {{822, 200}, {823, 0}, {826, 0x52}, {827, 0x03}},
                               {"turn 12 -> 200", "year -3400 -> 850"}},
                      EditCase{"SetYearNegative", {"set-year", "-1"}, {{826, 0xFF}, {827, 0xFF}}, {"year -3400 -> -1"}},
                      EditCase{
                          "CityOwnerAndFigures",
                          {"set-city", "1", "owner=255", "income=-2", "food_store=7"},
                          longAt(SecondCityTag + 140, -2, longAt(SecondCityTag + 120, 7, {{SecondCityTag - 360, 255}})),
                          {"city 1 owner 2 -> 255", "city 1 income 0 -> -2", "city 1 food_store 0 -> 7"}},
                      EditCase{"CityTotalsBeforeTheTag",
                               {"set-city", "0", "commerce_total=2147483647"},
                               longAt(CityTag - 8, 2147483647),
                               {"city 0 commerce_total 104 -> 2147483647"}},
                      EditCase{"AddByCaptionAndNumber",
                               {"set-advances", "--slot", "1", "--add", "bronze working,21, The Wheel"},
                               {{AdvWord(1), 0x02}, {AdvWord(21), 0x03}, {AdvWord(5), 0x02}},
                               {known(1, 1, "no -> yes"), known(1, 21, "no -> yes"), known(1, 5, "no -> yes")}},
                      EditCase{"RemoveClearsOnlyThatBit",
                               {"set-advances", "--slot", "2", "--remove", "3,82"},
                               longAt(AdvWord(82), ~0b100, {{AdvWord(3), 0b0010}}),
                               {known(2, 3, "yes -> no"), known(2, 82, "yes -> no")}},
                      EditCase{"AllLeavesTheFourAlone",
                               {"set-advances", "--slot", "0", "--all"},
                               [] {
                                   // --all for slot 0 sets bit 0 on each advance except these
                                   // four: 21 and 82 have that bit already, and 43 and 64 keep
                                   // their bytes; advance 3 goes from 0b0110 to 0b0111, every
                                   // other word from 0 to 0x01.
                                   std::map<int64_t, uint8_t> bytes;
                                   for (int i = 1; i <= 82; ++i)
                                       if (i != 21 && i != 43 && i != 64 && i != 82)
                                           bytes[AdvWord(i)] = i == 3 ? 0b0111 : 0x01;
                                   return bytes;
                               }(),
                               [] {
                                   // One dry-run line per advance that changes, in advance order.
                                   std::vector<std::string> lines;
                                   for (int i = 1; i <= 82; ++i)
                                       if (i != 21 && i != 43 && i != 64 && i != 82)
                                           lines.push_back(known(0, i, "no -> yes"));
                                   return lines;
                               }()},
                      EditCase{"NoneClearsAll82",
                               {"set-advances", "--slot", "31", "--none"},
                               {{AdvWord(82) + 3, 0x7F}},
                               {known(31, 82, "yes -> no")}}),
    [](const auto& info) { return std::string(info.param.name); });

// A command that must fail, and how.
struct RefusalCase {
    const char* name;
    std::vector<std::string> args;  // FILE, PROTECTED, BIG, DIR and MISSING stand for paths
    int exitCode;
    std::string message;  // part of what stderr must say
};

class RefusalTest : public QuorvaneSaveTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, NamesWhatWasWrongAndWritesNothing)
{
    const RefusalCase& c = GetParam();
    SaveBuilder protectedGame = game();
    // Flag 0x80 alone is enough for an edit to refuse the file as protected.
    protectedGame.flags(0x80);
    const std::filesystem::path protectedPath = write(protectedGame, "protected.sav");
    const std::filesystem::path bigPath = dir_.filePath("big.sav");
    WriteFileBytes(bigPath, {});
    // An empty file grown to 10485761 bytes, one past the 10485760 that the refusal message names.
    std::filesystem::resize_file(bigPath, 10485761);
    const std::filesystem::path missingPath = dir_.filePath("missing.sav");

    // Placeholders a case uses for paths, replaced by the real paths before the run.
    const std::map<std::string, std::filesystem::path> stands{{"FILE", filePath_},
                                                              {"PROTECTED", protectedPath},
                                                              {"BIG", bigPath},
                                                              {"DIR", dir_.path()},
                                                              {"MISSING", missingPath}};
    std::vector<std::string> args = c.args;
    // Only an argument equal to a key is replaced; a placeholder inside a longer word stays as it
    // is.
    for (std::string& arg : args)
        if (const auto path = stands.find(arg); path != stands.end())
            arg = Utf8(path->second);
    const ProgramRun run = runTool(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_TRUE(contains(run.err, c.message)) << run.err;
    // A refusal writes only to stderr.
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(ReadFileBytes(filePath_), original_);
    EXPECT_EQ(ReadFileBytes(protectedPath), protectedGame.data());
    // The refusal must not create the missing file either.
    EXPECT_FALSE(std::filesystem::exists(missingPath));
    EXPECT_EQ(EntriesIn(dir_.path()), (std::vector<std::string>{"big.sav", "game.sav", "protected.sav"}))
        << "a temporary file was left behind";
}

// Exit 1 is for a wrong command, option or value and for a file refused by its content; exit 2 is
// for a file that could not be opened, as in MissingFile. The ranges: turns 0 to 539, years up to
// 32767 (a signed 16-bit value), figures up to 2147483647, the owner one byte, the city index
// below the two cities, slots 0 to 31 and advance numbers up to 82.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(
        RefusalCase{"Protected", {"set-turn", "PROTECTED", "5"}, 1, "is protected"},
        RefusalCase{"TooLarge", {"info", "BIG"}, 1, "more than the 10485760 bytes"},
        RefusalCase{"NotARegularFile", {"set-year", "DIR", "5"}, 1, "is not a regular file"},
        RefusalCase{"MissingFile", {"set-turn", "MISSING", "5"}, 2, "missing.sav: " + systemText().noSuchFile},
        RefusalCase{"TurnPastTheCalendar", {"set-turn", "FILE", "540"}, 1, "TURN 540 is outside 0 to 539"},
        RefusalCase{"NegativeTurn", {"set-turn", "FILE", "-1"}, 1, "TURN -1 is outside"},
        RefusalCase{"TurnNotANumber", {"set-turn", "FILE", "12a"}, 1, "TURN must be a whole number"},
        RefusalCase{"YearPast16Bits", {"set-year", "FILE", "32768"}, 1, "YEAR 32768 is outside"},
        RefusalCase{"UnknownField", {"set-city", "FILE", "0", "culture=1", "glory=2"}, 1, "unknown city field 'glory'"},
        RefusalCase{
            "FigurePast32Bits", {"set-city", "FILE", "0", "income=2147483648"}, 1, "income 2147483648 is outside"},
        RefusalCase{"OwnerPastAByte", {"set-city", "FILE", "0", "owner=256"}, 1, "owner 256 is outside 0 to 255"},
        RefusalCase{"NoAssignment", {"set-city", "FILE", "0", "culture"}, 1, "expected FIELD=VALUE"},
        RefusalCase{"CityOutsideTheTable", {"set-city", "FILE", "2", "culture=1"}, 1, "city INDEX 2 is outside 0 to 1"},
        RefusalCase{"Slot32", {"set-advances", "FILE", "--slot", "32", "--all"}, 1, "SLOT 32 is outside 0 to 31"},
        RefusalCase{"Slot32Report", {"advances", "FILE", "--slot", "32"}, 1, "SLOT 32 is outside"},
        RefusalCase{"UnknownCaption",
                    {"set-advances", "FILE", "--slot", "1", "--add", "3,Sorcery"},
                    1,
                    "unknown advance 'Sorcery'"},
        RefusalCase{
            "AdvanceNumberPast82", {"set-advances", "FILE", "--slot", "1", "--remove", "83"}, 1, "advance number 83"},
        RefusalCase{"TwoModes", {"set-advances", "FILE", "--slot", "1", "--all", "--none"}, 1, "exactly one of"},
        RefusalCase{"NoSlot", {"set-advances", "FILE", "--all"}, 1, "needs --slot"},
        RefusalCase{"UnknownCommand", {"grant", "FILE"}, 1, "unknown command 'grant'"},
        RefusalCase{"OptionOfAnotherCommand", {"info", "FILE", "--dry-run"}, 1, "info takes no option --dry-run"},
        RefusalCase{"MissingOperand", {"set-turn", "FILE"}, 1, "set-turn needs FILE TURN"},
        RefusalCase{"ExtraOperand", {"set-year", "FILE", "1", "2"}, 1, "takes no operand '2'"},
        RefusalCase{"NoCommand", {}, 1, "no command given"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuorvaneSaveTest, AdvanceTableOutsideTheFileIsRefused)
{
    SaveBuilder wild = game();
    // advCount(1000) puts the table at 1062 + 4 × 1000 = 5062, past the 4096-byte file, so the
    // report and the edit both have to refuse.
    wild.advCount(1000);
    const std::filesystem::path wildPath = write(wild, "wild.sav");
    const std::string path = Utf8(wildPath);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"advances", path, "--slot", "1"},
          std::vector<std::string>{"set-advances", path, "--slot", "1", "--none"}}) {
        const ProgramRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(contains(run.err, "advance table of this savegame lies outside the file")) << run.err;
    }
    EXPECT_EQ(ReadFileBytes(wildPath), wild.data());
}

TEST_F(QuorvaneSaveTest, AnEditKeepsTheEditsOfEarlierOnesAndTheReportsSeeThem)
{
    // Separate runs: the second loads what the first wrote, so the edits build up and the reports
    // see both.
    ASSERT_EQ(runTool({"set-city", file_, "0", "owner=2"}).exitCode, 0);
    ASSERT_EQ(runTool({"set-turn", file_, "539"}).exitCode, 0);
    const Json info = parsedJson(runTool({"info", file_, "--json"}));
    EXPECT_TRUE(info.at("edited").get<bool>());
    EXPECT_EQ(info.at("turn").get<int64_t>(), 539);
    // Turn 539 is the last that the calendar allows.
    EXPECT_EQ(info.at("year_text").get<std::string>(), "2049 A.D.");
    const Json owned = parsedJson(runTool({"cities", file_, "--owner", "2", "--json"})).at("cities");
    // City 0 now belongs to slot 2 as well, so --owner 2 lists both cities.
    EXPECT_EQ(owned.size(), 2u);
}

#ifndef _WIN32
TEST_F(QuorvaneSaveTest, AWriteThatFailsIsAFileErrorAndKeepsTheSavegame)
{
    // Files of the tool may not grow past 100 bytes: the save's write fails as on a full disk.
    RunOptions limited;
    // Runs in the child between fork and exec, so the limit binds only the tool.
    limited.inChild = [] {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process, and the tool has to report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // 100 bytes, far below the 4096-byte savegame, so the save's write cannot complete.
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    const ProgramRun run = runTool({"set-turn", file_, "7"}, limited);
    EXPECT_EQ(run.exitCode, 2);
    // A file error: exit 2, and the message names the savegame.
    EXPECT_TRUE(contains(run.err, "Cannot write " + file_)) << run.err;
    EXPECT_EQ(ReadFileBytes(filePath_), original_);
    // The failed write leaves no temporary file beside the savegame.
    EXPECT_EQ(EntriesIn(dir_.path()), std::vector<std::string>{"game.sav"});
}
#endif

// Folders and files whose names are not ASCII: the name must reach the file system intact from the
// command line, and come back intact in a message.
struct NameCase {
    const char* name;
    const char* folder;  // UTF-8
    const char* file;
};

class NonAsciiNameTest : public QuorvaneSaveTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NonAsciiNameTest, ReportsEditsAndNamesTheFile)
{
    const NameCase& c = GetParam();
    // The folder name converted from UTF-8 to the platform's path form, created inside the scratch
    // folder.
    const std::filesystem::path folder = dir_.path() / PathFromUtf8(c.folder);
    std::filesystem::create_directory(folder);
    const std::filesystem::path path = game().writeFile(folder, PathFromUtf8(c.file));
    // The name goes to the tool as UTF-8 on the command line; the bytes are checked through the
    // platform's own path.
    reportsAndEdits(Utf8(path), path);
    // After the edit the folder holds the savegame alone.
    EXPECT_EQ(EntriesIn(folder), std::vector<std::string>{c.file});

    // A missing file in the same folder, whose name must come back unchanged in the error message.
    const std::string missing = Utf8(folder / PathFromUtf8(std::string("no ") + c.file));
    const ProgramRun refused = runTool({"set-turn", missing, "5"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(contains(refused.err, missing + ": " + systemText().noSuchFile)) << refused.err;
}

INSTANTIATE_TEST_SUITE_P(Names, NonAsciiNameTest,
                         ::testing::Values(NameCase{"Latin1", "Sp\u00e9l\u00e9o", "\u00c6gypt\u00e9.sav"},
                                           NameCase{"Greek", "\u0391\u03c1\u03c7\u03b5\u03af\u03b1",
                                                    "\u0391\u03b8\u03ae\u03bd\u03b1 1.sav"},
                                           NameCase{"Cjk", "\u5b58\u6863", "\u6e38\u620f.sav"},
                                           // Outside the Basic Multilingual Plane: two UTF-16 units on Windows.
                                           NameCase{"Astral", "\U0001F3F0 castles", "\U00010330\U00010331.sav"}),
                         [](const auto& info) { return std::string(info.param.name); });

#ifdef _WIN32

// The fixture's name as Windows shows it: a drive letter, and backslashes or slashes.
struct WindowsPathCase {
    const char* name;
    bool forwardSlashes;
    bool withoutDrive;  // "/Games/game.sav": the root of the current drive
};

class WindowsPathTest : public QuorvaneSaveTest, public ::testing::WithParamInterface<WindowsPathCase> {};

TEST_P(WindowsPathTest, ReportsAndEditsByADrivePath)
{
    // Absolute, with the native separators, so the name starts with a drive letter.
    std::filesystem::path absolute = std::filesystem::absolute(filePath_).make_preferred();
    std::string name = Utf8(absolute);
    // Expects the "X:\..." form before any slash replacement.
    ASSERT_TRUE(name.size() > 3 && name[1] == ':' && name[2] == '\\') << name;
    if (GetParam().forwardSlashes)
        std::replace(name.begin(), name.end(), '\\', '/');
    // From the root, as "/Games/game.sav": under Wine such a name is the Linux file's, on Windows
    // the path on the current drive (the tool starts in this folder, so its drive is the current one).
    const std::filesystem::path before = std::filesystem::current_path();
    // The two-character drive prefix is removed when no Linux name is available.
    if (GetParam().withoutDrive) {
        using UnixName = char*(WINAPI*)(const wchar_t*);
        // The function is exported only under Wine; on Windows GetProcAddress gives null and the
        // drive is removed instead.
        const auto unixName = reinterpret_cast<UnixName>(
            reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        // Under Wine the name beginning with / is the test file's Linux name, which the tool must
        // open.
        if (char* linuxName = unixName ? unixName(absolute.c_str()) : nullptr) {
            name = linuxName;
            // The returned name lives on the process heap and is freed once copied.
            HeapFree(GetProcessHeap(), 0, linuxName);
        } else {
            name.erase(0, 2);
        }
        ASSERT_EQ(name.front(), '/') << name;
        // Starts the tool in the scratch folder, so the current drive is the file's drive.
        std::filesystem::current_path(dir_.path());
    }

    reportsAndEdits(name, filePath_);
    // The ASSERTs in reportsAndEdits return only from that helper, so the old folder is set back
    // here even when they fail.
    std::filesystem::current_path(before);
    EXPECT_EQ(EntriesIn(dir_.path()), std::vector<std::string>{"game.sav"});
}

INSTANTIATE_TEST_SUITE_P(DrivePaths, WindowsPathTest,
                         ::testing::Values(WindowsPathCase{"Backslashes", false, false},
                                           WindowsPathCase{"Slashes", true, false},
                                           WindowsPathCase{"SlashesFromTheRoot", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A report reads a file with the read-only attribute; an edit is refused, and the attribute and
// the bytes stay.
TEST_F(QuorvaneSaveTest, AReadOnlyFileIsReportedButNotEdited)
{
    // SetFileAttributesW returns nonzero on success.
    ASSERT_TRUE(SetFileAttributesW(filePath_.c_str(), FILE_ATTRIBUTE_READONLY));
    const ProgramRun info = runTool({"info", file_, "--json"});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(parsedJson(info).at("turn").get<int64_t>(), 12);

    const ProgramRun edit = runTool({"set-turn", file_, "7"});
    EXPECT_EQ(edit.exitCode, 2);
    // Exit 2, with the system's own words for the denied access.
    EXPECT_TRUE(contains(edit.err, file_ + ": " + systemText().accessDenied)) << edit.err;
    EXPECT_TRUE(edit.out.empty()) << edit.out;
    EXPECT_EQ(ReadFileBytes(filePath_), original_);
    // The read-only attribute is still set after the refused edit.
    EXPECT_NE(GetFileAttributesW(filePath_.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(EntriesIn(dir_.path()), std::vector<std::string>{"game.sav"});
    // Makes the file writable again before the test ends.
    SetFileAttributesW(filePath_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another program holds the savegame open while the tool edits it.
struct HeldOpenCase {
    const char* name;
    DWORD shareMode;  // what the holder lets others do with the file
    bool mayLand;     // whether that may let the tool write the file
};

class HeldOpenTest : public QuorvaneSaveTest, public ::testing::WithParamInterface<HeldOpenCase> {};

TEST_P(HeldOpenTest, AnEditFailsCleanlyOrLandsWhole)
{
    const HeldOpenCase& c = GetParam();
    // The holder opens for reading with the case's share mode and stays open through the tool's
    // run.
    HANDLE holder = CreateFileW(filePath_.c_str(), GENERIC_READ, c.shareMode, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const ProgramRun edit = runTool({"set-turn", file_, "200"});
    // Closed before the checks, so the file can be read back.
    CloseHandle(holder);

    // Prints the outcome in the log, since for NoDeleteSharing either outcome passes.
    std::cout << "  set-turn on a file held open (" << c.name << "): exit " << edit.exitCode << ", "
              << (edit.err.empty() ? "no message\n" : edit.err);
    EXPECT_TRUE(edit.out.empty()) << edit.out;
    EXPECT_EQ(EntriesIn(dir_.path()), std::vector<std::string>{"game.sav"}) << "a temporary file was left behind";
    // Only a case that may land, and did, is checked as a whole edit; every other outcome must be
    // the file error with the file intact.
    if (c.mayLand && edit.exitCode == 0) {
        EXPECT_EQ(ReadFileBytes(filePath_), turned200(original_));
        return;
    }
    EXPECT_EQ(edit.exitCode, 2);
    EXPECT_TRUE(contains(edit.err, file_) && contains(edit.err, "the file is open in another program")) << edit.err;
    EXPECT_EQ(ReadFileBytes(filePath_), original_);
}

INSTANTIATE_TEST_SUITE_P(
    HeldOpen, HeldOpenTest,
    ::testing::Values(HeldOpenCase{"NoSharing", 0, false},
                      // The load opens for writing too, so a holder that shares only reading stops it.
                      HeldOpenCase{"ReadSharingOnly", FILE_SHARE_READ, false},
                      // Writing is shared, so the save may write the file; renaming over it would need
                      // deleting shared too. Either it lands whole or it fails as above.
                      HeldOpenCase{"NoDeleteSharing", FILE_SHARE_READ | FILE_SHARE_WRITE, true}),
    [](const auto& info) { return std::string(info.param.name); });

#endif

// What a user types as other programs take it: `--`, `=`, options anywhere, help in every form.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> args;  // FILE stands for the fixture
    std::map<int64_t, uint8_t> changed;
};

class CommandLineTest : public QuorvaneSaveTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, EditsAsTheUserMeant)
{
    const CommandLineCase& c = GetParam();
    std::vector<std::string> args = c.args;
    // Only arguments equal to "FILE" are replaced.
    std::replace(args.begin(), args.end(), std::string("FILE"), file_);
    const ProgramRun run = runTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<uint8_t> expected = original_;
    // The same expectation as EditTest: the case's bytes plus the marker.
    for (const auto& [offset, value] : marked(c.changed))
        expected[static_cast<size_t>(offset)] = value;
    EXPECT_EQ(ReadFileBytes(filePath_), expected);
}

// -3000 is 0xF448 as 16 bits, stored 48 F4 at 826 and 827, and "-3000" must count as the year even
// without "--"; culture=7 lands at CityTag - 148 = 1852 although --json stands between the
// operands.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"NegativeYearAfterDoubleDash", {"set-year", "FILE", "--", "-3000"}, {{826, 0x48}, {827, 0xF4}}},
        CommandLineCase{"NegativeYearAlone", {"set-year", "FILE", "-3000"}, {{826, 0x48}, {827, 0xF4}}},
        CommandLineCase{"OptionWithEquals", {"set-advances", "FILE", "--slot=1", "--add=3"}, {{AdvWord(3), 0b0110}}},
        CommandLineCase{
            "OptionsBeforeTheOperands", {"set-advances", "--slot", "1", "--add", "5", "FILE"}, {{AdvWord(5), 0x02}}},
        CommandLineCase{
            "FlagBetweenOperands", {"set-city", "FILE", "--json", "0", "culture=7"}, longAt(CityTag - 148, 7)}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
TEST_F(QuorvaneSaveTest, AFileThatLooksLikeAnOptionIsEditedAfterDoubleDash)
{
    // A savegame whose name begins with a dash, in the scratch folder.
    const std::filesystem::path dashed = write(game(), "-x.sav");
    RunOptions inFolder;
    const std::string folder = Utf8(dir_.path());
    // The child moves into that folder so "-x.sav" names the file relative to it, and exits 100 if
    // it cannot.
    inFolder.inChild = [folder] {
        if (chdir(folder.c_str()) != 0)
            _exit(100);
    };
    // After "--", "-x.sav" is an operand, not an option.
    const ProgramRun run = runTool({"set-turn", "--", "-x.sav", "200"}, inFolder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(dashed), turned200(original_));
}
#endif

TEST(QuorvaneSaveUsage, HelpAndVersion)
{
    // Help in three forms, each listing every command, the common options, the exit statuses and
    // examples.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-h"}, {"help"}}) {
        const ProgramRun help = runTool(args);
        EXPECT_EQ(help.exitCode, 0) << args[0];
        for (const char* word : {"info", "cities", "advances", "set-turn", "set-year", "set-advances", "set-city",
                                 "--dry-run", "--json", "Exit status", "Examples:"})
            EXPECT_TRUE(contains(help.out, word)) << args[0] << ": " << word;
    }
    const ProgramRun version = runTool({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // rfind(..., 0) == 0 checks that the output starts with the tool's name.
    EXPECT_EQ(version.out.rfind("quorvane-save ", 0), 0u) << version.out;
}

TEST(QuorvaneSaveUsage, EveryCommandHasItsOwnHelpWithExamples)
{
    // Three forms per command; the third has a file operand before -h, so a help request wins over
    // the operands.
    for (const std::string command :
         {"info", "cities", "advances", "set-turn", "set-year", "set-advances", "set-city"}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{command, "--help"}, std::vector<std::string>{"help", command},
              std::vector<std::string>{command, "game.sav", "-h"}}) {
            const ProgramRun help = runTool(args);
            EXPECT_EQ(help.exitCode, 0) << args[0] << " " << args[1];
            std::string text = help.out;
            std::erase(text, '\r');  // Windows writes text with CR LF
            // Each command's help starts with its own usage line.
            EXPECT_EQ(text.rfind("Usage: quorvane-save " + command + " FILE", 0), 0u) << text;
            EXPECT_TRUE(contains(text, "Examples:\n  quorvane-save " + command + " ")) << text;
            EXPECT_TRUE(help.err.empty()) << help.err;
        }
    }
}

TEST(QuorvaneSaveUsage, ATypoSuggestsTheNearestName)
{
    // A close misspelling names the nearest command or option; "frobnicate" is near none, so only
    // the pointer to --help is given.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"infoo", "game.sav"}, "unknown command 'infoo' (did you mean 'info'?)"},
        {{"set-turm", "game.sav", "5"}, "(did you mean 'set-turn'?)"},
        {{"info", "game.sav", "--jsno"}, "info takes no option --jsno (did you mean '--json'?)"},
        {{"set-advances", "game.sav", "--slto=1", "--all"}, "takes no option --slto (did you mean '--slot'?)"},
        {{"frobnicate", "game.sav"}, "unknown command 'frobnicate' (see quorvane-save --help)"},
    };
    for (const auto& [args, message] : cases) {
        const ProgramRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_TRUE(contains(run.err, message)) << run.err;
    }
}

// Every JSON document names its format; an edit's lists the fields it changed, old and new.
TEST_F(QuorvaneSaveTest, EditsWithJsonListWhatChanged)
{
    // culture changes, income already holds -112 and is left out, owner changes; the changes come
    // in the order named, the marker last.
    const ProgramRun dry =
        runTool({"set-city", file_, "0", "culture=500", "income=-112", "owner=2", "--dry-run", "--json"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(ReadFileBytes(filePath_), original_);
    // The offsets: 1852 = CityTag - 148 and 1640 = CityTag - 360; the marker is at 777.
    const Json expectedChanges = Json::parse(R"([
        {"field": "culture", "city": 0, "offset": 1852, "old": 101, "new": 500},
        {"field": "owner", "city": 0, "offset": 1640, "old": 1, "new": 2},
        {"field": "edited", "offset": 777, "old": false, "new": true}])");
    const Json plan = parsedJson(dry);
    EXPECT_EQ(plan.at("format").get<int>(), 1);
    EXPECT_EQ(plan.at("command").get<std::string>(), "set-city");
    EXPECT_FALSE(plan.at("written").get<bool>());
    EXPECT_EQ(plan.at("changes"), expectedChanges);

    // --json between the operands, with the same changes as the dry run, now written.
    const ProgramRun edit = runTool({"set-city", file_, "0", "--json", "culture=500", "income=-112", "owner=2"});
    ASSERT_EQ(edit.exitCode, 0) << edit.err;
    const Json done = parsedJson(edit);
    EXPECT_TRUE(done.at("written").get<bool>());
    EXPECT_EQ(done.at("changes"), expectedChanges);

    // Now marked: the turn and its year are all that a second edit changes.
    const Json turned = parsedJson(runTool({"set-turn", file_, "200", "--json"}));
    // The turn's change comes with its year, 850, at 826.
    EXPECT_EQ(turned.at("changes"), Json::parse(R"([
        {"field": "turn", "offset": 822, "old": 12, "new": 200},
        {"field": "year", "offset": 826, "old": -3400, "new": 850}])"));

    // Advance 3 is already known in slot 1 (0b0110), so only Bronze Working, advance 1 at
    // AdvWord(1) = 1066, changes.
    const Json taught =
        parsedJson(runTool({"set-advances", file_, "--slot", "1", "--add", "bronze working,3", "--json"}));
    EXPECT_EQ(taught.at("changes"), Json::parse(R"([
        {"field": "known", "slot": 1, "advance": 1, "caption": "Bronze Working", "offset": 1066, "old": false, "new": true}])"));

    // Every report names format 1 as well.
    for (const std::vector<std::string>& report : {std::vector<std::string>{"info", file_, "--json"},
                                                   {"cities", file_, "--json"},
                                                   {"advances", file_, "--slot", "0", "--json"}})
        EXPECT_EQ(parsedJson(runTool(report)).at("format").get<int>(), 1) << report[0];
}

TEST_F(QuorvaneSaveTest, FailuresWithJsonAreJsonOnStderrWithTheSameStatus)
{
    // With --json an error goes to stderr as JSON holding the exit status and the message, and
    // stdout stays empty; --json may come before the file or with a misspelled option beside it.
    const std::vector<std::tuple<std::vector<std::string>, int, std::string>> cases{
        {{"set-turn", file_, "540", "--json"}, 1, "TURN 540 is outside 0 to 539"},
        {{"info", "--json", Utf8(dir_.filePath("missing.sav"))}, 2, "missing.sav: " + systemText().noSuchFile},
        {{"info", file_, "--json", "--jsno"}, 1, "did you mean '--json'?"},
        {{"sett-turn", file_, "5", "--json"}, 1, "unknown command 'sett-turn'"},
    };
    for (const auto& [args, status, message] : cases) {
        const ProgramRun run = runTool(args);
        EXPECT_EQ(run.exitCode, status) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        // Stderr is parsed whole, so it must hold one JSON document and nothing else.
        const Json error = parsedJson(run.err);
        EXPECT_EQ(error.at("format").get<int>(), 1);
        EXPECT_EQ(error.at("error").at("exit_status").get<int>(), status);
        EXPECT_TRUE(contains(error.at("error").at("message").get<std::string>(), message)) << run.err;
    }
    EXPECT_EQ(ReadFileBytes(filePath_), original_);
}

// A field the edit names that lies past the end of the file would be lost by the save, which
// writes only the file's bytes: refused before anything is written, also with --force (these
// files, cut short before the player records, would be refused as no savegame without it).
TEST_F(QuorvaneSaveTest, AnEditOfAFileTooShortForItsFieldIsRefused)
{
    // Cut copies of the fixture: 0 bytes lack the turn at 822; 827 bytes end before the second
    // byte of the year at 826 and 827.
    const std::vector<std::tuple<const char*, size_t, std::vector<std::string>, std::string>> cases{
        {"empty.sav", 0, {"set-turn", "FILE", "5", "--force"}, "has 0 bytes, too few for the turn at offset 822"},
        {"empty-dry.sav", 0, {"set-turn", "FILE", "5", "--dry-run", "--force"}, "too few for the turn"},
        {"short.sav", 827, {"set-year", "FILE", "5", "--force"}, "has 827 bytes, too few for the year at offset 826"},
    };
    for (const auto& [name, size, words, message] : cases) {
        // The first `size` bytes of the fixture.
        const std::vector<uint8_t> bytes(original_.begin(), original_.begin() + static_cast<std::ptrdiff_t>(size));
        const std::filesystem::path path = dir_.filePath(name);
        WriteFileBytes(path, bytes);
        std::vector<std::string> args = words;
        std::replace(args.begin(), args.end(), std::string("FILE"), Utf8(path));
        const ProgramRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_TRUE(contains(run.err, message)) << run.err;
        // Each cut file stays as it was, dry run or not.
        EXPECT_EQ(ReadFileBytes(path), bytes) << name;
    }
}

// A name in a savegame is anybody's bytes: in the text output it must not reach the terminal raw.
TEST_F(QuorvaneSaveTest, ControlCharactersInNamesAreEscapedInText)
{
    SaveBuilder hostile = game();
    CityFixture city;
    // The name holds ESC, BEL, a newline that would forge a second city line, a 0x9B byte and a
    // literal backslash-u; the literal is split in two so that "2J" is not taken as more hex
    // digits of the \x9b escape.
    city.name = "Evil\x1b]0;owned\x07\ncity 9 at offset 1, owner 0: Forged\x9b"
                "2J\\u0041";
    hostile.city(SecondCityTag, city);
    const std::string path = Utf8(write(hostile, "hostile.sav"));

    const ProgramRun text = runTool({"cities", path});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_TRUE(
        contains(text.out, ": Evil\\u001b]0;owned\\u0007\\u000acity 9 at offset 1, owner 0: Forged\\u009b2J\\\\u0041"))
        << text.out;
    for (const char raw : {'\x1b', '\x07'})
        EXPECT_EQ(text.out.find(raw), std::string::npos);
    // 0x9B must not come through as its UTF-8 form C2 9B either.
    EXPECT_EQ(text.out.find("\xc2\x9b"), std::string::npos) << "C1 control in UTF-8";
    // A raw newline from the name would raise the line count past 4.
    EXPECT_EQ(countOf(text.out, "\n"), 4u) << "a forged line:\n" << text.out;

    const Json json = parsedJson(runTool({"cities", path, "--json"}));
    // JSON keeps the name as text, with 0x9B turned into U+009B in UTF-8.
    EXPECT_EQ(json.at("cities").at(1).at("name").get<std::string>(),
              "Evil\x1b]0;owned\x07\ncity 9 at offset 1, owner 0: Forged\u009b2J\\u0041");
}

#ifndef _WIN32
// The tool's stdout as the shell may hand it over.
struct OutputCase {
    const char* name;
    std::function<void()> inChild;  // sets up fd 1 between fork and exec
    std::vector<std::string> args;  // FILE stands for the fixture
    int exitCode;
    std::string message;  // part of stderr; empty: stderr is empty
    bool written;         // whether the savegame must have been edited
};

void stdoutTo(const char* device)
{
    // Opens the device for writing and puts it on fd 1.
    const int fd = open(device, O_WRONLY);
    dup2(fd, STDOUT_FILENO);
    close(fd);
}

void stdoutToAPipeWithoutReader()
{
    // A pipe whose read end is closed before the tool starts, so each write to stdout finds its
    // reader gone.
    int ends[2];
    // Exits 100 if no pipe can be made.
    if (pipe(ends) != 0)
        _exit(100);
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
}

class OutputTest : public QuorvaneSaveTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(OutputTest, AFailedOutputIsAnErrorAndAReaderGoneIsQuiet)
{
    const OutputCase& c = GetParam();
    RunOptions options;
    // The case's setup runs in the child between fork and exec.
    options.inChild = c.inChild;
    std::vector<std::string> args = c.args;
    std::replace(args.begin(), args.end(), std::string("FILE"), file_);
    const ProgramRun run = runTool(args, options);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // An empty message means stderr must stay empty.
    if (c.message.empty())
        EXPECT_TRUE(run.err.empty()) << run.err;
    else
        EXPECT_TRUE(contains(run.err, c.message)) << run.err;
    // Only cases marked written expect the turn-200 edit; the others expect the original.
    EXPECT_EQ(ReadFileBytes(filePath_), c.written ? turned200(original_) : original_);
    EXPECT_EQ(EntriesIn(dir_.path()), std::vector<std::string>{"game.sav"});
}

// /dev/full fails every write with "No space left on device", and after an edit the message adds
// that the savegame was written; a closed stderr and a reader gone end with exit 0 and nothing
// said.
INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputTest,
    ::testing::Values(
        OutputCase{"FullDisk",
                   [] { stdoutTo("/dev/full"); },
                   {"info", "FILE"},
                   2,
                   "cannot write the output: No space left on device",
                   false},
        OutputCase{"FullDiskHelp", [] { stdoutTo("/dev/full"); }, {"--help"}, 2, "No space left on device", false},
        OutputCase{"FullDiskAfterAnEdit",
                   [] { stdoutTo("/dev/full"); },
                   {"set-turn", "FILE", "200", "--json"},
                   2,
                   "No space left on device (the savegame was written)",
                   true},
        OutputCase{
            "ClosedStdout", [] { close(STDOUT_FILENO); }, {"cities", "FILE"}, 2, "standard output is closed", false},
        // Closed, fd 1 would be the next file opened: the savegame, which must not get the output.
        OutputCase{"ClosedStdoutBeforeAnEdit",
                   [] { close(STDOUT_FILENO); },
                   {"set-turn", "FILE", "200", "--json"},
                   2,
                   "standard output is closed",
                   false},
        OutputCase{"ClosedStderr", [] { close(STDERR_FILENO); }, {"set-turn", "FILE", "200"}, 0, "", true},
        OutputCase{"ReaderGone", stdoutToAPipeWithoutReader, {"advances", "FILE", "--slot", "1"}, 0, "", false},
        OutputCase{
            "ReaderGoneAfterAnEdit", stdoutToAPipeWithoutReader, {"set-turn", "FILE", "200", "--json"}, 0, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The tool as another user runs it. The build tree may lie where others cannot enter (root's home
// folder), so when the tests run as root the other user runs a copy in a folder of its own.
class ToolForOthers {
public:
    // What the child exits with when, as the other user, it cannot reach the tool or the savegame.
    static constexpr int Unreachable = 101;

    // Starts from the built tool; only a run as root makes the copy.
    ToolForOthers() : path_(builtTool())
    {
        // Not root: the other user is this same user, so the built tool serves as it is.
        if (geteuid() != 0)
            return;
        using std::filesystem::perms;
        const std::filesystem::path copy = dir_.filePath(path_.filename());
        std::filesystem::copy_file(path_, copy);
        // rwx for the owner, read and execute for group and others (0755).
        const perms runnable =
            perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec;
        std::filesystem::permissions(copy, runnable);
        // The copy's folder needs the same, or the other user could not reach the copy.
        std::filesystem::permissions(dir_.path(), runnable);
        path_ = copy;
    }

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    // In the child, once it is the other user: exits with Unreachable unless it may run the tool
    // and reach `file` as `mode` (access()) says.
    void ExitUnlessReachable(const std::filesystem::path& file, int mode) const
    {
        // access() checks with the real user, which is the other user once the child has switched.
        if (access(path_.c_str(), X_OK) != 0 || access(file.c_str(), mode) != 0)
            _exit(Unreachable);
    }

private:
    // The copy's folder, which exists as long as this object.
    ScratchDir dir_;
    std::filesystem::path path_;
};

// A report needs no write access: a read-only backup, or another user's file. The test runs the
// tool as a user who may only read the file (as nobody when the tests run as root); where nobody
// cannot reach the tool or the savegame, the test is skipped.
TEST_F(QuorvaneSaveTest, AReadOnlyFileIsReportedButNotEdited)
{
    using std::filesystem::perms;
    // r--r--r--: nobody may write the file, its owner included.
    std::filesystem::permissions(filePath_, perms::owner_read | perms::group_read | perms::others_read);
    // Others may list and enter the scratch folder.
    std::filesystem::permissions(dir_.path(), perms::others_read | perms::others_exec,
                                 std::filesystem::perm_options::add);
    const ToolForOthers tool;
    RunOptions reader;
    // Captures by reference; the child runs it before the tool starts, while `tool` and filePath_
    // are still alive.
    reader.inChild = [&] {
        constexpr uid_t Nobody = 65534;
        // As root, drops to nobody, the group first, since after setuid the process could no
        // longer change its group; not root, it stays this user, for whom the file is read-only.
        if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0))
            _exit(100);
        // Exits with Unreachable if the tool or the file is out of reach.
        tool.ExitUnlessReachable(filePath_, R_OK);
    };
    const auto runAsReader = [&](const std::vector<std::string>& args) {
        return RunProgram(tool.path(), args, reader);
    };
    // A first run only to learn whether nobody can reach both; the test skips rather than fail on
    // a folder closed to others.
    if (runAsReader({"--version"}).exitCode == ToolForOthers::Unreachable)
        GTEST_SKIP() << "the user nobody cannot run " << tool.path() << " or read " << filePath_
                     << ": a folder on the way is closed to other users";
    for (const char* report : {"info", "cities"}) {
        const ProgramRun run = runAsReader({report, file_, "--json"});
        EXPECT_EQ(run.exitCode, 0) << report << ": " << run.err;
    }
    const ProgramRun edit = runAsReader({"set-turn", file_, "7"});
    EXPECT_EQ(edit.exitCode, 2);
    // Exit 2, with the system's words for the denied write.
    EXPECT_TRUE(contains(edit.err, file_ + ": " + systemText().accessDenied)) << edit.err;
    EXPECT_EQ(ReadFileBytes(filePath_), original_);
    // Gives the owner write access back.
    std::filesystem::permissions(filePath_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}
#endif

// A shell loop over the wrong files: a file in which no player record is found is not edited
// unless --force says so, and the reports say what they found.
TEST_F(QuorvaneSaveTest, AFileWithoutAPlayerRecordIsNotEditedButReported)
{
    // 2000 bytes: a text header, then 'x' filler, in which no player record is found.
    std::vector<uint8_t> text(2000, 'x');
    const std::string notes = "# Notes\nThe editor writes over the file.\n";
    std::copy(notes.begin(), notes.end(), text.begin());
    const std::filesystem::path notesPath = dir_.filePath("notes.txt");
    WriteFileBytes(notesPath, text);
    const std::string path = Utf8(notesPath);

    // Each edit is refused, the dry run included.
    for (const std::vector<std::string>& edit : {std::vector<std::string>{"set-turn", path, "5"},
                                                 {"set-city", path, "0", "culture=1"},
                                                 {"set-advances", path, "--slot", "1", "--all", "--dry-run"}}) {
        const ProgramRun run = runTool(edit);
        EXPECT_EQ(run.exitCode, 1) << edit[0];
        EXPECT_TRUE(
            contains(run.err, path + " does not look like a savegame: no player record found; --force edits it anyway"))
            << run.err;
    }
    EXPECT_EQ(ReadFileBytes(notesPath), text);
    // Refused edits keep no version.
    EXPECT_TRUE(versionsKept().empty());

    const ProgramRun info = runTool({"info", path});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    // info still exits 0 and says what it found.
    EXPECT_TRUE(contains(info.out, "players: 0 (no player record found: this does not look like a savegame)"))
        << info.out;
    // looks_like_savegame is false here and true for the fixture.
    EXPECT_FALSE(parsedJson(runTool({"info", path, "--json"})).at("looks_like_savegame").get<bool>());
    EXPECT_TRUE(parsedJson(runTool({"info", file_, "--json"})).at("looks_like_savegame").get<bool>());
    const ProgramRun cities = runTool({"cities", path});
    EXPECT_EQ(cities.exitCode, 0);
    // cities warns on stderr and still exits 0.
    EXPECT_TRUE(contains(cities.err, "no player record found")) << cities.err;

    const ProgramRun forced = runTool({"set-turn", path, "5", "--force"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    // With --force the turn is written at 822.
    EXPECT_EQ(ReadFileBytes(notesPath)[822], 5);
}

#ifndef _WIN32
struct stat statOf(const std::filesystem::path& path)
{
    // A failed stat fails the test and returns a zeroed struct.
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st;
}
#endif

// An edit that changes no byte writes nothing: the file keeps its inode and time, and no version
// is kept of it.
TEST_F(QuorvaneSaveTest, AnEditThatChangesNothingWritesNothing)
{
    // The first edit changes culture and sets the marker, keeping one version.
    ASSERT_EQ(runTool({"set-city", file_, "0", "culture=500"}).exitCode, 0);
    const std::vector<uint8_t> edited = ReadFileBytes(filePath_);
    const auto time = std::filesystem::last_write_time(filePath_);
#ifndef _WIN32
    const struct stat before = statOf(filePath_);
#endif
    ASSERT_EQ(versionsKept().size(), 1u);

    // The same culture again, and turn 12, which the file already holds.
    for (const std::vector<std::string>& again :
         {std::vector<std::string>{"set-city", file_, "0", "culture=500", "--json"},
          {"set-turn", file_, "12", "--json"}}) {
        const ProgramRun run = runTool(again);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Json json = parsedJson(run);
        EXPECT_FALSE(json.at("written").get<bool>()) << again[0];
        EXPECT_EQ(json.at("changes"), Json::array());
        // Nothing written, so no "history" member either.
        EXPECT_FALSE(json.contains("history"));
    }
    const ProgramRun text = runTool({"set-city", file_, "0", "culture=500"});
    EXPECT_EQ(text.exitCode, 0);
    // The text form says so too.
    EXPECT_TRUE(contains(text.out, "nothing changed, so " + file_ + " was not written")) << text.out;

    EXPECT_EQ(ReadFileBytes(filePath_), edited);
    EXPECT_EQ(std::filesystem::last_write_time(filePath_), time);
#ifndef _WIN32
    const struct stat after = statOf(filePath_);
    // The same inode shows the file was not replaced by a new one, and the mtime is equal down to
    // the nanosecond.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
#endif
    // Still only the version kept by the first edit.
    EXPECT_EQ(versionsKept().size(), 1u);
}

// One field named twice in one command is refused, not "the last one wins".
TEST_F(QuorvaneSaveTest, AFieldNamedTwiceIsRefused)
{
    const std::filesystem::path edits = dir_.filePath("twice.json");
    // An edits list for apply that names turn twice.
    const std::string list = R"([{"field": "turn", "new": 5}, {"field": "turn", "new": 6}])";
    WriteFileBytes(edits, std::vector<uint8_t>(list.begin(), list.end()));
    // Advance 3 by number and "Alphabet" by caption are the same field; --slot given twice is
    // refused as well.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"set-city", file_, "0", "culture=1", "income=3", "culture=2"}, "city 0 culture is named twice"},
        {{"set-advances", file_, "--slot", "1", "--add", "3,Alphabet"},
         "slot 1 advance 3 (Alphabet) known is named twice"},
        {{"set-advances", file_, "--slot", "1", "--slot", "2", "--all"}, "--slot is given twice"},
        {{"apply", file_, Utf8(edits)}, "change 2: turn is named twice"},
    };
    for (const auto& [args, message] : cases) {
        const ProgramRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_TRUE(contains(run.err, message)) << run.err;
    }
    // No run wrote the file.
    EXPECT_EQ(ReadFileBytes(filePath_), original_);
}

// apply: several edits of every kind in one load and one save, all or nothing; the list an edit's
// --json prints is a list apply takes.
TEST_F(QuorvaneSaveTest, ApplyMakesEveryEditOrNone)
{
    // Writes the text as a file in the scratch folder and returns its UTF-8 path.
    const auto writeEdits = [this](const char* name, const std::string& text) {
        const std::filesystem::path path = dir_.filePath(name);
        WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
        return Utf8(path);
    };
    // Fields by caption and by number; the slot 0 change states its old value, which must match
    // the file; the income change names offset 2740 = SecondCityTag + 140, its real offset.
    const std::string all = writeEdits("all.json", R"([
        {"field": "turn", "new": 200},
        {"field": "known", "slot": 2, "caption": "bronze working", "new": true},
        {"field": "known", "slot": 0, "advance": 3, "old": false, "new": true},
        {"field": "owner", "city": 1, "new": 255},
        {"field": "income", "city": 1, "offset": 2740, "new": -2}])");

    ProgramRun dry = runTool({"apply", file_, all, "--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    std::erase(dry.out, '\r');  // Windows writes text with CR LF
    // The turn's change brings its year, and the lines follow the list's order.
    EXPECT_TRUE(
        contains(dry.out, "turn 12 -> 200\nyear -3400 -> 850\nslot 2 advance 1 (Bronze Working) known no -> yes\n"))
        << dry.out;
    EXPECT_EQ(ReadFileBytes(filePath_), original_);

    std::vector<uint8_t> expected = turned200(original_);
    // Bronze Working in slot 2: bit 2 set on a word that was 0.
    expected[static_cast<size_t>(AdvWord(1))] = 0b100;
    // Slot 0's bit 0 added to advance 3's 0b0110 gives 0b0111.
    expected[static_cast<size_t>(AdvWord(3))] = 0b0111;
    expected[SecondCityTag - 360] = 255;
    for (const auto& [offset, value] : longAt(SecondCityTag + 140, -2))
        expected[static_cast<size_t>(offset)] = value;
    const ProgramRun run = runTool({"apply", file_, all, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(filePath_), expected);
    // The whole list makes one save and so one version.
    EXPECT_EQ(versionsKept().size(), 1u) << "one save for all of them";

    // What an edit printed makes the same edit of a copy of the file it came from; on the edited
    // file its "old" values no longer match.
    const std::string printed = writeEdits("printed.json", run.out);
    // A fresh copy of game() matches the "old" values that the edit printed, so the printed list
    // applies to it.
    const std::filesystem::path copy = write(game(), "copy.sav");
    ASSERT_EQ(runTool({"apply", Utf8(copy), printed}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(copy), expected);
    const ProgramRun stale = runTool({"apply", file_, printed});
    EXPECT_EQ(stale.exitCode, 1);
    // On the edited file the printed old turn, 12, no longer holds, so the list is refused.
    EXPECT_TRUE(contains(stale.err, "turn is 200 in the file, not 12 as the edit expects")) << stale.err;

    // One bad change of several: nothing at all is written.
    const std::vector<std::pair<std::string, std::string>> refused{
        {R"([{"field": "turn", "new": 5}, {"field": "culture", "city": 9, "new": 1}])",
         "change 2: city 9 culture 9 is outside 0 to 1"},
        {R"([{"field": "turn", "new": 5}, {"field": "turn", "new": 540}])", "named twice"},
        {R"([{"field": "year", "new": 5}, {"field": "culture", "city": 0, "old": 7, "new": 1}])",
         "change 2: city 0 culture is 101 in the file, not 7 as the edit expects"},
        {R"([{"field": "turn", "new": 540}])", "change 1: turn 540 is outside 0 to 539"},
        {R"([{"field": "culture", "city": 0, "vaule": 1}])", "unknown member \"vaule\""},
        {R"([{"field": "known", "slot": 1, "advance": 3, "new": 1}])", "must be true or false"},
        {R"({"turn": 5})", "holds no list of changes"},
        {"[{\"field\": \"turn\", \"new\": 5", "is not JSON"},
    };
    // A fresh fixture for the lists below, each of which must be refused whole although its first
    // change alone would pass.
    SaveBuilder fresh = game();
    const std::filesystem::path freshPath = write(fresh, "fresh.sav");
    for (const auto& [text, message] : refused) {
        const ProgramRun bad = runTool({"apply", Utf8(freshPath), writeEdits("bad.json", text)});
        EXPECT_EQ(bad.exitCode, 1) << text;
        EXPECT_TRUE(contains(bad.err, message)) << text << "\n" << bad.err;
    }
    // None of the refused lists wrote anything.
    EXPECT_EQ(ReadFileBytes(freshPath), fresh.data());
    const ProgramRun missing = runTool({"apply", Utf8(freshPath), Utf8(dir_.filePath("none.json"))});
    // An edits file that cannot be opened is a file error, exit 2.
    EXPECT_EQ(missing.exitCode, 2) << missing.err;
}

// Reports take several files, each in its own block or in one JSON array, and go on past one
// that fails.
TEST_F(QuorvaneSaveTest, ReportsTakeSeveralFiles)
{
    SaveBuilder other = game();
    // The second file differs only in its turn.
    other.turn(99);
    const std::string second = Utf8(write(other, "second.sav"));
    const std::string missing = Utf8(dir_.filePath("missing.sav"));

    ProgramRun text = runTool({"info", file_, second});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    std::erase(text.out, '\r');
    // Each file's block starts with its file line, and a blank line separates the blocks.
    EXPECT_TRUE(contains(text.out, "file: " + file_ + "\nsize: 4096 bytes\n")) << text.out;
    EXPECT_TRUE(contains(text.out, "\n\nfile: " + second + "\nsize: 4096 bytes\n")) << text.out;
    EXPECT_EQ(countOf(text.out, "turn: "), 2u);

    const ProgramRun json = runTool({"info", file_, missing, second, "--json"});
    // One missing file makes the run exit 2, though the other files are still reported.
    EXPECT_EQ(json.exitCode, 2);
    const Json files = parsedJson(json).at("files");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files.at(0).at("turn").get<int>(), 12);
    // The missing file keeps its place in the array, with its error instead of a report.
    EXPECT_EQ(files.at(1).at("file").get<std::string>(), missing);
    EXPECT_EQ(files.at(1).at("error").at("exit_status").get<int>(), 2);
    EXPECT_EQ(files.at(2).at("turn").get<int>(), 99);

    const ProgramRun partly = runTool({"cities", missing, file_});
    EXPECT_EQ(partly.exitCode, 2);
    EXPECT_TRUE(contains(partly.err, "missing.sav: " + systemText().noSuchFile)) << partly.err;
    // cities still lists the readable file given after the missing one.
    EXPECT_TRUE(contains(partly.out, "Caf\u00e9")) << partly.out;
}

#ifndef _WIN32
TEST_F(QuorvaneSaveTest, ReportsReadStandardInputButEditsDoNot)
{
    RunOptions fromFile;
    const std::string path = file_;
    // The savegame becomes stdin, which "-" names; the child exits 100 if that fails.
    fromFile.inChild = [path] {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0)
            _exit(100);
    };
    const ProgramRun info = runTool({"info", "-", "--json"}, fromFile);
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(parsedJson(info).at("turn").get<int>(), 12);
    const ProgramRun cities = runTool({"cities", "-", "--owner", "2"}, fromFile);
    EXPECT_TRUE(contains(cities.out, "Thebes")) << cities.out;

    const ProgramRun edit = runTool({"set-turn", "-", "5"}, fromFile);
    // An edit refuses "-" with exit 1.
    EXPECT_EQ(edit.exitCode, 1);
    EXPECT_TRUE(contains(edit.err, "cannot be edited")) << edit.err;

    // An edits list on standard input.
    const std::filesystem::path edits = dir_.filePath("edits.json");
    // A list of one change, turn 200, that apply reads from stdin when given "-".
    const std::string list = R"([{"field": "turn", "new": 200}])";
    WriteFileBytes(edits, std::vector<uint8_t>(list.begin(), list.end()));
    RunOptions editsIn;
    const std::string editsPath = Utf8(edits);
    editsIn.inChild = [editsPath] {
        const int fd = open(editsPath.c_str(), O_RDONLY);
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0)
            _exit(100);
    };
    ASSERT_EQ(runTool({"apply", file_, "-"}, editsIn).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(filePath_), turned200(original_));
}

// A file name or an argument can hold any bytes: with --json every message is JSON all the same,
// with the usual exit status; in text they reach the terminal escaped.
TEST_F(QuorvaneSaveTest, AnyBytesInArgumentsGiveValidJsonAndEscapedText)
{
    // Invalid UTF-8 in a file name, a value, an option and a lone lead byte; each error must still
    // be valid JSON with its usual status.
    const std::vector<std::tuple<std::vector<std::string>, int>> cases{
        {{"info", "x\xff.sav", "--json"}, 2},
        {{"set-turn", file_, "1\xff", "--json"}, 1},
        {{"info", file_, "--js\xffon", "--json"}, 1},
        {{"cities", "\xc3", "--json"}, 2},
    };
    for (const auto& [args, status] : cases) {
        const ProgramRun run = runTool(args);
        EXPECT_EQ(run.exitCode, status) << run.err;
        EXPECT_EQ(parsedJson(run.err).at("error").at("exit_status").get<int>(), status) << run.err;
    }
    // A name holding ESC, BEL, CR LF and a forged line.
    const ProgramRun forged = runTool({"info", "a\x1b]2;PWNED\x07\r\nfake: ok.sav"});
    EXPECT_EQ(forged.exitCode, 2);
    EXPECT_TRUE(contains(forged.err, "a\\u001b]2;PWNED\\u0007\\u000d\\u000afake: ok.sav")) << forged.err;
    // The message stays one line.
    EXPECT_EQ(countOf(forged.err, "\n"), 1u) << forged.err;
    for (const char raw : {'\x1b', '\x07', '\r'})
        EXPECT_EQ(forged.err.find(raw), std::string::npos);
    const ProgramRun invalid = runTool({"set-turn", "x\xff\\.sav", "5"});
    // A byte that is not UTF-8 shows as \xff, and the name's backslash is doubled.
    EXPECT_TRUE(contains(invalid.err, "x\\xff\\\\.sav")) << invalid.err;
}
#endif

// Windows users type /? and paths that start with /: options are - and -- only, everywhere.
TEST_F(QuorvaneSaveTest, AWordStartingWithASlashIsAPath)
{
    // "/?" is refused as an unknown command, with the hint about option prefixes.
    const ProgramRun question = runTool({"/?"});
    EXPECT_EQ(question.exitCode, 1);
    EXPECT_TRUE(contains(question.err, "unknown command '/?' (options begin with - or --")) << question.err;
    const ProgramRun info = runTool({"info", "/?"});
    // As a file operand, "/?" is a path, which cannot be opened: exit 2.
    EXPECT_EQ(info.exitCode, 2) << info.err;
    EXPECT_TRUE(info.out.empty()) << info.out;
    EXPECT_TRUE(contains(info.err, "Cannot open /?")) << info.err;
}

// Every help, the tool's and each command's, fits a terminal of 80 columns.
TEST(QuorvaneSaveUsage, HelpFitsEightyColumns)
{
    // The tool's help, then every command's, including apply, history and restore.
    std::vector<std::vector<std::string>> helps{{"--help"}};
    for (const char* command : {"info", "cities", "advances", "set-turn", "set-year", "set-advances", "set-city",
                                "apply", "history", "restore"})
        helps.push_back({command, "--help"});
    for (const std::vector<std::string>& args : helps) {
        const ProgramRun help = runTool(args);
        EXPECT_EQ(help.exitCode, 0) << args[0];
        std::string text = help.out;
        std::erase(text, '\r');
        size_t start = 0;
        for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
            const std::string line = text.substr(start, end - start);
            // Counts the bytes that do not start with the bits 10, that is one per code point: "é"
            // (C3 A9) counts once.
            const auto columns = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
            EXPECT_LE(columns, 80) << args[0] << ": " << line;
        }
    }
}

// Every edit keeps exactly the bytes it replaced; restore puts them back through the checked save
// and keeps what it replaces, so a restore can itself be undone.
TEST_F(QuorvaneSaveTest, EditsKeepWhatTheyReplacedAndRestorePutsItBack)
{
    // Two edits, each keeping the file as it was before it.
    ASSERT_EQ(runTool({"set-turn", file_, "200"}).exitCode, 0);
    const std::vector<uint8_t> turned = ReadFileBytes(filePath_);
    const ProgramRun city = runTool({"set-city", file_, "0", "culture=7", "--json"});
    ASSERT_EQ(city.exitCode, 0) << city.err;
    const std::vector<uint8_t> cultured = ReadFileBytes(filePath_);
    const std::vector<std::filesystem::path> versions = versionsKept();
    ASSERT_EQ(versions.size(), 2u);
    // versions[0] holds the original, versions[1] the file after set-turn.
    EXPECT_EQ(ReadFileBytes(versions[0]), original_);
    EXPECT_EQ(ReadFileBytes(versions[1]), turned);
    // The history member names the version this edit kept.
    EXPECT_EQ(parsedJson(city).at("history"), (Json{{"kept", true}, {"version", Utf8(versions[1].filename())}}));
    // A version's name carries the turn and year of the bytes it keeps.
    EXPECT_TRUE(contains(Utf8(versions[0].filename()), "_turn12_year-3400.sav")) << versions[0];
    // No version lands in the game's folder.
    EXPECT_EQ(EntriesIn(dir_.path()), std::vector<std::string>{"game.sav"}) << "a version in the game's folder";

    const Json listed = parsedJson(runTool({"history", file_, "--json"}));
    const Json& list = listed.at("versions");
    ASSERT_EQ(list.size(), 2u);
    // Number 1 is the newest (turn 200), number 2 the original (year -3400).
    EXPECT_EQ(list.at(0).at("number").get<int>(), 1);
    EXPECT_EQ(list.at(0).at("turn").get<int>(), 200);
    EXPECT_EQ(list.at(1).at("year").get<int>(), -3400);
    EXPECT_EQ(list.at(1).at("size").get<int>(), 4096);
    const ProgramRun text = runTool({"history", file_});
    EXPECT_TRUE(contains(text.out, "  2  ")) << text.out;
    EXPECT_TRUE(contains(text.out, "turn 12, 3400 B.C., 4096 bytes")) << text.out;

    // The newest version undoes the last edit; the one after it undoes that restore.
    ASSERT_EQ(runTool({"restore", file_}).exitCode, 0);
    // A restore without a version takes number 1, the file before the culture edit, and keeps the
    // cultured file as a new version, which the next restore takes.
    EXPECT_EQ(ReadFileBytes(filePath_), turned);
    ASSERT_EQ(runTool({"restore", file_}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(filePath_), cultured);
    // By number, and by name: the first version of all.
    const ProgramRun byNumber = runTool({"restore", file_, "4", "--json"});
    // After the two restores four versions exist, and number 4, the oldest, is the original.
    ASSERT_EQ(byNumber.exitCode, 0) << byNumber.err;
    EXPECT_EQ(ReadFileBytes(filePath_), original_);
    EXPECT_EQ(parsedJson(byNumber).at("version").get<std::string>(), Utf8(versions[0].filename()));
    ASSERT_EQ(runTool({"restore", file_, Utf8(versions[1].filename())}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(filePath_), turned);
    // Two edits and four restores, each keeping one version.
    EXPECT_EQ(versionsKept().size(), 6u);

    const ProgramRun absent = runTool({"restore", file_, "7"});
    EXPECT_EQ(absent.exitCode, 1);
    // Version numbers run from 1 to 6.
    EXPECT_TRUE(contains(absent.err, "VERSION 7 is outside 1 to 6")) << absent.err;
    // An unknown version name is refused with exit 1.
    EXPECT_EQ(runTool({"restore", file_, "nonesuch.sav"}).exitCode, 1);

    ASSERT_EQ(runTool({"set-turn", file_, "300", "--no-history"}).exitCode, 0);
    EXPECT_EQ(versionsKept().size(), 6u) << "--no-history kept a version";
}

TEST_F(QuorvaneSaveTest, TheNewestTwentyVersionsOfASavegameAreKept)
{
    // 22 edits keep 22 versions: the file at turn 12, then at turns 1 to 21.
    for (int turn = 1; turn <= 22; ++turn)
        ASSERT_EQ(runTool({"set-turn", file_, std::to_string(turn)}).exitCode, 0) << turn;
    const std::vector<std::filesystem::path> versions = versionsKept();
    // Trimmed to the newest 20, so the two oldest go: the first kept holds turn 2, the last turn
    // 21.
    ASSERT_EQ(versions.size(), 20u);
    EXPECT_TRUE(contains(Utf8(versions.front().filename()), "_turn2_")) << versions.front();
    EXPECT_TRUE(contains(Utf8(versions.back().filename()), "_turn21_")) << versions.back();
}

#ifndef _WIN32
// The user's data folder on a full disk: the save still lands, and the tool says the version was
// not kept. Needs a mount of its own (root, or a user namespace that allows one).
TEST_F(QuorvaneSaveTest, AFullHistoryDiskNeverStopsTheSave)
{
    RunOptions fullDisk;
    const std::string data = Utf8(data_.path());
    // In the child: its own mount namespace, / made private so the mount stays out of the parent's
    // view, then an 8 KiB tmpfs over the data folder; any step that fails exits 77.
    fullDisk.inChild = [data] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("tmpfs", data.c_str(), "tmpfs", 0, "size=8k") != 0)
            _exit(77);
        // Leaves the small disk too full for a version of 4096 bytes.
        const int fd = open((data + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::vector<char> filler(4096, 'x');
        // Writes 4096-byte blocks until the tmpfs takes no more.
        while (fd >= 0 && ::write(fd, filler.data(), filler.size()) > 0) {}
    };
    // Text first, then JSON; turn 200, then 300.
    for (const bool json : {false, true}) {
        std::vector<std::string> args{"set-turn", file_, json ? "300" : "200"};
        if (json)
            args.push_back("--json");
        const ProgramRun run = runTool(args, fullDisk);
        // 77 means the child could not set up the small disk.
        if (run.exitCode == 77)
            GTEST_SKIP() << "no mount of a small disk can be made here";
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The save succeeds with exit 0, and only stderr warns that no version was kept.
        EXPECT_TRUE(contains(run.err, "warning: the bytes this save replaced were not kept (")) << run.err;
        EXPECT_TRUE(contains(run.err, "the save itself went through")) << run.err;
        if (json) {
            const Json history = parsedJson(run).at("history");
            EXPECT_FALSE(history.at("kept").get<bool>());
            EXPECT_TRUE(contains(history.at("reason").get<std::string>(), "No space left on device")) << history;
        }
    }
    // The second save landed as well.
    EXPECT_EQ(parsedJson(runTool({"info", file_, "--json"})).at("turn").get<int>(), 300);
    EXPECT_EQ(EntriesIn(dir_.path()), std::vector<std::string>{"game.sav"});
}

// No home at all (HOME unset or relative, no account for the user): the save goes on, and says
// that nothing was kept.
TEST_F(QuorvaneSaveTest, NoDataFolderNeverStopsTheSave)
{
    // Only root can switch to a user ID without an account.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can run the tool as a user without an account";
    const ToolForOthers tool;
    RunOptions homeless;
    homeless.inChild = [&] {
        // No XDG_DATA_HOME and a relative HOME leave no data folder to use.
        unsetenv("XDG_DATA_HOME");
        setenv("HOME", "relative/home", 1);
        constexpr uid_t NoAccount = 54321;
        // Switches to the user ID with no account; exits 100 if that fails.
        if (geteuid() == 0 && setuid(NoAccount) != 0)
            _exit(100);
        // The other user must be able to read and write the savegame.
        tool.ExitUnlessReachable(filePath_, R_OK | W_OK);
    };
    // Opens the folder and the file to everyone, so the other user can write the save.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::all, std::filesystem::perm_options::add);
    std::filesystem::permissions(filePath_, std::filesystem::perms::all, std::filesystem::perm_options::add);
    const ProgramRun run = RunProgram(tool.path(), {"set-turn", file_, "200", "--json"}, homeless);
    if (run.exitCode == ToolForOthers::Unreachable)
        GTEST_SKIP() << "a user without an account cannot run " << tool.path() << " or write " << filePath_
                     << ": a folder on the way is closed to other users";
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // history reports that no version was kept.
    EXPECT_FALSE(parsedJson(run).at("history").at("kept").get<bool>());
    EXPECT_TRUE(contains(run.err, "no folder for the user's data is set")) << run.err;
    EXPECT_EQ(ReadFileBytes(filePath_), turned200(original_));
}
#endif

}  // namespace
