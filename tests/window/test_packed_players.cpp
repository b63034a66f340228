// SPDX-License-Identifier: MIT
// A savegame of the largest size made of nothing but valid player records: the window lists the
// first MaxListedPlayers of them, keeps their order and mapping, and the load stays whole.
#include "EditorTestCase.h"

#include "QtComboBox.h"
#include "QtListBox.h"
#include "QtMainWindow.h"
#include "SaveBuilder.h"
#include "SaveDocument.h"

#include <QLabel>
#include <QTest>

namespace {

constexpr int Records = 806281;
constexpr int64_t FirstRecord = SaveBufCapacity - int64_t{Records} * PlayerRecordReach;  // the last ends the file

uint8_t slotOf(int record)
{
    return static_cast<uint8_t>(record % PlayerSlots);
}
uint8_t civOf(int record)
{
    return static_cast<uint8_t>(record % KnownCivNames);
}

SaveBuilder packedWithPlayers()
{
    SaveBuilder save(SaveBufCapacity);
    save.turn(12).year(-3000);
    for (int i = 0; i < Records; ++i)  // back to back: each tag starts right after the civilization byte
        save.player(FirstRecord + int64_t{i} * PlayerRecordReach, slotOf(i), civOf(i));
    return save;
}

}  // namespace

class TestPackedPlayers : public EditorTestCase {
    Q_OBJECT

private slots:
    void listsTheBoundedNumberInFileOrder()
    {
        static_assert(FirstRecord > 1400, "the records leave the fixed fields and the advance words alone");
        const SaveBuilder save = packedWithPlayers();
        QVERIFY(e().load(save, QStringLiteral("packed.SAV")));

        SaveTables names;
        SetCivName(names);
        QStringList civs, players;
        for (int i = 0; i < MaxListedPlayers; ++i) {
            const QString name = QString::fromStdString(names.CivName[civOf(i)]);
            civs << name;
            if (slotOf(i) != 0)
                players << name;
        }
        QCOMPARE(ui().lbCiv->count(), MaxListedPlayers);
        for (int row = 0; row < MaxListedPlayers; ++row)
            QCOMPARE(ui().lbCiv->item(row)->text(), civs[row]);
        for (const QtComboBox* box : {ui().cbPlayer, ui().cbPlayer2, ui().cbPlayer3}) {
            QCOMPARE(box->count(), int(players.size()));
            for (int item = 0; item < box->count(); ++item)
                QCOMPARE(box->itemText(item), players[item]);  // item k: the (k + 1)-th listed non-barbarian
        }

        // Every record was scanned: each slot holds its last record, far past the listed ones.
        const SaveTables& tables = e().document().Tables;
        for (int slot = 0; slot < PlayerSlots; ++slot) {
            const int last = Records - 1 - (Records - 1 - slot) % PlayerSlots;
            QCOMPARE(int(tables.Players[slot].Civ), int(civOf(last)));
        }
        QCOMPARE(tables.CityCount, 0);
        QCOMPARE(ui().lblFilesize->text(), QStringLiteral("File size in bytes: %1").arg(SaveBufCapacity));
        QCOMPARE(e().document().CurTurn, 12);
        QVERIFY(e().image() == save.data());
    }
};

QTEST_MAIN(TestPackedPlayers)
#include "test_packed_players.moc"
