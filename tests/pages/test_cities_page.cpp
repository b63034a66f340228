// SPDX-License-Identifier: MIT
// The Cities page of the real window: the keys in the player boxes and their text fields, the mouse
// on the list and the buttons, typing into the figure edits reach their handlers. What the handlers
// do is tested on fake controls (tests/handlers/).
#include "EditorTestCase.h"
#include "ImageBytes.h"

#include "QtComboBox.h"
#include "QtListBox.h"
#include "QtSpinEdit.h"
#include "SaveBuilder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <tuple>

namespace {

constexpr int64_t FirstTag = 2400;
constexpr int64_t SecondTag = 3000;

QStringList rowsOf(const QtListBox* list)
{
    QStringList rows;
    for (int r = 0; r < list->count(); ++r)
        rows << list->item(r)->text();
    return rows;
}

// Rome (slot 1) with Alpha and Gamma, Egypt (slot 2) with Beta, and Wild of no owner.
SaveBuilder realm()
{
    SaveBuilder save(6400);
    save.player(1500, 1, 1).player(1516, 2, 2);
    CityFixture city;
    for (const auto& [tag, owner, name, culture] :
         {std::tuple{FirstTag, 1, "Alpha", 11}, std::tuple{SecondTag, 1, "Gamma", 22},
          std::tuple{int64_t{3600}, 2, "Beta", 33}, std::tuple{int64_t{4200}, 0, "Wild", 44}}) {
        city.owner = uint8_t(owner);
        city.name = name;
        city.culture = culture;
        save.city(tag, city);
    }
    return save;
}

}  // namespace

class TestCitiesPage : public EditorTestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        QCOMPARE(e().modals().takeBoxTexts(), QStringList());
        EditorTestCase::cleanup();
    }

    void keysAndClicksReachTheHandlers();
    void aKeyInTheFilterFieldListsOwnerZero();
};

void TestCitiesPage::keysAndClicksReachTheHandlers()
{
    const WindowControls& w = ui();
    QVERIFY(e().load(realm()));
    QCOMPARE(rowsOf(w.lbCities), (QStringList{"Alpha", "Gamma"}));

    // Down in the filter picks Egypt, Up Rome again; a click on a row shows its city.
    e().pick(w.cbPlayer2, 1);
    QCOMPARE(rowsOf(w.lbCities), QStringList{"Beta"});
    QCOMPARE(w.seCulture->text(), QStringLiteral("33"));
    e().pick(w.cbPlayer2, 0);
    e().clickRow(w.lbCities, 1);
    QCOMPARE(w.seCulture->text(), QStringLiteral("22"));

    // Typed figures, an owner picked by the keys and the Update button write the city.
    const std::vector<uint8_t> original = e().image();
    e().type(w.seCulture, QStringLiteral("-2"));
    e().pick(w.cbPlayer3, 1);
    e().click(w.btnSetCityInfo);
    std::vector<uint8_t> expected = original;
    PutLong(expected, SecondTag - 148, -2);
    expected[size_t(SecondTag - 360)] = 2;
    QCOMPARE(FirstDifference(e().image(), expected), int64_t{-1});

    // "Sum Total" fills the totals from the parts typed.
    e().type(w.seFoodUse, QStringLiteral("5"));
    e().type(w.seFoodStore, QStringLiteral("-2"));
    e().click(w.btnSumTotal);
    QCOMPARE(w.seFoodTotal->text(), QStringLiteral("3"));
}

void TestCitiesPage::aKeyInTheFilterFieldListsOwnerZero()
{
    const WindowControls& w = ui();
    QVERIFY(e().load(realm()));

    // Editing the filter's text runs its change event with no item selected: owner 0.
    e().showPage(w.cbPlayer2);
    QTest::keyClick(w.cbPlayer2->lineEdit(), Qt::Key_X);
    QCOMPARE(w.cbPlayer2->ItemIndex(), -1);
    QCOMPARE(rowsOf(w.lbCities), QStringList{"Wild"});
    QCOMPARE(w.seCulture->text(), QStringLiteral("44"));
    QCOMPARE(w.cbPlayer3->currentText(), QString());
}

QTEST_MAIN(TestCitiesPage)
#include "test_cities_page.moc"
