// SPDX-License-Identifier: MIT
// The Cities page's handlers on fake controls: which cities each owner filter lists, what the
// panel shows, what "Update City Info" writes (and what it must leave alone), "Sum Total", and
// city records whose fields do not lie inside the file.
#include "HandlersTest.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// The twelve figures: the edit that shows each, where its field lies from the tag, and its value
// in a CityFixture. The offsets are the savegame's own; they are written out here on purpose.
struct Figure {
    const char* edit;
    int offset;
    int32_t CityFixture::*value;
};
const Figure Figures[] = {
    {"seCulture", -148, &CityFixture::culture},          {"seFoodTotal", -16, &CityFixture::foodTotal},
    {"seProductTotal", -12, &CityFixture::productTotal}, {"seCommTotal", -8, &CityFixture::commTotal},
    {"seFoodUse", 108, &CityFixture::foodUse},           {"seProductWaste", 112, &CityFixture::productWaste},
    {"seCorrupt", 116, &CityFixture::corrupt},           {"seFoodStore", 120, &CityFixture::foodStore},
    {"seProductEff", 124, &CityFixture::productEff},     {"seCommHappy", 132, &CityFixture::happy},
    {"seCommResearch", 136, &CityFixture::research},     {"seCommIncome", 140, &CityFixture::income},
};
constexpr int OwnerOffset = -360;
constexpr int UntouchedOffset = 128;

constexpr int64_t PlayersAt = 1500;
constexpr int64_t FirstCityAt = 2400;
constexpr int64_t CitySpacing = 600;  // wider than a record (504 bytes), so records never overlap
constexpr int32_t UntouchedWord = 0x5A5A5A5A;

// A city with figures that differ from every other city's and from one another.
CityFixture cityFixture(int k, uint8_t owner, const std::string& name)
{
    CityFixture c;
    c.owner = owner;
    c.name = name;
    int32_t next = 1000 * (k + 1);
    for (const Figure& f : Figures)
        c.*f.value = ++next;
    c.untouched = UntouchedWord;
    return c;
}

// Rome (slot 1), Egypt (slot 2) and Greece (slot 3, no cities), and six cities in file order:
// index: 0 Alpha (1), 1 Beta (2), 2 Gamma (1), 3 Wild (0), 4 Alpha (1), 5 Delta (2).
struct Realm {
    SaveBuilder save{6400};
    std::vector<CityFixture> cities;

    Realm()
    {
        save.player(PlayersAt, 1, 1).player(PlayersAt + 16, 2, 2).player(PlayersAt + 32, 3, 3);
        const std::pair<uint8_t, const char*> owned[] = {{1, "Alpha"}, {2, "Beta"},  {1, "Gamma"},
                                                         {0, "Wild"},  {1, "Alpha"}, {2, "Delta"}};
        for (const auto& [owner, name] : owned) {
            const int k = int(cities.size());
            cities.push_back(cityFixture(k, owner, name));
            save.city(tagOf(k), cities.back());
        }
    }
    static int64_t tagOf(int k) { return FirstCityAt + CitySpacing * k; }
};

std::vector<std::string> figureTexts(const CityFixture& c)
{
    std::vector<std::string> texts;
    for (const Figure& f : Figures)
        texts.push_back(std::to_string(c.*f.value));
    return texts;
}

const std::vector<std::string> EmptyPanel(12, "0");
using Rows = std::vector<std::string>;

class CitiesPage : public HandlersTest {
protected:
    Rows rows() { return w().listBox("lbCities").Rows(); }
    int row() { return w().listBox("lbCities").ItemIndex(); }
    FakeComboBox& owner() { return w().comboBox("cbPlayer3"); }

    std::vector<std::string> panelTexts()
    {
        std::vector<std::string> texts;
        for (const Figure& f : Figures)
            texts.push_back(w().spinEdit(f.edit).Text());
        return texts;
    }

    // "Update City Info" where it must store what is shown: no byte changes.
    void expectUpdateChangesNothing()
    {
        const std::vector<uint8_t> bytes = image();
        w().click("btnSetCityInfo");
        EXPECT_EQ(FirstDifference(image(), bytes), -1);
    }
};

TEST_F(CitiesPage, FirstFillShowsTheFirstPlayersCities)
{
    Realm realm;
    ASSERT_TRUE(load(realm.save));

    EXPECT_EQ(rows(), (Rows{"Alpha", "Gamma", "Alpha"}));
    EXPECT_EQ(row(), 0);
    EXPECT_EQ(panelTexts(), figureTexts(realm.cities[0]));
    EXPECT_EQ(w().comboBox("cbPlayer2").Text(), "Rome");
    EXPECT_EQ(w().comboBox("cbPlayer2").ItemIndex(), -1);
    EXPECT_EQ(owner().ItemIndex(), 0);
    EXPECT_EQ(owner().Text(), "Rome");
}

TEST_F(CitiesPage, PickingAnOwnerListsItsCities)
{
    // shownCity: -1, the panel is empty
    struct Case {
        const char* name;
        int item;
        Rows rows;
        int shownCity;
        const char* owner;
    };
    const Case cases[] = {
        {"Rome", 0, {"Alpha", "Gamma", "Alpha"}, 0, "Rome"},
        {"Egypt", 1, {"Beta", "Delta"}, 1, "Egypt"},
        {"Greece has no cities", 2, {}, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        Realm realm;
        ASSERT_TRUE(load(realm.save));

        w().pick("cbPlayer2", c.item);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(row(), c.shownCity < 0 ? -1 : 0);
        const CityFixture* shown = c.shownCity < 0 ? nullptr : &realm.cities[static_cast<size_t>(c.shownCity)];
        EXPECT_EQ(panelTexts(), shown ? figureTexts(*shown) : EmptyPanel);
        EXPECT_EQ(owner().Text(), c.owner);
        EXPECT_EQ(owner().ItemIndex(), shown ? shown->owner - 1 : -1);

        // Storing what is shown, or nothing when no row is selected, changes no byte.
        expectUpdateChangesNothing();
    }
}

TEST_F(CitiesPage, ClickingARowShowsItsCity)
{
    struct Case {
        const char* name;
        int row;
        size_t city;
    };
    const Case cases[] = {{"row 1", 1, 2}, {"row 2, same name as row 0", 2, 4}, {"row 0 again", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        Realm realm;
        ASSERT_TRUE(load(realm.save));

        w().clickRow("lbCities", c.row == 1 ? 2 : 1);  // away first, so that the click under test shows
        w().clickRow("lbCities", c.row);
        EXPECT_EQ(row(), c.row);
        EXPECT_EQ(panelTexts(), figureTexts(realm.cities[c.city]));
        EXPECT_EQ(owner().Text(), "Rome");
        expectUpdateChangesNothing();
    }
}

TEST_F(CitiesPage, EachEditWritesItsOwnField)
{
    for (const Figure& f : Figures) {
        SCOPED_TRACE(f.edit);
        fresh();
        Realm realm;
        ASSERT_TRUE(load(realm.save));
        w().clickRow("lbCities", 1);  // Gamma, city 2
        const std::vector<uint8_t> bytes = image();

        constexpr int32_t typed = -19088744;  // FE DC BA 98: every byte differs from the city's figures
        w().type(f.edit, std::to_string(typed));
        w().click("btnSetCityInfo");

        std::vector<uint8_t> expected = bytes;
        PutLong(expected, Realm::tagOf(2) + f.offset, typed);
        EXPECT_EQ(FirstDifference(image(), expected), -1);
    }
}

TEST_F(CitiesPage, UpdateWritesOnlyOwnerAndFigures)
{
    Realm realm;
    ASSERT_TRUE(load(realm.save));
    w().clickRow("lbCities", 1);  // Gamma, city 2
    const int64_t tag = Realm::tagOf(2);

    std::vector<uint8_t> expected = image();
    int32_t typed = -70000;
    for (const Figure& f : Figures) {
        w().type(f.edit, std::to_string(--typed));
        PutLong(expected, tag + f.offset, typed);
    }
    w().pick("cbPlayer3", 2);  // Greece, slot 3
    expected[size_t(tag + OwnerOffset)] = 3;
    w().click("btnSetCityInfo");

    EXPECT_EQ(FirstDifference(image(), expected), -1);
    EXPECT_EQ(document().Image.ByteToLong(int32_t(tag + UntouchedOffset)), UntouchedWord);
    // The list and the panel stay as they were.
    EXPECT_EQ(rows(), (Rows{"Alpha", "Gamma", "Alpha"}));
    EXPECT_EQ(row(), 1);
    EXPECT_EQ(w().spinEdit("seCommIncome").Text(), std::to_string(typed));
}

TEST_F(CitiesPage, CultureMinusOneIsStoredAndShownAgain)
{
    Realm realm;
    ASSERT_TRUE(load(realm.save));

    w().type("seCulture", "-1");
    w().click("btnSetCityInfo");
    const auto& bytes = document().Image.SaveBuf;
    const size_t culture = size_t(Realm::tagOf(0) - 148);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + culture, bytes.begin() + culture + 4),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));

    w().clickRow("lbCities", 1);
    EXPECT_EQ(w().spinEdit("seCulture").Text(), std::to_string(realm.cities[2].culture));
    w().clickRow("lbCities", 0);
    EXPECT_EQ(w().spinEdit("seCulture").Text(), "-1");
}

TEST_F(CitiesPage, TextThatIsNoNumberStoresZero)
{
    for (const std::string text : {"-", ""}) {
        SCOPED_TRACE(text.empty() ? "nothing" : "a lone minus");
        fresh();
        Realm realm;
        ASSERT_TRUE(load(realm.save));
        const int64_t tag = Realm::tagOf(0);
        std::vector<uint8_t> expected = image();

        for (const Figure& f : Figures) {
            w().type(f.edit, text);
            PutLong(expected, tag + f.offset, 0);
        }
        w().click("btnSetCityInfo");
        EXPECT_EQ(FirstDifference(image(), expected), -1);
        EXPECT_EQ(panelTexts(), std::vector<std::string>(12, text));  // the text stays as typed
    }
}

TEST_F(CitiesPage, SumTotalAddsInWrapping32Bits)
{
    constexpr int32_t max = std::numeric_limits<int32_t>::max();
    constexpr int32_t min = std::numeric_limits<int32_t>::min();
    // parts: use, store, waste, eff, corruption, happy, research, income; totals: food, production, commerce
    struct Case {
        const char* name;
        std::vector<int32_t> parts, totals;
    };
    const Case cases[] = {
        {"small sums, corruption added", {5, -2, 7, 0, 3, 1, 4, 2}, {3, 7, 10}},
        {"sums wrap around", {max, 1, min, -1, max, 1, max, 1}, {min, max, 0}},
    };
    const char* const inputs[] = {"seFoodUse", "seFoodStore", "seProductWaste", "seProductEff",
                                  "seCorrupt", "seCommHappy", "seCommResearch", "seCommIncome"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        Realm realm;
        ASSERT_TRUE(load(realm.save));
        const std::vector<uint8_t> bytes = image();

        for (size_t k = 0; k < std::size(inputs); ++k)
            w().type(inputs[k], std::to_string(c.parts[k]));
        w().click("btnSumTotal");

        EXPECT_EQ(w().spinEdit("seFoodTotal").Text(), std::to_string(c.totals[0]));
        EXPECT_EQ(w().spinEdit("seProductTotal").Text(), std::to_string(c.totals[1]));
        EXPECT_EQ(w().spinEdit("seCommTotal").Text(), std::to_string(c.totals[2]));
        EXPECT_EQ(w().spinEdit("seCulture").Text(), std::to_string(realm.cities[0].culture));
        EXPECT_EQ(FirstDifference(image(), bytes), -1);

        w().click("btnSetCityInfo");
        const SaveImage& stored = document().Image;
        const int32_t tag = int32_t(Realm::tagOf(0));
        EXPECT_EQ(stored.ByteToLong(tag - 16), c.totals[0]);
        EXPECT_EQ(stored.ByteToLong(tag - 12), c.totals[1]);
        EXPECT_EQ(stored.ByteToLong(tag - 8), c.totals[2]);
    }
}

TEST_F(CitiesPage, ChangedOwnerIsListedUnderTheNewOneOnlyAfterReload)
{
    Realm realm;
    ASSERT_TRUE(load(realm.save));

    w().pick("cbPlayer3", 1);  // Alpha (city 0) goes to Egypt
    w().click("btnSetCityInfo");
    EXPECT_EQ(document().Image.ByteAt(int32_t(Realm::tagOf(0) + OwnerOffset)), uint8_t{2});
    EXPECT_EQ(rows(), (Rows{"Alpha", "Gamma", "Alpha"}));

    w().clickRow("lbCities", 1);
    w().clickRow("lbCities", 0);
    EXPECT_EQ(owner().Text(), "Egypt");
    w().pick("cbPlayer2", 1);
    EXPECT_EQ(rows(), (Rows{"Beta", "Delta"}));

    w().click("btnSave");
    ASSERT_TRUE(loadFile(games() / "game.SAV"));
    EXPECT_EQ(rows(), (Rows{"Gamma", "Alpha"}));
    EXPECT_EQ(panelTexts(), figureTexts(realm.cities[2]));
    w().pick("cbPlayer2", 1);
    EXPECT_EQ(rows(), (Rows{"Alpha", "Beta", "Delta"}));
    EXPECT_EQ(panelTexts(), figureTexts(realm.cities[0]));
    EXPECT_EQ(owner().Text(), "Egypt");
}

TEST_F(CitiesPage, NoSelectedOwnerListsOwnerZero)
{
    Realm realm;
    ASSERT_TRUE(load(realm.save));

    // Editing the filter's text runs its change event with no item selected: owner 0.
    w().comboBox("cbPlayer2").Type(U"X");
    EXPECT_EQ(w().comboBox("cbPlayer2").ItemIndex(), -1);
    EXPECT_EQ(rows(), Rows{"Wild"});
    EXPECT_EQ(panelTexts(), figureTexts(realm.cities[3]));
    EXPECT_EQ(owner().ItemIndex(), -1);
    EXPECT_EQ(owner().Text(), "");

    // An owner box without a selection writes owner 0, which is what the byte holds.
    expectUpdateChangesNothing();
}

TEST_F(CitiesPage, OnlyBarbariansListOwnerZeroAtLoad)
{
    SaveBuilder save(4096);
    save.player(PlayersAt, 0, 0);
    save.city(FirstCityAt, cityFixture(0, 1, "Alpha"));
    const CityFixture wild = cityFixture(1, 0, "Wild");
    save.city(FirstCityAt + CitySpacing, wild);
    ASSERT_TRUE(load(save));

    EXPECT_EQ(w().comboBox("cbPlayer").Count(), 0);
    EXPECT_EQ(w().comboBox("cbPlayer2").Count(), 0);
    EXPECT_EQ(w().comboBox("cbPlayer2").Text(), "");
    EXPECT_EQ(rows(), Rows{"Wild"});
    EXPECT_EQ(panelTexts(), figureTexts(wild));
}

TEST_F(CitiesPage, SavegameWithoutCitiesEmptiesListAndPanel)
{
    Realm realm;
    ASSERT_TRUE(load(realm.save));
    EXPECT_EQ(rows().size(), 3u);

    SaveBuilder bare(4096);
    bare.player(PlayersAt, 1, 1).player(PlayersAt + 16, 2, 2);
    ASSERT_TRUE(load(bare, "bare.SAV"));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(panelTexts(), EmptyPanel);
    EXPECT_EQ(owner().ItemIndex(), -1);
    EXPECT_EQ(owner().Text(), "");
    expectUpdateChangesNothing();
}

TEST_F(CitiesPage, CityFieldsOutsideTheFileAreNotListed)
{
    // The file is 3000 bytes; the good city's tag is at 2000; a record ends 143 bytes after its tag.
    struct Case {
        const char* name;
        int tag;
        Rows rows;
    };
    const Case cases[] = {
        {"owner byte at offset 0", 360, {"Edge", "Good"}},
        {"owner byte before the file", 359, {"Good"}},
        {"record ends at the last byte", 2856, {"Good", "Edge"}},
        {"record one byte past the end", 2857, {"Good"}},
        {"tag at the very end", 2995, {"Good"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // A longer file first leaves its bytes behind the short one's end.
        SaveBuilder stale(8192, 0x11);
        stale.flags(0).player(PlayersAt, 1, 1);
        ASSERT_TRUE(load(stale, "stale.SAV"));

        SaveBuilder save(3000);
        save.player(PlayersAt, 1, 1).city(2000, cityFixture(0, 1, "Good"));
        // Only the tag, the name and the owner byte: the rest of such a record may not exist.
        save.bytes(c.tag, {'C', 'I', 'T', 'Y', 0x94});
        if (c.tag + 8 + 5 <= 3000)
            save.text(c.tag + 8, "Edge").byte(c.tag + 12, 0);
        if (c.tag + OwnerOffset >= 0)
            save.byte(c.tag + OwnerOffset, 1);
        ASSERT_TRUE(load(save));

        EXPECT_EQ(rows(), c.rows);
        // Not taken by the scan at all, so no owner filter lists it either.
        EXPECT_EQ(document().Tables.CityCount, int32_t(c.rows.size()));
        for (int r = 0; r < static_cast<int>(rows().size()); ++r) {
            w().clickRow("lbCities", r);
            expectUpdateChangesNothing();
        }
    }
}

}  // namespace
