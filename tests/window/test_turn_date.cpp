// SPDX-License-Identifier: MIT
// The turn edit, the date it shows and the turn and year that a save writes.
#include "EditorTestCase.h"

#include "Calendar.h"
#include "QtListBox.h"
#include "QtMainWindow.h"
#include "QtSpinEdit.h"
#include "SaveBuilder.h"
#include "SaveDocument.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <climits>
#include <map>

namespace {

// Byte offsets in the saved file at which savedTurnAndYear reads back the turn and the year, each
// as two bytes through fieldAt.
constexpr int TurnField = 822;
constexpr int YearField = 826;
// Marks the otherEntries rows that start from start-up with no game loaded. No row uses it as a
// real year, and a row with it gets no path, so its save check is skipped.
constexpr int NoLoad = INT_MIN;

int16_t fieldAt(const std::vector<uint8_t>& bytes, int offset)
{
    // Reads a little-endian signed 16-bit value: the low byte is at offset and the high byte
    // follows it. For example, bytes 0x60 and 0xF0 give 0xF060, which as int16_t is -4000. at()
    // throws if the file ends before offset + 2.
    return int16_t(uint16_t(bytes.at(size_t(offset))) | uint16_t(bytes.at(size_t(offset) + 1) << 8));
}

}  // namespace

class TestTurnDate : public EditorTestCase {
    Q_OBJECT

    QString loadGame(int16_t turn, int16_t year)
    {
        // Builds a savegame with the given turn and year and one player record, writes it into the
        // games folder as auto.SAV and loads it. The path is returned so that a later save writes
        // back into the same file and its bytes can be read.
        SaveBuilder save(4096);
        save.turn(turn).year(year).player(1500, 1, 3);
        const QString path = save.writeTo(e().games(), QStringLiteral("auto.SAV"));
        e().loadFile(path);
        return path;
    }

    // Gives the focus to a control as the user would, the window active.
    void focus(QWidget* control)
    {
        w().activateWindow();
        // Focus given to a control of an inactive window may not show in hasFocus, so the test
        // waits until the window is really active.
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        control->setFocus();
        // QTRY_VERIFY polls, because the focus arrives through events rather than at once.
        QTRY_VERIFY(control->hasFocus());
    }

    // Types into the turn edit as a user does, the whole text selected first.
    void typeTurn(const QString& keys) { e().type(ui().seTurn, keys); }

    // Puts a text into the turn edit without a key of its own (as a paste from the mouse's menu
    // would), then presses and releases Shift in it.
    void pasteTurn(const QString& text)
    {
        // setText fires no key event, so nothing is taken over yet.
        ui().seTurn->setFocus();
        ui().seTurn->setText(text);
        // The Shift click only produces a key release in the edit. As
        // upButtonChangesOnlyTheNumberShown shows, a key release is what makes the edit take over
        // the number shown.
        QTest::keyClick(ui().seTurn, Qt::Key_Shift);
    }

    // Saves into path and reads back both fields. Returning a pair of ints, widened from int16_t,
    // lets tests compare it with std::make_pair(0, -3750) directly.
    std::pair<int, int> savedTurnAndYear(const QString& path)
    {
        e().pressSave();
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        return {fieldAt(bytes, TurnField), fieldAt(bytes, YearField)};
    }

private slots:
    void typedTurns_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("date");
        // The rows pair each turn at which the years per turn change with the turn before it: 50
        // years a turn up to 25 (25 gives 4000 - 1250 = 2750 B.C.), then 40, 25, 20, 10, 5, 2 and
        // 1. Turn 128 is 10 A.D. after 10 B.C. at 127, so the count steps over a year 0. Turn 539
        // is 1950 + 99 = 2049 A.D.
        const std::pair<const char*, const char*> turns[] = {
            {"0", "4000 B.C."},   {"25", "2750 B.C."},  {"26", "2710 B.C."},  {"50", "1750 B.C."},
            {"51", "1725 B.C."},  {"90", "750 B.C."},   {"91", "730 B.C."},   {"127", "10 B.C."},
            {"128", "10 A.D."},   {"140", "250 A.D."},  {"141", "260 A.D."},  {"240", "1250 A.D."},
            {"241", "1255 A.D."}, {"340", "1750 A.D."}, {"341", "1752 A.D."}, {"440", "1950 A.D."},
            {"441", "1951 A.D."}, {"539", "2049 A.D."},
        };
        for (const auto& [keys, date] : turns)
            QTest::newRow(keys) << QString::fromLatin1(keys) << QString::fromLatin1(date);
    }

    void typedTurns()
    {
        QFETCH(QString, keys);
        QFETCH(QString, date);
        // Starts from turn 300 so that every row, turn 0 included, is a change.
        const QString path = loadGame(300, 1550);
        typeTurn(keys);
        const int turn = keys.toInt();
        QCOMPARE(ui().seTurn->text(), QString::number(turn));  // written back in plain form
        QCOMPARE(ui().edtDate->text(), date);
        QCOMPARE(e().document().CurTurn, turn);
        const auto [savedTurn, savedYear] = savedTurnAndYear(path);
        QCOMPARE(savedTurn, turn);
        // Requiring the saved year to equal CurYear, and YearText of it to equal the date shown,
        // ties the display, the document and the file together.
        QCOMPARE(savedYear, e().document().CurYear);
        QCOMPARE(QString::fromStdString(YearText(savedYear)), date);
    }

    void otherEntries_data()
    {
        // Each row starts from a loaded game with turn 10 and the year given, or from start-up.
        QTest::addColumn<int>("loadedYear");
        QTest::addColumn<bool>("typed");  // typed key by key, or put in whole and then Shift
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("turnShown");
        QTest::addColumn<QString>("dateShown");
        QTest::addColumn<int>("curTurn");
        QTest::addColumn<int>("curYear");
        QTest::addColumn<bool>("refused");
        // Each key release takes over the digits typed so far. 5 and 54 are accepted, and 54 gives
        // 1750 - 4 × 25 = 1650 B.C. Then 540 is out of range: the box opens, the turn becomes 0
        // and the year stays that of turn 54.
        QTest::newRow("5, 4, 0 makes 540") << NoLoad << true << "540"
                                           << "0"
                                           << "1650 B.C." << 0 << -1650 << true;
        // 5, 50 and 500 are accepted, and 500 gives 1950 + (500 - 440) = 2010 A.D. Then 5001 is
        // refused, keeping 2010.
        QTest::newRow("5, 0, 0, 1 makes 5001") << NoLoad << true << "5001"
                                               << "0"
                                               << "2010 A.D." << 0 << 2010 << true;
        // A pasted -1 is refused like a number too large: the turn becomes 0 and the loaded year
        // 1900 is kept.
        QTest::newRow("-1 keeps the loaded year") << 1900 << false << "-1"
                                                  << "0"
                                                  << "1900 A.D." << 0 << 1900 << true;
        QTest::newRow("540 before any load") << NoLoad << false << "540"
                                             << "0"
                                             << "-4000 B.C." << 0 << 0 << true;
        QTest::newRow("540 after loading year 0") << 0 << false << "540"
                                                  << "0"
                                                  << "-4000 B.C." << 0 << 0 << true;
        // Text that is not a whole number within 32 bits raises no box and is read as turn 0,
        // whose year, 4000 B.C., is set. This covers empty text, a lone sign, a decimal,
        // 2147483648 (one past INT_MAX) and a trailing blank.
        QTest::newRow("empty") << 1900 << false << ""
                               << "0"
                               << "4000 B.C." << 0 << -4000 << false;
        QTest::newRow("lone minus") << 1900 << false << "-"
                                    << "0"
                                    << "4000 B.C." << 0 << -4000 << false;
        QTest::newRow("lone plus") << 1900 << false << "+"
                                   << "0"
                                   << "4000 B.C." << 0 << -4000 << false;
        QTest::newRow("decimal comma") << 1900 << false << "1,5"
                                       << "0"
                                       << "4000 B.C." << 0 << -4000 << false;
        QTest::newRow("decimal point") << 1900 << false << "1.5"
                                       << "0"
                                       << "4000 B.C." << 0 << -4000 << false;
        QTest::newRow("beyond 32 bits") << 1900 << false << "2147483648"
                                        << "0"
                                        << "4000 B.C." << 0 << -4000 << false;
        // A leading plus sign or leading zeros are accepted, and the edit writes the number back
        // without them. For example, 7 gives 4000 - 7 × 50 = 3650 B.C.
        QTest::newRow("plus sign") << 1900 << false << "+5"
                                   << "5"
                                   << "3750 B.C." << 5 << -3750 << false;
        QTest::newRow("leading zeros") << 1900 << false << "007"
                                       << "7"
                                       << "3650 B.C." << 7 << -3650 << false;
        // "00" is written back as "0", a new text, which puts the caret before it: the 7 goes first.
        QTest::newRow("0, 0, 7 makes 70") << 1900 << true << "007"
                                          << "70"
                                          << "1250 B.C." << 70 << -1250 << false;
        QTest::newRow("trailing blank") << 1900 << false << "5 "
                                        << "0"
                                        << "4000 B.C." << 0 << -4000 << false;
        // The x key never enters the edit, so only the 5 is taken over.
        QTest::newRow("letters refused as keys") << 1900 << true << "5x"
                                                 << "5"
                                                 << "3750 B.C." << 5 << -3750 << false;
    }

    void otherEntries()
    {
        QFETCH(int, loadedYear);
        QFETCH(bool, typed);
        QFETCH(QString, input);
        QFETCH(QString, turnShown);
        QFETCH(QString, dateShown);
        QFETCH(int, curTurn);
        QFETCH(int, curYear);
        QFETCH(bool, refused);
        QString path;
        // Only rows with a loaded year load a game, at turn 10. Start-up rows keep an empty path,
        // and the save check further down is skipped for them.
        if (loadedYear != NoLoad) {
            path = loadGame(10, int16_t(loadedYear));
            // Checks the date before the entry, so the later comparisons measure only what the
            // entry changed.
            QCOMPARE(ui().edtDate->text(), QString::fromStdString(YearText(loadedYear)));
        }
        // The box is expected before the entry, because it opens while the entry is still being
        // handled.
        if (refused)
            e().modals().expectBox();
        if (typed)
            typeTurn(input);
        else
            pasteTurn(input);
        QCOMPARE(ui().seTurn->text(), turnShown);
        QCOMPARE(ui().edtDate->text(), dateShown);
        QCOMPARE(e().document().CurTurn, curTurn);
        QCOMPARE(e().document().CurYear, curYear);
        if (refused) {
            QCOMPARE(e().modals().boxTexts(), QStringList{"Turn value must be between 0 and 539"});
            QCOMPARE(e().modals().boxes.front().icon, QMessageBox::NoIcon);
        } else {
            // A row that is not refused must raise no box at all, not even one with other text.
            QCOMPARE(e().modals().boxes.size(), size_t(0));
        }
        if (!path.isEmpty()) {
            // The file must receive the document's turn and year, so a refusal's turn 0 and kept
            // year are what gets saved.
            const auto [savedTurn, savedYear] = savedTurnAndYear(path);
            QCOMPARE(savedTurn, curTurn);
            QCOMPARE(savedYear, curYear);
        }
    }

    void keyStillDownWhenTheRefusalOpens_data()
    {
        QTest::addColumn<bool>("paste");
        QTest::newRow("0 down before the 4 of 540 is up") << false;
        QTest::newRow("Ctrl of a paste of 600") << true;
    }

    // Typed on overlapping: a key still down when the refusal's box opens (the 0 after the 4 whose
    // release refused 540, the Ctrl of Ctrl+V) is the box's; its release, once the box has gone,
    // is no entry of the user's, so the refusal keeps the year of turn 5.
    void keyStillDownWhenTheRefusalOpens()
    {
        QFETCH(bool, paste);
        // Typing 5 over the loaded turn 10 moves the year to 4000 - 250 = 3750 B.C., the year the
        // refusal must keep.
        const QString path = loadGame(10, -3500);
        typeTurn(QStringLiteral("5"));
        QCOMPARE(e().document().CurYear, -3750);
        // Expects the one box that the refusal of 540, or of the pasted 600, opens.
        e().modals().expectBox();
        Qt::Key stillDown = Qt::Key_0;
        if (paste) {
            QApplication::clipboard()->setText(QStringLiteral("600"));
            // With the whole text selected, the paste replaces it, so the edit then holds 600.
            ui().seTurn->selectAll();
            stillDown = Qt::Key_Control;
            QTest::keyPress(ui().seTurn, Qt::Key_Control);
            // V alone: QTest's own modifier keys would release Ctrl at once.
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent v(type, Qt::Key_V, Qt::ControlModifier);
                QApplication::sendEvent(ui().seTurn, &v);
            }
        } else {
            // The 0 goes down while the 4 is still down, so the edit holds 540 when the release of
            // 4 takes it over and is refused.
            QTest::keyPress(ui().seTurn, Qt::Key_4);
            QTest::keyPress(ui().seTurn, Qt::Key_0);
            QTest::keyRelease(ui().seTurn, Qt::Key_4);
        }
        // The box has already opened and been answered inside the key events above.
        QVERIFY(e().modals().allAnswered());
        // The focus goes back to the edit, as after the box closes, so the late release lands
        // where the user's would.
        focus(ui().seTurn);
        QTest::keyRelease(ui().seTurn, stillDown);
        // A second take-over of the same text would open another box, so the count staying at 1
        // shows the release was ignored.
        QCOMPARE(e().modals().boxes.size(), size_t(1));
        QCOMPARE(ui().seTurn->text(), QStringLiteral("0"));
        QCOMPARE(ui().edtDate->text(), QStringLiteral("3750 B.C."));
        QCOMPARE(savedTurnAndYear(path), std::make_pair(0, -3750));
    }

    // While the refusal is showing, the turn is already 0 and the date not yet redrawn.
    void refusalShowsBeforeTheDateChanges()
    {
        // Loads year 0, so the date still reads 0 A.D. while the box is showing.
        loadGame(10, 0);
        QString turnShown, dateShown;
        int curTurn = -1;
        // The callback runs while the box is up and records the state the user sees behind it.
        e().modals().expectBox(Qt::Key_Return, [&] {
            curTurn = e().document().CurTurn;
            turnShown = ui().seTurn->text();
            dateShown = ui().edtDate->text();
        });
        pasteTurn(QStringLiteral("600"));
        QCOMPARE(curTurn, 0);
        QCOMPARE(turnShown, QStringLiteral("0"));
        QCOMPARE(dateShown, QStringLiteral("0 A.D."));
        // Only after the box is answered is the date redrawn.
        QCOMPARE(ui().edtDate->text(), QStringLiteral("-4000 B.C."));
    }

    void reset()
    {
        const QString path = loadGame(100, -550);
        e().modals().expectBox();
        // 999 is refused. The date keeps the loaded year, 550 B.C., and the turn goes to 0.
        pasteTurn(QStringLiteral("999"));
        QCOMPARE(ui().edtDate->text(), QStringLiteral("550 B.C."));
        // The reset button sets both turn 0 and year -4000, which a refusal alone does not.
        QTest::mouseClick(ui().btnResetDate, Qt::LeftButton);
        QCOMPARE(ui().seTurn->text(), QStringLiteral("0"));
        QCOMPARE(ui().edtDate->text(), QStringLiteral("4000 B.C."));
        QCOMPARE(e().document().CurTurn, 0);
        QCOMPARE(e().document().CurYear, -4000);
        QCOMPARE(savedTurnAndYear(path), std::make_pair(0, -4000));
    }

    // Only a key release in the edit takes over the number shown.
    void upButtonChangesOnlyTheNumberShown()
    {
        const QString path = loadGame(100, -550);
        // The up button changes only the text. The document and the date keep turn 100 and 550
        // B.C., and the save still writes those.
        QTest::mouseClick(ui().seTurn->upButton(), Qt::LeftButton);
        QCOMPARE(ui().seTurn->text(), QStringLiteral("101"));
        QCOMPARE(ui().edtDate->text(), QStringLiteral("550 B.C."));
        QCOMPARE(e().document().CurTurn, 100);
        QCOMPARE(savedTurnAndYear(path), std::make_pair(100, -550));

        // Junk put in the date edit is never read back: the take-over below redraws the date from
        // the turn.
        ui().edtDate->setText(QStringLiteral("typed, never saved"));
        ui().seTurn->setFocus();
        // The Shift release takes over 101, giving 750 - 11 × 20 = 530 B.C., and the save then
        // writes 101 and -530.
        QTest::keyClick(ui().seTurn, Qt::Key_Shift);
        QCOMPARE(e().document().CurTurn, 101);
        QCOMPARE(ui().edtDate->text(), QStringLiteral("530 B.C."));
        QCOMPARE(savedTurnAndYear(path), std::make_pair(101, -530));
    }

    // The Tab that moves the focus into the edit is released there, and its release (and that of
    // Shift) takes over the number the up button left in the edit.
    void tabIntoTheEditTakesTheTurnShown_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("shift");
        QTest::newRow("Shift+Tab from the date") << "edtDate" << true;
        QTest::newRow("Tab from the page's last control") << "lbCiv" << false;
    }

    void tabIntoTheEditTakesTheTurnShown()
    {
        QFETCH(QString, from);
        QFETCH(bool, shift);
        const QString path = loadGame(100, -550);
        QTest::mouseClick(ui().seTurn->upButton(), Qt::LeftButton);
        // Shift+Tab moves back from the date to the turn edit, and Tab moves forward from lbCiv.
        QWidget* start = from == u"edtDate" ? static_cast<QWidget*>(ui().edtDate) : static_cast<QWidget*>(ui().lbCiv);
        focus(start);
        const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
        // The press goes to the start control and moves the focus, and the release then arrives in
        // the turn edit.
        QTest::keyPress(start, Qt::Key_Tab, mods);
        QVERIFY(ui().seTurn->hasFocus());
        QTest::keyRelease(ui().seTurn, Qt::Key_Tab, mods);
        QCOMPARE(e().document().CurTurn, 101);
        QCOMPARE(ui().edtDate->text(), QStringLiteral("530 B.C."));
        // The Shift release is a second take-over of the same text and must leave the same result.
        if (shift)
            QTest::keyRelease(ui().seTurn, Qt::Key_Shift);
        QCOMPARE(savedTurnAndYear(path), std::make_pair(101, -530));
    }

    // A mnemonic clicks its button on the key going down, before the release of any key reaches
    // the turn edit that has the focus.
    void mnemonicsClickOnThePress_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::newRow("&Load Savegame") << "btnLoad" << int(Qt::Key_L);
        QTest::newRow("&Save Savegame") << "btnSave" << int(Qt::Key_S);
        QTest::newRow("&Reset Date") << "btnResetDate" << int(Qt::Key_R);
        QTest::newRow("&Update City Info") << "btnSetCityInfo" << int(Qt::Key_U);
    }

    void mnemonicsClickOnThePress()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        loadGame(10, -3600);
        // Maps the row's name to its button, so the data rows can name buttons as strings.
        const std::map<QString, QPushButton*> buttons{{QStringLiteral("btnLoad"), ui().btnLoad},
                                                      {QStringLiteral("btnSave"), ui().btnSave},
                                                      {QStringLiteral("btnResetDate"), ui().btnResetDate},
                                                      {QStringLiteral("btnSetCityInfo"), ui().btnSetCityInfo}};
        QPushButton* pressed = buttons.at(button);
        // Makes the button's page current so that its mnemonic can reach it.
        e().showPage(pressed);
        focus(ui().seTurn);
        // The load button opens a file dialog, which is cancelled so that the click ends without
        // loading.
        if (pressed == ui().btnLoad)
            e().modals().cancelDialog();
        QSignalSpy clicked(pressed, &QAbstractButton::clicked);
        QTest::keyPress(ui().seTurn, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyPress(ui().seTurn, Qt::Key(key), Qt::AltModifier);
        // The click has to come on the press, before any release reaches the turn edit, where a
        // take-over could run first.
        QCOMPARE(clicked.count(), 1);
        QTest::keyRelease(ui().seTurn, Qt::Key(key), Qt::AltModifier);
        QTest::keyRelease(ui().seTurn, Qt::Key_Alt);
        QTest::qWait(200);  // the toolkit's own click would come a tenth of a second after the key
        QCOMPARE(clicked.count(), 1);
    }

    void upKeyAtTheLastTurn()
    {
        loadGame(539, 1000);
        ui().seTurn->setFocus();
        // At the last turn, Up leaves the text at 539, and the key's release takes over 539,
        // giving 2049 A.D.
        QTest::keyClick(ui().seTurn, Qt::Key_Up);
        QCOMPARE(ui().seTurn->text(), QStringLiteral("539"));
        QCOMPARE(ui().edtDate->text(), QStringLiteral("2049 A.D."));
        QCOMPARE(e().document().CurYear, 2049);
        // Down lowers the text to 538, and the release of the same key takes it over into the
        // document.
        QTest::keyClick(ui().seTurn, Qt::Key_Down);
        QCOMPARE(ui().seTurn->text(), QStringLiteral("538"));
        QCOMPARE(e().document().CurTurn, 538);
    }

    void loadedTurnBeyondTheCalendar()
    {
        const QString path = loadGame(600, 1900);
        // The loaded turn 600 is shown clamped to 539, but the date keeps the loaded year and the
        // save writes the file's own 600 and 1900 back unchanged.
        QCOMPARE(ui().seTurn->text(), QStringLiteral("539"));
        QCOMPARE(ui().edtDate->text(), QStringLiteral("1900 A.D."));
        QCOMPARE(savedTurnAndYear(path), std::make_pair(600, 1900));
        ui().seTurn->setFocus();
        // Once a key release takes over, the clamped 539 becomes the turn, with its year 2049.
        QTest::keyClick(ui().seTurn, Qt::Key_Shift);
        QCOMPARE(e().document().CurTurn, 539);
        QCOMPARE(ui().edtDate->text(), QStringLiteral("2049 A.D."));
        QCOMPARE(savedTurnAndYear(path), std::make_pair(539, 2049));
    }
};

// QTEST_MAIN builds the application and runs each private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTurnDate)
#include "test_turn_date.moc"
