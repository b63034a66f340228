// SPDX-License-Identifier: MIT
// Runs the built quorvane-save on fixture savegames and checks its output, its exit status and
// every byte of the file afterwards.
#include "SaveBuilder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Offsets where the builder places the two city records; `cities` reports city 0's offset as
// `CityTag`. The edit cases show fields on both sides of the tag: owner 360 bytes before it,
// `commerce_total` 8 before, `food_store` 120 after and income 140 after.
constexpr int CityTag = 2000;
constexpr int SecondCityTag = 2600;
// Offset of the 4-byte word of advance i, with one bit per player slot. For example, `AdvWord(3)`
// is 1074 and `AdvWord(82)` is 1390. The info tests show the table base at 1062 for an advance
// count of 0 and at 1074 for 3.
constexpr int64_t AdvWord(int i) { return 1062 + 4 * i; }

struct ToolRun {
    // -1 when the tool timed out, crashed or was killed by a signal.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built tool with `args`. `inChild`, when given, runs in the child process before the
// tool starts. After 30 s without an end, the default `ToolRun` comes back: exit code -1 and no
// output.
ToolRun runTool(const QStringList& args, const std::function<void()>& inChild = {})
{
    QProcess tool;
    if (inChild)
        tool.setChildProcessModifier(inChild);
    tool.start(QStringLiteral(QUORVANE_SAVE_BINARY), args);
    if (!tool.waitForFinished(30000))
        return {};
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardOutput()), QString::fromUtf8(tool.readAllStandardError())};
}

// A parse failure is a non-fatal failure that prints the output. The test then goes on with the
// empty object that `object()` yields, so later lookups see default values.
QJsonObject parsedJson(const ToolRun& run)
{
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << run.out.toStdString();
    return json.object();
}

// Two players (Rome in slot 1 listed after the barbarians), two cities, turn 12 in 3400 B.C.,
// and advance words with the bits of several players set. Each figure has its own value, so a
// figure read from or written to the wrong field shows.
SaveBuilder game()
{
    SaveBuilder save(4096);
    // The second and third arguments of `player` show up as the slot and civilization in the info
    // report: slot 2 with civilization 7 is reported as "China".
    save.turn(12).year(-3400).player(3300, 0, 0).player(3400, 1, 1).player(3500, 2, 7);
    CityFixture first;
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
    // A pattern no figure uses, so an edit that writes into the wrong field changes bytes the edit
    // tests compare.
    first.untouched = 0x5A5A5A5A;
    first.happy = 110;
    first.research = 111;
    // Negative, so a figure read as unsigned shows.
    first.income = -112;
    save.city(CityTag, first);
    CityFixture second;
    second.name = "Thebes";
    second.owner = 2;
    save.city(SecondCityTag, second);
    // Bit s of an advance's word is slot s. 0b0110 gives advance 3 to slots 1 and 2, and 0b0001
    // gives 21 to slot 0. -1 sets all 32 bits, so every slot up to 31 knows 82.
    save.advance(3, 0b0110).advance(21, 0b0001).advance(82, -1);
    return save;
}

class QuorvaneSaveTest : public ::testing::Test {
protected:
    // Each test gets a fresh directory and file. `original_` comes from a second, identical build
    // and is the byte-exact reference for what the file must still hold after a refused or dry
    // run.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        original_ = game().data();
        file_ = game().writeTo(dir_.path(), QStringLiteral("game.sav"));
    }

    QString file_;
    std::vector<uint8_t> original_;
    QTemporaryDir dir_;
};

TEST_F(QuorvaneSaveTest, InfoReportsTheSavegameAsJson)
{
    const ToolRun run = runTool({"info", file_, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject info = parsedJson(run);
    EXPECT_EQ(info["size"].toInt(), 4096);
    EXPECT_FALSE(info["protected"].toBool());
    EXPECT_FALSE(info["edited"].toBool());
    EXPECT_EQ(info["turn"].toInt(), 12);
    EXPECT_EQ(info["year"].toInt(), -3400);
    EXPECT_EQ(info["year_text"].toString(), "3400 B.C.");
    EXPECT_EQ(info["advance_count"].toInt(), 0);
    EXPECT_EQ(info["adv_base"].toInt(), 1062);
    EXPECT_EQ(info["city_count"].toInt(), 2);
    const QJsonArray players = info["players"].toArray();
    ASSERT_EQ(players.size(), 3);
    const QJsonObject china = players[2].toObject();
    EXPECT_EQ(players[0].toObject()["name"].toString(), "Barbarian");
    EXPECT_EQ(players[1].toObject()["slot"].toInt(), 1);
    EXPECT_EQ(china["slot"].toInt(), 2);
    EXPECT_EQ(china["civ"].toInt(), 7);
    EXPECT_EQ(china["name"].toString(), "China");
}

// 0xC0 sets both 0x80, the bit the refusal test shows as protected, and 0x40, the bit every
// successful edit leaves at byte 777. An advance count of 3 moves the reported base from 1062 to
// 1074.
TEST_F(QuorvaneSaveTest, InfoShowsTheFlagsOfAProtectedFileAndTheTextReport)
{
    SaveBuilder protectedGame = game();
    protectedGame.flags(0xC0).advCount(3);
    const QString path = protectedGame.writeTo(dir_.path(), QStringLiteral("protected.sav"));
    const QJsonObject info = parsedJson(runTool({"info", path, "--json"}));
    EXPECT_TRUE(info["protected"].toBool());
    EXPECT_TRUE(info["edited"].toBool());
    EXPECT_EQ(info["advance_count"].toInt(), 3);
    EXPECT_EQ(info["adv_base"].toInt(), 1074);

    const ToolRun text = runTool({"info", file_});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.contains("year: -3400 (3400 B.C.)")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("slot 2, civilization 7: China")) << text.out.toStdString();
}

TEST_F(QuorvaneSaveTest, CitiesListEveryFigureByItsFieldName)
{
    const ToolRun run = runTool({"cities", file_, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray cities = parsedJson(run)["cities"].toArray();
    ASSERT_EQ(cities.size(), 2);
    const QJsonObject city = cities[0].toObject();
    EXPECT_EQ(city["index"].toInt(), 0);
    EXPECT_EQ(city["offset"].toInt(), CityTag);
    EXPECT_EQ(city["owner"].toInt(), 1);
    EXPECT_EQ(city["name"].toString(), QString::fromLatin1("Caf\xe9"));
    const std::map<QString, int> figures{
        {"culture", 101}, {"food_total", 102}, {"production_total", 103}, {"commerce_total", 104},
        {"food_use", 105}, {"production_waste", 106}, {"corruption", 107}, {"food_store", 108},
        {"production_eff", 109}, {"happiness", 110}, {"research", 111}, {"income", -112}};
    for (const auto& [field, value] : figures)
        EXPECT_EQ(city[field].toInt(), value) << field.toStdString();
    // Four fields (index, offset, owner, name) plus the twelve figures. This shows the report adds
    // no field the map does not cover.
    EXPECT_EQ(city.size(), 4 + static_cast<qsizetype>(figures.size()));

    const QJsonArray secondOwner = parsedJson(runTool({"cities", file_, "--owner", "2", "--json"}))["cities"].toArray();
    ASSERT_EQ(secondOwner.size(), 1);
    EXPECT_EQ(secondOwner[0].toObject()["name"].toString(), "Thebes");
    // Filtering by owner keeps the city's index from the full table rather than renumbering it.
    EXPECT_EQ(secondOwner[0].toObject()["index"].toInt(), 1);
}

TEST_F(QuorvaneSaveTest, AdvancesShowTheBitOfTheSlot)
{
    for (const auto& [slot, known] : std::vector<std::pair<QString, std::vector<int>>>{
             {"0", {21, 82}}, {"1", {3, 82}}, {"2", {3, 82}}, {"31", {82}}}) {
        const ToolRun run = runTool({"advances", file_, "--slot", slot, "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QJsonObject json = parsedJson(run);
        EXPECT_EQ(json["slot"].toInt(), slot.toInt());
        const QJsonArray advances = json["advances"].toArray();
        ASSERT_EQ(advances.size(), 82);
        EXPECT_EQ(advances[2].toObject()["caption"].toString(), "Alphabet");
        std::vector<int> got;
        for (const QJsonValue& a : advances)
            if (a.toObject()["known"].toBool())
                got.push_back(a.toObject()["number"].toInt());
        EXPECT_EQ(got, known) << "slot " << slot.toStdString();
    }
}

// An edit and the bytes it must leave different from the loaded file (the marker bit included).
struct EditCase {
    const char* name;
    QStringList args;  // after the command and the file
    std::map<int64_t, uint8_t> changed;
};

// Adds the four little-endian bytes of `value` at `offset` to `more` and returns it, so nested
// calls build one map. For example, -2 adds FE FF FF FF.
std::map<int64_t, uint8_t> longAt(int64_t offset, int32_t value, std::map<int64_t, uint8_t> more = {})
{
    const auto bits = static_cast<uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        more[offset + k] = static_cast<uint8_t>(bits >> (8 * k));
    return more;
}

// Byte 777 = 0x40 is what every successful edit must leave, even one that changes no figure.
std::map<int64_t, uint8_t> marked(std::map<int64_t, uint8_t> bytes)
{
    bytes[777] = 0x40;
    return bytes;
}

class EditTest : public QuorvaneSaveTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditTest, ChangesOnlyWhatItNamesAndTheMarkerBit)
{
    const EditCase& c = GetParam();
    // The expected file is the original with only the case's bytes and the marker replaced; every
    // other byte must match exactly.
    std::vector<uint8_t> expected = original_;
    for (const auto& [offset, value] : marked(c.changed))
        expected[static_cast<size_t>(offset)] = value;

    QStringList args = c.args;
    // The file goes right after the command word, where the tool expects it.
    args.insert(1, file_);
    // The dry run must exit 0 and leave the file as it was. It must print one "offset N: old ->
    // new" line in two-digit hex for each byte that would really change. Bytes a case names that
    // already hold their value are neither printed nor counted, so the line count must equal
    // `listed`.
    const ToolRun dry = runTool(args + QStringList{"--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_EQ(ReadFileBytes(file_), original_) << "a dry run wrote the file";
    int listed = 0;
    for (const auto& [offset, value] : marked(c.changed)) {
        if (original_[static_cast<size_t>(offset)] == value)
            continue;
        ++listed;
        const QString line = QStringLiteral("offset %1: %2 -> %3")
                                 .arg(offset)
                                 .arg(original_[static_cast<size_t>(offset)], 2, 16, QChar('0'))
                                 .arg(value, 2, 16, QChar('0'));
        EXPECT_TRUE(dry.out.contains(line)) << line.toStdString() << " missing from\n" << dry.out.toStdString();
    }
    EXPECT_EQ(dry.out.count("offset "), listed) << dry.out.toStdString();

    const ToolRun run = runTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(ReadFileBytes(file_), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditTest,
    ::testing::Values(
        EditCase{"SameCultureWritesOnlyTheMarker", {"set-city", "0", "culture=101"}, {}},
        EditCase{"SetTurnWritesItsYear", {"set-turn", "200"}, {{822, 200}, {823, 0}, {826, 0x52}, {827, 0x03}}},
        EditCase{"SetYearNegative", {"set-year", "-1"}, {{826, 0xFF}, {827, 0xFF}}},
        EditCase{"CityOwnerAndFigures", {"set-city", "1", "owner=255", "income=-2", "food_store=7"},
                 longAt(SecondCityTag + 140, -2, longAt(SecondCityTag + 120, 7, {{SecondCityTag - 360, 255}}))},
        EditCase{"CityTotalsBeforeTheTag", {"set-city", "0", "commerce_total=2147483647"},
                 longAt(CityTag - 8, 2147483647)},
        EditCase{"AddByCaptionAndNumber", {"set-advances", "--slot", "1", "--add", "bronze working,21, The Wheel"},
                 {{AdvWord(1), 0x02}, {AdvWord(21), 0x03}, {AdvWord(5), 0x02}}},
        EditCase{"RemoveClearsOnlyThatBit", {"set-advances", "--slot", "2", "--remove", "3,Alphabet,82"},
                 longAt(AdvWord(82), ~0b100, {{AdvWord(3), 0b0010}})},
        EditCase{"AllLeavesTheFourAlone", {"set-advances", "--slot", "0", "--all"},
                 [] {
                     std::map<int64_t, uint8_t> bytes;
                     for (int i = 1; i <= 82; ++i)
                         if (i != 21 && i != 43 && i != 64 && i != 82)
                             bytes[AdvWord(i)] = i == 3 ? 0b0111 : 0x01;
                     return bytes;
                 }()},
        EditCase{"NoneClearsAll82", {"set-advances", "--slot", "31", "--none"}, {{AdvWord(82) + 3, 0x7F}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A command that must fail, and how.
struct RefusalCase {
    const char* name;
    QStringList args;  // "FILE" stands for the fixture's path
    int exitCode;
    const char* message;  // part of what stderr must say
};

class RefusalTest : public QuorvaneSaveTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, NamesWhatWasWrongAndWritesNothing)
{
    const RefusalCase& c = GetParam();
    SaveBuilder protectedGame = game();
    protectedGame.flags(0x80);
    const QString protectedPath = protectedGame.writeTo(dir_.path(), QStringLiteral("protected.sav"));
    const QString bigPath = dir_.path() + QStringLiteral("/big.sav");
    {
        QFile big(bigPath);
        // 10485761 bytes is one more than the 10485760-byte limit that the `TooLarge` case expects
        // in its message.
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(10485761));
    }

    QStringList args = c.args;
    // Placeholders are replaced as substrings, so each works wherever it appears in an argument.
    args.replaceInStrings(QStringLiteral("PROTECTED"), protectedPath);
    args.replaceInStrings(QStringLiteral("BIG"), bigPath);
    args.replaceInStrings(QStringLiteral("DIR"), dir_.path());
    args.replaceInStrings(QStringLiteral("MISSING"), dir_.path() + QStringLiteral("/missing.sav"));
    args.replaceInStrings(QStringLiteral("FILE"), file_);
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(ReadFileBytes(file_), original_);
    EXPECT_EQ(ReadFileBytes(protectedPath), protectedGame.data());
    EXPECT_FALSE(QFile::exists(dir_.path() + QStringLiteral("/missing.sav")));
    // game.sav, protected.sav and big.sav are the only files allowed, so a refused command may
    // neither create missing.sav nor leave a temporary file.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 3) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(
        RefusalCase{"Protected", {"set-turn", "PROTECTED", "5"}, 1, "is protected"},
        RefusalCase{"TooLarge", {"info", "BIG"}, 1, "more than the 10485760 bytes"},
        RefusalCase{"NotARegularFile", {"set-year", "DIR", "5"}, 1, "is not a regular file"},
        RefusalCase{"MissingFile", {"set-turn", "MISSING", "5"}, 2, "missing.sav: No such file"},
        RefusalCase{"TurnPastTheCalendar", {"set-turn", "FILE", "540"}, 1, "TURN 540 is outside 0 to 539"},
        RefusalCase{"NegativeTurn", {"set-turn", "FILE", "-1"}, 1, "TURN -1 is outside"},
        RefusalCase{"TurnNotANumber", {"set-turn", "FILE", "12a"}, 1, "TURN must be a whole number"},
        RefusalCase{"YearPast16Bits", {"set-year", "FILE", "32768"}, 1, "YEAR 32768 is outside"},
        RefusalCase{"UnknownField", {"set-city", "FILE", "0", "culture=1", "glory=2"}, 1, "unknown city field 'glory'"},
        RefusalCase{"FigurePast32Bits", {"set-city", "FILE", "0", "income=2147483648"}, 1, "income 2147483648 is outside"},
        RefusalCase{"OwnerPastAByte", {"set-city", "FILE", "0", "owner=256"}, 1, "owner 256 is outside 0 to 255"},
        RefusalCase{"NoAssignment", {"set-city", "FILE", "0", "culture"}, 1, "expected FIELD=VALUE"},
        RefusalCase{"CityOutsideTheTable", {"set-city", "FILE", "2", "culture=1"}, 1, "city INDEX 2 is outside 0 to 1"},
        RefusalCase{"Slot32", {"set-advances", "FILE", "--slot", "32", "--all"}, 1, "SLOT 32 is outside 0 to 31"},
        RefusalCase{"Slot32Report", {"advances", "FILE", "--slot", "32"}, 1, "SLOT 32 is outside"},
        RefusalCase{"UnknownCaption", {"set-advances", "FILE", "--slot", "1", "--add", "3,Sorcery"}, 1, "unknown advance 'Sorcery'"},
        RefusalCase{"AdvanceNumberPast82", {"set-advances", "FILE", "--slot", "1", "--remove", "83"}, 1, "advance number 83"},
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
    // A count of 1000 puts the advance table past the end of the 4096-byte file. Both reading and
    // editing must refuse it without touching the file.
    wild.advCount(1000);
    const QString path = wild.writeTo(dir_.path(), QStringLiteral("wild.sav"));
    for (const QStringList& args : {QStringList{"advances", path, "--slot", "1"},
                                    QStringList{"set-advances", path, "--slot", "1", "--none"}}) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("advance table of this savegame lies outside the file")) << run.err.toStdString();
    }
    EXPECT_EQ(ReadFileBytes(path), wild.data());
}

TEST_F(QuorvaneSaveTest, AnEditKeepsTheEditsOfEarlierOnesAndTheReportsSeeThem)
{
    ASSERT_EQ(runTool({"set-city", file_, "0", "owner=2"}).exitCode, 0);
    // 539 is the last turn accepted (540 is refused), and the report must show it as "2049 A.D.".
    // The owner change from the first edit must survive the second, so both cities now belong to
    // 2.
    ASSERT_EQ(runTool({"set-turn", file_, "539"}).exitCode, 0);
    const QJsonObject info = parsedJson(runTool({"info", file_, "--json"}));
    EXPECT_TRUE(info["edited"].toBool());
    EXPECT_EQ(info["turn"].toInt(), 539);
    EXPECT_EQ(info["year_text"].toString(), "2049 A.D.");
    const QJsonArray owned = parsedJson(runTool({"cities", file_, "--owner", "2", "--json"}))["cities"].toArray();
    EXPECT_EQ(owned.size(), 2);
}

TEST_F(QuorvaneSaveTest, AWriteThatFailsIsAFileErrorAndKeepsTheSavegame)
{
    // Files of the tool may not grow past 100 bytes: the save's write fails as on a full disk.
    const ToolRun run = runTool({"set-turn", file_, "7"}, [] {
        // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of killing
        // the tool. The 100-byte limit is smaller than the 4096-byte save, so writing it must
        // fail.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    // The failed write must be a file error (exit code 2), leave the savegame unchanged and leave
    // no temporary file beside it.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("Cannot write " + file_)) << run.err.toStdString();
    EXPECT_EQ(ReadFileBytes(file_), original_);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"game.sav"});
}

TEST(QuorvaneSaveUsage, HelpAndVersion)
{
    const ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Help must name every command and the `--dry-run` option.
    for (const char* word : {"info", "cities", "advances", "set-turn", "set-year", "set-advances", "set-city", "--dry-run"})
        EXPECT_TRUE(help.out.contains(word)) << word;
    const ToolRun version = runTool({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("quorvane-save ")) << version.out.toStdString();
}

} // namespace
