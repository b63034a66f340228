// SPDX-License-Identifier: MIT
// Edits on both pages, saved and loaded again: the file keeps exactly those edits and the marker bit.
#include "EditorTestCase.h"
#include "ImageBytes.h"

#include "QtComboBox.h"
#include "QtListBox.h"
#include "QtMainWindow.h"
#include "QtSpinEdit.h"
#include "SaveBuilder.h"
#include "SaveDocument.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

class TestPagesRoundTrip : public EditorTestCase {
    Q_OBJECT

private slots:
    void savedEditsComeBackAndNothingElseChanges();
};

void TestPagesRoundTrip::savedEditsComeBackAndNothingElseChanges()
{
    const WindowControls& w = e().controls();

    // Every byte that nothing was planted at is 0x33, so a stray write of zeros shows too.
    SaveBuilder save(8192, 0x33);
    save.flags(0x05).turn(100).year(-1000).advCount(3);
    save.player(1500, 1, 1).player(1516, 2, 2);
    for (int i = 1; i <= AdvanceCount; ++i)
        save.advance(i, i == 3 ? 6 : i == 10 ? 4 : 0x0F0F0F01);
    CityFixture alpha;
    alpha.owner = 1;
    alpha.name = "Alpha";
    alpha.culture = 12;
    alpha.income = 34;
    const int64_t tag = 3000;
    save.city(tag, alpha);
    CityFixture beta = alpha;
    beta.name = "Beta";
    save.city(4000, beta);
    QVERIFY(e().load(save));
    const QString path = e().pathOf(QStringLiteral("game.SAV"));
    const std::vector<uint8_t> original = ReadFileBytes(path);

    e().toggle(w.cb[3]);   // item 0 forgets advance 3: 6 -> 4
    e().toggle(w.cb[10]);  // and learns advance 10: 4 -> 6
    e().click(w.btnUpdateAdv);
    e().type(w.seCulture, QStringLiteral("-2"));
    e().pick(w.cbPlayer3, 1);
    e().click(w.btnSetCityInfo);
    e().click(w.btnSave);

    std::vector<uint8_t> expected = original;
    PutLong(expected, save.advBase() + 4 * 3, 4);
    PutLong(expected, save.advBase() + 4 * 10, 6);
    PutLong(expected, tag - 148, -2);
    expected[size_t(tag - 360)] = 2;
    expected[777] = 0x45;
    QCOMPARE(FirstDifference(ReadFileBytes(path), expected), int64_t{-1});

    QVERIFY(e().loadFile(path));
    QVERIFY(!w.cb[3]->isChecked());
    QVERIFY(w.cb[10]->isChecked());
    QCOMPARE(w.lbCities->count(), 1);  // Beta; Alpha is Egypt's now
    e().pick(w.cbPlayer2, 1);
    QCOMPARE(w.lbCities->item(0)->text(), QStringLiteral("Alpha"));
    QCOMPARE(w.seCulture->text(), QStringLiteral("-2"));
    QCOMPARE(w.seCommIncome->text(), QStringLiteral("34"));
    QCOMPARE(w.cbPlayer3->currentText(), QStringLiteral("Egypt"));
    QCOMPARE(e().modals().takeBoxTexts(), QStringList());
}

QTEST_MAIN(TestPagesRoundTrip)
#include "test_round_trip.moc"
