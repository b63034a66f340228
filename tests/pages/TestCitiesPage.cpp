// SPDX-License-Identifier: MIT
// The Cities page driven through the real window: which cities each owner filter lists, what the
// panel shows, what "Update City Info" writes (and what it must leave alone), "Sum Total", and
// city records whose fields do not lie inside the file.
#include "EditorTestCase.h"
#include "ImageBytes.h"

#include "ComboBox.h"
#include "ListBox.h"
#include "MainWindow.h"
#include "SaveBuilder.h"
#include "SaveDocument.h"
#include "SpinEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// The twelve figures: the edit that shows each, where its field lies from the tag, and its value
// in a CityFixture. The offsets are the savegame's own; they are written out here on purpose.
struct Figure {
    const char* name;
    // Pointer to the WindowControls member holding the edit, so one table drives reading the
    // panel, typing and the expected writes.
    SpinEdit* WindowControls::*edit;
    // Byte distance from the record's tag to the 32-bit field; negative offsets lie before the
    // tag.
    int offset;
    // The CityFixture member the builder writes at that offset, from which the expected panel
    // texts come.
    int32_t CityFixture::*value;
};
// panelTexts and figureTexts both walk this array in order, so their lists compare entry by entry.
const Figure Figures[] = {
    {"culture", &WindowControls::seCulture, -148, &CityFixture::culture},
    {"food total", &WindowControls::seFoodTotal, -16, &CityFixture::foodTotal},
    {"production total", &WindowControls::seProductTotal, -12, &CityFixture::productTotal},
    {"commerce total", &WindowControls::seCommTotal, -8, &CityFixture::commTotal},
    {"food use", &WindowControls::seFoodUse, 108, &CityFixture::foodUse},
    {"production waste", &WindowControls::seProductWaste, 112, &CityFixture::productWaste},
    {"corruption", &WindowControls::seCorrupt, 116, &CityFixture::corrupt},
    {"food store", &WindowControls::seFoodStore, 120, &CityFixture::foodStore},
    {"production efficiency", &WindowControls::seProductEff, 124, &CityFixture::productEff},
    {"happiness", &WindowControls::seCommHappy, 132, &CityFixture::happy},
    {"research", &WindowControls::seCommResearch, 136, &CityFixture::research},
    {"income", &WindowControls::seCommIncome, 140, &CityFixture::income},
};
// The owner byte lies 360 bytes before the tag; a tag below 360 would put it before the file.
constexpr int OwnerOffset = -360;
// A word between production efficiency (124) and happiness (132) that is not on the panel; Update
// must leave it as written.
constexpr int UntouchedOffset = 128;

// Three 16-byte player records at 1500 to 1547 end well before the first city's owner byte at 2400
// - 360 = 2040.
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
    // Figures count up from 1000 * (k + 1) + 1, e.g. city 2 gets 3001 to 3012, so no two cities
    // share a value and no two figures of one city do.
    int32_t next = 1000 * (k + 1);
    for (const Figure& f : Figures)
        c.*f.value = ++next;
    c.untouched = UntouchedWord;
    return c;
}

// Rome (slot 1), Egypt (slot 2) and Greece (slot 3, no cities), and six cities in file order:
// index: 0 Alpha (1), 1 Beta (2), 2 Gamma (1), 3 Wild (0), 4 Alpha (1), 5 Delta (2).
struct Realm {
    // The last tag, 2400 + 5 * 600 = 5400, plus the 143 bytes a record runs past its tag, stays
    // inside 6400 bytes.
    SaveBuilder save{6400};
    std::vector<CityFixture> cities;

    Realm()
    {
        save.player(PlayersAt, 1, 1).player(PlayersAt + 16, 2, 2).player(PlayersAt + 32, 3, 3);
        const std::pair<uint8_t, const char*> owned[] = {
            {1, "Alpha"}, {2, "Beta"}, {1, "Gamma"}, {0, "Wild"}, {1, "Alpha"}, {2, "Delta"}};
        // Cities are written in this order, so file order is index order, and the lists are
        // expected to keep it.
        for (const auto& [owner, name] : owned) {
            const int k = int(cities.size());
            cities.push_back(cityFixture(k, owner, name));
            save.city(tagOf(k), cities.back());
        }
    }
    // tagOf(2), Gamma, is 3600.
    static int64_t tagOf(int k) { return FirstCityAt + CitySpacing * k; }
};

QStringList rowsOf(const ListBox* list)
{
    QStringList rows;
    for (int r = 0; r < list->count(); ++r)
        rows << list->item(r)->text();
    return rows;
}

QStringList panelTexts(const WindowControls& w)
{
    QStringList texts;
    for (const Figure& f : Figures)
        texts << (w.*f.edit)->text();
    return texts;
}

QStringList figureTexts(const CityFixture& c)
{
    QStringList texts;
    for (const Figure& f : Figures)
        texts << QString::number(c.*f.value);
    return texts;
}

// What the panel shows with no city: all twelve edits read 0.
const QStringList EmptyPanel(12, QStringLiteral("0"));

} // namespace

class TestCitiesPage : public EditorTestCase {
    Q_OBJECT

private slots:
    // Each test here expects no message; any box answered during it fails in cleanup.
    void cleanup()
    {
        QCOMPARE(e().modals().takeBoxTexts(), QStringList());
        EditorTestCase::cleanup();
    }

    void firstFillShowsTheFirstPlayersCities();
    void pickingAnOwnerListsItsCities_data();
    void pickingAnOwnerListsItsCities();
    void clickingARowShowsItsCity_data();
    void clickingARowShowsItsCity();
    void eachEditWritesItsOwnField_data();
    void eachEditWritesItsOwnField();
    void updateWritesOnlyOwnerAndFigures();
    void cultureMinusOneIsStoredAndShownAgain();
    void textThatIsNoNumberStoresZero_data();
    void textThatIsNoNumberStoresZero();
    void sumTotalAddsInWrapping32Bits_data();
    void sumTotalAddsInWrapping32Bits();
    void changedOwnerIsListedUnderTheNewOneOnlyAfterReload();
    void noSelectedOwnerListsOwnerZero();
    void onlyBarbariansListOwnerZeroAtLoad();
    void savegameWithoutCitiesEmptiesListAndPanel();
    void cityFieldsOutsideTheFileAreNotListed_data();
    void cityFieldsOutsideTheFileAreNotListed();
};

void TestCitiesPage::firstFillShowsTheFirstPlayersCities()
{
    const WindowControls& w = e().controls();
    Realm realm;
    QVERIFY(e().load(realm.save));

    // At load the filter lists owner 1's cities, the first player's, and selects the first row.
    QCOMPARE(rowsOf(w.lbCities), (QStringList{"Alpha", "Gamma", "Alpha"}));
    QCOMPARE(w.lbCities->ItemIndex(), 0);
    QCOMPARE(panelTexts(w), figureTexts(realm.cities[0]));
    QCOMPARE(w.cbPlayer2->currentText(), QStringLiteral("Rome"));
    // The filter box carries Rome as text without a selected item, while the owner box selects
    // item 0, owner 1.
    QCOMPARE(w.cbPlayer2->ItemIndex(), -1);
    QCOMPARE(w.cbPlayer3->ItemIndex(), 0);
    QCOMPARE(w.cbPlayer3->currentText(), QStringLiteral("Rome"));
}

void TestCitiesPage::pickingAnOwnerListsItsCities_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("rows");
    // shownCity is the realm.cities index of the first row's city: Egypt's first is Beta, index 1;
    // Greece lists nothing, so its panel and owner text are empty.
    QTest::addColumn<int>("shownCity");  // -1: the panel is empty
    QTest::addColumn<QString>("owner");

    QTest::newRow("Rome") << 0 << QStringList{"Alpha", "Gamma", "Alpha"} << 0 << "Rome";
    QTest::newRow("Egypt") << 1 << QStringList{"Beta", "Delta"} << 1 << "Egypt";
    QTest::newRow("Greece has no cities") << 2 << QStringList{} << -1 << "";
}

void TestCitiesPage::pickingAnOwnerListsItsCities()
{
    QFETCH(int, item);
    QFETCH(QStringList, rows);
    QFETCH(int, shownCity);
    QFETCH(QString, owner);
    const WindowControls& w = e().controls();
    Realm realm;
    QVERIFY(e().load(realm.save));

    e().pick(w.cbPlayer2, item);
    QCOMPARE(rowsOf(w.lbCities), rows);
    QCOMPARE(w.lbCities->ItemIndex(), shownCity < 0 ? -1 : 0);
    QCOMPARE(panelTexts(w), shownCity < 0 ? EmptyPanel : figureTexts(realm.cities[shownCity]));
    QCOMPARE(w.cbPlayer3->currentText(), owner);
    // The owner box lists slots 1, 2 and 3 in order, so owner n is item n - 1.
    QCOMPARE(w.cbPlayer3->ItemIndex(), shownCity < 0 ? -1 : realm.cities[shownCity].owner - 1);

    // Storing what is shown, or nothing when no row is selected, changes no byte.
    const std::vector<uint8_t> image = e().image();
    e().click(w.btnSetCityInfo);
    QCOMPARE(FirstDifference(e().image(), image), int64_t{-1});
}

void TestCitiesPage::clickingARowShowsItsCity_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("city");

    // city is the realm.cities index of the row under Rome's filter: row 2 is the second Alpha,
    // index 4, so rows with equal names still map to their own records.
    QTest::newRow("row 1") << 1 << 2;
    QTest::newRow("row 2, same name as row 0") << 2 << 4;
    QTest::newRow("row 0 again") << 0 << 0;
}

void TestCitiesPage::clickingARowShowsItsCity()
{
    QFETCH(int, row);
    QFETCH(int, city);
    const WindowControls& w = e().controls();
    Realm realm;
    QVERIFY(e().load(realm.save));

    e().clickRow(w.lbCities, row == 1 ? 2 : 1);  // away first, so that the click under test shows
    e().clickRow(w.lbCities, row);
    QCOMPARE(w.lbCities->ItemIndex(), row);
    QCOMPARE(panelTexts(w), figureTexts(realm.cities[city]));
    QCOMPARE(w.cbPlayer3->currentText(), QStringLiteral("Rome"));

    const std::vector<uint8_t> image = e().image();
    e().click(w.btnSetCityInfo);
    QCOMPARE(FirstDifference(e().image(), image), int64_t{-1});
}

void TestCitiesPage::eachEditWritesItsOwnField_data()
{
    QTest::addColumn<int>("figure");
    for (int k = 0; k < int(std::size(Figures)); ++k)
        QTest::newRow(Figures[k].name) << k;
}

void TestCitiesPage::eachEditWritesItsOwnField()
{
    QFETCH(int, figure);
    const Figure& f = Figures[figure];
    const WindowControls& w = e().controls();
    Realm realm;
    QVERIFY(e().load(realm.save));
    e().clickRow(w.lbCities, 1);  // Gamma, city 2
    const std::vector<uint8_t> image = e().image();

    constexpr int32_t typed = -19088744;  // FE DC BA 98: every byte differs from the city's figures
    // Only the chosen edit changes; Update writes all twelve, so every other field is rewritten
    // with the value it already had and must not change.
    e().type(w.*f.edit, QString::number(typed));
    e().click(w.btnSetCityInfo);

    std::vector<uint8_t> expected = image;
    // Gamma's tag is 3600; the typed word lands at 3600 + offset, e.g. 3452 for culture.
    PutLong(expected, Realm::tagOf(2) + f.offset, typed);
    QCOMPARE(FirstDifference(e().image(), expected), int64_t{-1});
}

void TestCitiesPage::updateWritesOnlyOwnerAndFigures()
{
    const WindowControls& w = e().controls();
    Realm realm;
    QVERIFY(e().load(realm.save));
    e().clickRow(w.lbCities, 1);  // Gamma, city 2
    const int64_t tag = Realm::tagOf(2);
    const std::vector<uint8_t> image = e().image();

    std::vector<uint8_t> expected = image;
    // Twelve distinct values, -70001 down to -70012, one per figure, each expected at its own
    // offset.
    int32_t typed = -70000;
    for (const Figure& f : Figures) {
        e().type(w.*f.edit, QString::number(--typed));
        PutLong(expected, tag + f.offset, typed);
    }
    // Item 2 of the owner box is slot 3, so the owner byte becomes 3.
    e().pick(w.cbPlayer3, 2);  // Greece, slot 3
    expected[size_t(tag + OwnerOffset)] = 3;
    e().click(w.btnSetCityInfo);

    QCOMPARE(FirstDifference(e().image(), expected), int64_t{-1});
    // The word at tag + 128 lies inside the record but off the panel; Update must not rewrite it.
    QCOMPARE(e().document().Image.ByteToLong(int32_t(tag + UntouchedOffset)), UntouchedWord);
    // The list and the panel stay as they were.
    QCOMPARE(rowsOf(w.lbCities), (QStringList{"Alpha", "Gamma", "Alpha"}));
    QCOMPARE(w.lbCities->ItemIndex(), 1);
    QCOMPARE(w.seCommIncome->text(), QString::number(typed));
}

void TestCitiesPage::cultureMinusOneIsStoredAndShownAgain()
{
    const WindowControls& w = e().controls();
    Realm realm;
    QVERIFY(e().load(realm.save));

    // Culture is typed on city 0, the row selected after load.
    e().type(w.seCulture, QStringLiteral("-1"));
    e().click(w.btnSetCityInfo);
    const auto& bytes = e().document().Image.SaveBuf;
    // Culture lies 148 bytes before the tag; -1 stored as a signed 32-bit word is four 0xFF bytes.
    const size_t culture = size_t(Realm::tagOf(0) - 148);
    QCOMPARE(std::vector<uint8_t>(bytes.begin() + culture, bytes.begin() + culture + 4),
             (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));

    // Moving to Gamma and back rereads the panel from the image, and the stored word must show
    // again as -1.
    e().clickRow(w.lbCities, 1);
    QCOMPARE(w.seCulture->text(), QString::number(realm.cities[2].culture));
    e().clickRow(w.lbCities, 0);
    QCOMPARE(w.seCulture->text(), QStringLiteral("-1"));
}

void TestCitiesPage::textThatIsNoNumberStoresZero_data()
{
    QTest::addColumn<QString>("text");
    // Texts that do not parse as a whole number: a lone sign and an empty edit.
    QTest::newRow("a lone minus") << "-";
    QTest::newRow("nothing") << "";
}

void TestCitiesPage::textThatIsNoNumberStoresZero()
{
    QFETCH(QString, text);
    const WindowControls& w = e().controls();
    Realm realm;
    QVERIFY(e().load(realm.save));
    const int64_t tag = Realm::tagOf(0);
    std::vector<uint8_t> expected = e().image();

    for (const Figure& f : Figures) {
        e().type(w.*f.edit, text);
        // Each of the twelve fields is expected to become 0.
        PutLong(expected, tag + f.offset, 0);
    }
    e().click(w.btnSetCityInfo);
    QCOMPARE(FirstDifference(e().image(), expected), int64_t{-1});
    QCOMPARE(panelTexts(w), QStringList(12, text));  // the text stays as typed
}

void TestCitiesPage::sumTotalAddsInWrapping32Bits_data()
{
    QTest::addColumn<QList<int32_t>>("parts");  // use, store, waste, eff, corruption, happy, research, income
    QTest::addColumn<QList<int32_t>>("totals");  // food, production, commerce

    constexpr int32_t max = std::numeric_limits<int32_t>::max();
    constexpr int32_t min = std::numeric_limits<int32_t>::min();
    // Food total is use + store, production is waste + efficiency, and commerce is corruption +
    // happiness + research + income: 5 - 2 = 3, 7 + 0 = 7, 3 + 1 + 4 + 2 = 10.
    QTest::newRow("small sums, corruption added") << QList<int32_t>{5, -2, 7, 0, 3, 1, 4, 2}
                                                  << QList<int32_t>{3, 7, 10};
    // In 32 bits max + 1 wraps to min, min - 1 wraps to max, and max + 1 + max + 1 is 2^32, which
    // wraps to 0.
    QTest::newRow("sums wrap around") << QList<int32_t>{max, 1, min, -1, max, 1, max, 1}
                                      << QList<int32_t>{min, max, 0};
}

void TestCitiesPage::sumTotalAddsInWrapping32Bits()
{
    QFETCH(QList<int32_t>, parts);
    QFETCH(QList<int32_t>, totals);
    const WindowControls& w = e().controls();
    Realm realm;
    QVERIFY(e().load(realm.save));
    const std::vector<uint8_t> image = e().image();

    SpinEdit* const inputs[] = {w.seFoodUse, w.seFoodStore, w.seProductWaste, w.seProductEff,
                                w.seCorrupt, w.seCommHappy, w.seCommResearch, w.seCommIncome};
    for (int k = 0; k < int(std::size(inputs)); ++k)
        e().type(inputs[k], QString::number(parts[k]));
    // Sum Total fills only the three total edits; culture keeps its shown value and the image does
    // not change until Update.
    e().click(w.btnSumTotal);

    QCOMPARE(w.seFoodTotal->text(), QString::number(totals[0]));
    QCOMPARE(w.seProductTotal->text(), QString::number(totals[1]));
    QCOMPARE(w.seCommTotal->text(), QString::number(totals[2]));
    QCOMPARE(w.seCulture->text(), QString::number(realm.cities[0].culture));
    QCOMPARE(FirstDifference(e().image(), image), int64_t{-1});

    // Update then stores the sums as shown, at tag - 16, tag - 12 and tag - 8.
    e().click(w.btnSetCityInfo);
    const SaveImage& stored = e().document().Image;
    const int32_t tag = int32_t(Realm::tagOf(0));
    QCOMPARE(stored.ByteToLong(tag - 16), totals[0]);
    QCOMPARE(stored.ByteToLong(tag - 12), totals[1]);
    QCOMPARE(stored.ByteToLong(tag - 8), totals[2]);
}

void TestCitiesPage::changedOwnerIsListedUnderTheNewOneOnlyAfterReload()
{
    const WindowControls& w = e().controls();
    Realm realm;
    QVERIFY(e().load(realm.save));

    e().pick(w.cbPlayer3, 1);  // Alpha (city 0) goes to Egypt
    e().click(w.btnSetCityInfo);
    // City 0's owner byte, at its tag - 360, now holds slot 2.
    QCOMPARE(e().document().Image.ByteAt(int32_t(Realm::tagOf(0) + OwnerOffset)), uint8_t{2});
    // Update does not rebuild the list, so Alpha stays under Rome.
    QCOMPARE(rowsOf(w.lbCities), (QStringList{"Alpha", "Gamma", "Alpha"}));

    // Clicking away and back rereads the panel, and with it the new owner.
    e().clickRow(w.lbCities, 1);
    e().clickRow(w.lbCities, 0);
    QCOMPARE(w.cbPlayer3->currentText(), QStringLiteral("Egypt"));
    // Egypt's filter still lists only Beta and Delta: owner lists are expected to change only
    // after the file is read again.
    e().pick(w.cbPlayer2, 1);
    QCOMPARE(rowsOf(w.lbCities), (QStringList{"Beta", "Delta"}));

    // Saving writes the image back to game.SAV and loading it again rebuilds the lists: Rome keeps
    // Gamma and the second Alpha, so Gamma (index 2) is shown; Egypt gains the first Alpha ahead
    // of Beta, in file order.
    e().click(w.btnSave);
    QVERIFY(e().loadFile(e().pathOf(QStringLiteral("game.SAV"))));
    QCOMPARE(rowsOf(w.lbCities), (QStringList{"Gamma", "Alpha"}));
    QCOMPARE(panelTexts(w), figureTexts(realm.cities[2]));
    e().pick(w.cbPlayer2, 1);
    QCOMPARE(rowsOf(w.lbCities), (QStringList{"Alpha", "Beta", "Delta"}));
    QCOMPARE(panelTexts(w), figureTexts(realm.cities[0]));
    QCOMPARE(w.cbPlayer3->currentText(), QStringLiteral("Egypt"));
}

void TestCitiesPage::noSelectedOwnerListsOwnerZero()
{
    const WindowControls& w = e().controls();
    Realm realm;
    QVERIFY(e().load(realm.save));

    // Editing the filter's text runs its change event with no item selected: owner 0.
    e().showPage(w.cbPlayer2);
    // A key typed into the editable filter changes its text and leaves no item selected.
    QTest::keyClick(w.cbPlayer2->lineEdit(), Qt::Key_X);
    QCOMPARE(w.cbPlayer2->ItemIndex(), -1);
    // Owner 0 has one city, Wild, index 3.
    QCOMPARE(rowsOf(w.lbCities), QStringList{"Wild"});
    QCOMPARE(panelTexts(w), figureTexts(realm.cities[3]));
    QCOMPARE(w.cbPlayer3->ItemIndex(), -1);
    QCOMPARE(w.cbPlayer3->currentText(), QString());

    // An owner box without a selection writes owner 0, which is what the byte holds.
    const std::vector<uint8_t> image = e().image();
    e().click(w.btnSetCityInfo);
    QCOMPARE(FirstDifference(e().image(), image), int64_t{-1});
}

void TestCitiesPage::onlyBarbariansListOwnerZeroAtLoad()
{
    const WindowControls& w = e().controls();
    SaveBuilder save(4096);
    // The only player record has slot 0, so both player boxes are empty; still, owner 0's cities
    // are listed at load, and Alpha, owned by slot 1, is not.
    save.player(PlayersAt, 0, 0);
    save.city(FirstCityAt, cityFixture(0, 1, "Alpha"));
    const CityFixture wild = cityFixture(1, 0, "Wild");
    save.city(FirstCityAt + CitySpacing, wild);
    QVERIFY(e().load(save));

    QCOMPARE(w.cbPlayer->count(), 0);
    QCOMPARE(w.cbPlayer2->count(), 0);
    QCOMPARE(w.cbPlayer2->currentText(), QString());
    QCOMPARE(rowsOf(w.lbCities), QStringList{"Wild"});
    QCOMPARE(panelTexts(w), figureTexts(wild));
}

void TestCitiesPage::savegameWithoutCitiesEmptiesListAndPanel()
{
    const WindowControls& w = e().controls();
    Realm realm;
    QVERIFY(e().load(realm.save));
    QCOMPARE(w.lbCities->count(), 3);

    SaveBuilder bare(4096);
    bare.player(PlayersAt, 1, 1).player(PlayersAt + 16, 2, 2);
    // A second load without cities must clear the list and panel left by the first.
    QVERIFY(e().load(bare, QStringLiteral("bare.SAV")));
    QCOMPARE(w.lbCities->count(), 0);
    QCOMPARE(panelTexts(w), EmptyPanel);
    QCOMPARE(w.cbPlayer3->ItemIndex(), -1);
    QCOMPARE(w.cbPlayer3->currentText(), QString());

    const std::vector<uint8_t> image = e().image();
    // With no row selected, Update writes nothing.
    e().click(w.btnSetCityInfo);
    QCOMPARE(FirstDifference(e().image(), image), int64_t{-1});
}

void TestCitiesPage::cityFieldsOutsideTheFileAreNotListed_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QStringList>("rows");

    // The file is 3000 bytes; the good city's tag is at 2000; a record ends 143 bytes after its tag.
    QTest::newRow("owner byte at offset 0") << 360 << QStringList{"Edge", "Good"};
    QTest::newRow("owner byte before the file") << 359 << QStringList{"Good"};
    // 2856 + 143 = 2999, the last byte of a 3000-byte file; Edge now follows Good in file order.
    QTest::newRow("record ends at the last byte") << 2856 << QStringList{"Good", "Edge"};
    QTest::newRow("record one byte past the end") << 2857 << QStringList{"Good"};
    // At 2995 only the five tag bytes fit; name and owner fall outside.
    QTest::newRow("tag at the very end") << 2995 << QStringList{"Good"};
}

void TestCitiesPage::cityFieldsOutsideTheFileAreNotListed()
{
    QFETCH(int, tag);
    QFETCH(QStringList, rows);
    const WindowControls& w = e().controls();

    // A longer file first leaves its bytes behind the short one's end.
    SaveBuilder stale(8192, 0x11);
    // The 0x11 fill stays in the image past byte 3000, so the edge records' missing bytes are not
    // zeros there.
    stale.flags(0).player(PlayersAt, 1, 1);
    QVERIFY(e().load(stale, QStringLiteral("stale.SAV")));

    SaveBuilder save(3000);
    // Good's tag at 2000 keeps its whole record, 1640 to 2143, inside the file.
    save.player(PlayersAt, 1, 1).city(2000, cityFixture(0, 1, "Good"));
    // Only the tag, the name and the owner byte: the rest of such a record may not exist.
    save.bytes(tag, {'C', 'I', 'T', 'Y', 0x94});
    // The name and its terminating 0 take five bytes from tag + 8, written only when they fit in
    // the file.
    if (tag + 8 + 5 <= 3000)
        save.text(tag + 8, "Edge").byte(tag + 12, 0);
    // The owner byte, slot 1, is written only when it lies at 0 or later.
    if (tag + OwnerOffset >= 0)
        save.byte(tag + OwnerOffset, 1);
    QVERIFY(e().load(save));

    QCOMPARE(rowsOf(w.lbCities), rows);
    // Not taken by the scan at all, so no owner filter lists it either.
    QCOMPARE(e().document().Tables.CityCount, int32_t(rows.size()));
    // Every listed city, edge ones included, must be written back without changing a byte.
    for (int r = 0; r < w.lbCities->count(); ++r) {
        e().clickRow(w.lbCities, r);
        const std::vector<uint8_t> image = e().image();
        e().click(w.btnSetCityInfo);
        QCOMPARE(FirstDifference(e().image(), image), int64_t{-1});
    }
}

QTEST_MAIN(TestCitiesPage)
#include "TestCitiesPage.moc"
