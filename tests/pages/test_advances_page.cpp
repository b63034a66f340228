// SPDX-License-Identifier: MIT
// The Advances page of the real window: the keys in the player box, the mouse on the check boxes
// and the buttons reach their handlers. What the handlers do is tested on fake controls
// (tests/handlers/).
#include "EditorTestCase.h"
#include "ImageBytes.h"

#include "QtComboBox.h"
#include "SaveBuilder.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <cstdint>

class TestAdvancesPage : public EditorTestCase {
    Q_OBJECT

private slots:
    void keysAndClicksReachTheHandlers();
};

void TestAdvancesPage::keysAndClicksReachTheHandlers()
{
    const WindowControls& w = ui();
    // Slots 1 and 2; advance 5 is known to slot 2 alone, advance 9 to slot 1 alone.
    SaveBuilder save(4096);
    save.advCount(0).player(2000, 1, 1).player(2016, 2, 2).advance(5, 4).advance(9, 2);
    QVERIFY(e().load(save));
    QVERIFY(!w.cb[5]->isChecked() && w.cb[9]->isChecked());

    // Down in the player box picks the next player: the boxes show its advances.
    e().pick(w.cbPlayer, 1);
    QCOMPARE(w.cbPlayer->ItemIndex(), 1);
    QVERIFY(w.cb[5]->isChecked() && !w.cb[9]->isChecked());

    // A click on a box's indicator ticks it; the button writes it into the player's bit.
    const std::vector<uint8_t> original = e().image();
    e().toggle(w.cb[9]);
    QVERIFY(w.cb[9]->isChecked());
    e().click(w.btnUpdateAdv);
    std::vector<uint8_t> expected = original;
    PutLong(expected, save.advBase() + 4 * 9, 2 | 4);
    QCOMPARE(FirstDifference(e().image(), expected), int64_t{-1});

    e().click(w.btnClearAll);
    QVERIFY(!w.cb[5]->isChecked() && !w.cb[9]->isChecked());
    e().click(w.btnSelectAll);
    QVERIFY(w.cb[5]->isChecked() && w.cb[9]->isChecked() && !w.cb[21]->isChecked());
    QCOMPARE(e().modals().takeBoxTexts(), QStringList());
}

QTEST_MAIN(TestAdvancesPage)
#include "test_advances_page.moc"
