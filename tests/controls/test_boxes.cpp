// SPDX-License-Identifier: MIT
// Combo box and list box events from the user's mouse, keys and wheel, and the message and error
// boxes as Qt shows them. What code does to the controls is in the shared control cases.
#include "MessageBoxes.h"
#include "ModalAnswerer.h"
#include "QtComboBox.h"
#include "QtErrorBox.h"
#include "QtListBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A Qt Test fixture: each private slot is a test case, run in the order declared, and cleanup runs
// after each one, so every test builds its own window through show and never sees the previous
// test's widgets.
class TestBoxes : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;

    // A shown, active window holding the given widget and a plain edit that can take the focus.
    template <typename W>
    W* show(W* widget, QLineEdit** other = nullptr)
    {
        // Assigning a new window destroys the previous one, and with it every child widget that an
        // earlier call to show parented to it.
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        // Parenting the widget to the window hands ownership to Qt, so resetting window_ deletes
        // the widget under test along with the window.
        widget->setParent(window_.get());
        layout->addWidget(widget);
        // The second, plain edit lets a test move the focus off the widget, as
        // comboWheelWithoutFocusChangesNothing does through the other pointer.
        auto* edit = new QLineEdit(window_.get());
        layout->addWidget(edit);
        if (other)
            *other = edit;
        window_->show();
        // Key events in these tests depend on an active window; a failure here only warns, so the
        // test still runs and its own checks report what went wrong.
        if (!QTest::qWaitForWindowActive(window_.get()))
            qWarning("the test window did not become active");
        return widget;
    }

    // The order matters: index 1 is "China", which the combo tests pick and compare against.
    static QtComboBox* threeItems(QtComboBox* box)
    {
        for (const char* name : {"Greece", "China", "England"})
            box->AddItem(name);
        return box;
    }

private slots:
    void cleanup() { window_.reset(); }

    // ---- combo box ----

    void comboPickWithTheMouse()
    {
        QtComboBox* box = show(threeItems(new QtComboBox));
        QString textWhenChanged;
        // This lambda is connected before the spy and reads the text at the moment the signal
        // fires, showing that currentText already holds the pick by then.
        connect(box, &QtComboBox::userChanged, [&] { textWhenChanged = box->currentText(); });
        QSignalSpy changed(box, &QtComboBox::userChanged);
        box->showPopup();
        QAbstractItemView* view = box->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        QTest::qWait(QApplication::doubleClickInterval());  // a click right after opening is ignored
        // Row 1 of the popup's model is "China"; the click lands at the centre of that row's
        // rectangle in the viewport.
        const QRect row = view->visualRect(view->model()->index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(box->ItemIndex(), 1);
        QCOMPARE(textWhenChanged, QStringLiteral("China"));  // the text shows the pick already
    }

    void comboPickWithTheKeyboard()
    {
        QtComboBox* box = show(threeItems(new QtComboBox));
        box->SelectItem(0);
        box->setFocus();
        QString textWhenChanged;
        connect(box, &QtComboBox::userChanged, [&] { textWhenChanged = box->currentText(); });
        QSignalSpy changed(box, &QtComboBox::userChanged);
        // Down from item 0 selects item 1, and Up returns to item 0; each arrow press is a user
        // change, so the spy ends at 2.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->ItemIndex(), 1);
        QCOMPARE(textWhenChanged, QStringLiteral("China"));
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->ItemIndex(), 0);
        QCOMPARE(changed.count(), 2);
    }

    void comboTyping()
    {
        QtComboBox* box = show(threeItems(new QtComboBox));
        box->setFocus();
        QSignalSpy changed(box, &QtComboBox::userChanged);
        // keyClicks sends one key event per character, so "Ab" gives two userChanged signals, and
        // the Backspace after it gives a third.
        QTest::keyClicks(box, QStringLiteral("Ab"));
        QCOMPARE(box->currentText(), QStringLiteral("Ab"));
        QCOMPARE(changed.count(), 2);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(changed.count(), 3);
    }

    // Typing selects the item whose text it spells exactly, and no item otherwise; the user's text
    // and caret stay as typed, and the change event sees the new selection.
    void comboTypedTextSelects()
    {
        QtComboBox* box = show(threeItems(new QtComboBox));
        box->SelectItem(2);
        box->setFocus();
        QList<int> indexWhenChanged;
        connect(box, &QtComboBox::userChanged, [&] { indexWhenChanged << box->ItemIndex(); });
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, QStringLiteral("Chinax"));
        // Trace: selectAll makes "C" replace the text; "C", "Ch", "Chi" and "Chin" spell no item
        // (-1), "China" spells item 1, and "Chinax" spells none again, for six events in all.
        QCOMPARE(indexWhenChanged, (QList<int>{-1, -1, -1, -1, 1, -1}));
        QCOMPARE(box->currentText(), QStringLiteral("Chinax"));
        QCOMPARE(box->lineEdit()->cursorPosition(), 6);
        // Home then Right puts the caret just after the 'C', so the Backspace below deletes that
        // 'C'.
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Right);
        QTest::keyClick(box, Qt::Key_Backspace);  // "hinax", the caret at 0
        QCOMPARE(box->lineEdit()->cursorPosition(), 0);
        // Typing "C" at caret 0 restores "Chinax" and leaves the caret at 1; matching an item does
        // not move the caret.
        QTest::keyClicks(box, QStringLiteral("C"));
        QCOMPARE(box->lineEdit()->cursorPosition(), 1);
        // End then Backspace removes the trailing 'x', so the text spells item 1 with the caret at
        // the end.
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Backspace);  // "China"
        QCOMPARE(box->ItemIndex(), 1);
        QCOMPARE(box->lineEdit()->cursorPosition(), 5);
        // A trailing space makes the text spell no item, so the selection clears to -1.
        QTest::keyClicks(box, QStringLiteral(" "));
        QCOMPARE(box->ItemIndex(), -1);
    }

    void comboEnterAddsNoItem()
    {
        QtComboBox* box = show(threeItems(new QtComboBox));
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("Rome"));
        // Return in an editable Qt combo box can insert the typed text as a new item; the count
        // must stay 3, and index 3 must give no text.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->count(), 3);
        QVERIFY(box->ItemText(3).empty());
    }

    void comboWheelWithoutFocusChangesNothing()
    {
        QLineEdit* other = nullptr;
        QtComboBox* box = show(threeItems(new QtComboBox), &other);
        box->SelectItem(1);
        other->setFocus();
        QVERIFY(!box->hasFocus());
        QSignalSpy changed(box, &QtComboBox::userChanged);
        // 120 is one wheel notch in Qt's delta units; one notch down and one up are both sent
        // while the other edit has the focus.
        for (int delta : {-120, 120}) {
            const QPointF at = box->rect().center();
            // The event is sent straight to the box, bypassing the window system, so only the
            // box's own wheel handling decides the outcome.
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        }
        QCOMPARE(box->ItemIndex(), 1);
        QCOMPARE(box->currentText(), QStringLiteral("China"));
        QCOMPARE(changed.count(), 0);
    }

    // ---- list box ----

    void listMouseClick()
    {
        auto* list = show(new QtListBox);
        for (const char* name : {"Athens", "Sparta", "Corinth"})
            list->AddRow(name);
        QSignalSpy clicked(list, &QtListBox::userClicked);
        // The click lands at the centre of row 1, "Sparta".
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(list->ItemIndex(), 1);
        QCOMPARE(clicked.count(), 1);
        // A click on the row already selected is still a click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(clicked.count(), 2);
    }

    void listKeyboardSelection()
    {
        auto* list = show(new QtListBox);
        for (const char* name : {"Athens", "Sparta", "Corinth"})
            list->AddRow(name);
        list->SelectRow(0);
        list->setFocus();
        QSignalSpy clicked(list, &QtListBox::userClicked);
        // Keyboard moves count as user clicks too: Down from row 0 and End to the last row each
        // emit userClicked once.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->ItemIndex(), 1);
        QCOMPARE(clicked.count(), 1);
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(list->ItemIndex(), 2);
        QCOMPARE(clicked.count(), 2);
    }

    // The window's paint after a handler is posted at low priority; a refilled list must have laid
    // its rows out by then, not from a timer after it, or that paint draws it empty and it is drawn
    // again. Posted events run before any timer.
    void listRowsAreLaidOutBeforeTheNextPaint()
    {
        auto* list = show(new QtListBox);
        // 80 pixels cannot hold 40 rows, so a list that has laid its rows out must have a scroll
        // bar maximum above 0.
        list->setFixedHeight(80);
        // Processes events for 20 ms, so the shown window's own initial events are handled before
        // the refills.
        QTest::qWait(20);
        // Round 1 refills a list that is already full, with 41 rows; in each round, row 39 + round
        // is the last row.
        for (int round = 0; round < 2; ++round) {
            list->Clear();
            for (int i = 0; i < 40 + round; ++i)
                list->AddRow("City " + std::to_string(i));
            // This delivers posted events only and fires no timers, so the checks below pass only
            // if layout happens in a posted event.
            QCoreApplication::sendPostedEvents();
            QVERIFY(list->verticalScrollBar()->maximum() > 0);
            // A valid rectangle for the last row shows its geometry was computed.
            QVERIFY(list->visualItemRect(list->item(39 + round)).isValid());
        }
    }

    // Refilled with the rows it holds, a scrolled list with a row selected must meet the user as a
    // cleared and refilled one does: scrolled to its top, and the keys starting from the top.
    void listSetRowsMeetsTheUserAsClearAndAddRow()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < 40; ++i)
            rows.push_back("City " + std::to_string(i));
        // With whole true the rows are replaced through a single SetRows call; with false they go
        // through Clear and then AddRow row by row, the path the first run measures as the
        // reference.
        const auto refilled = [&rows](QtListBox* list, bool whole) {
            if (whole) {
                list->SetRows(rows);
                return;
            }
            list->Clear();
            for (const std::string& row : rows)
                list->AddRow(row);
        };
        std::vector<std::pair<int, int>> seen;  // the scroll bar's value, then the row Down selects
        for (const bool whole : {false, true}) {
            // Each run calls show again, which deletes the previous run's window and list.
            auto* list = show(new QtListBox);
            list->setFixedHeight(80);
            // Both runs fill the list the same way first, so the second refill is the only step
            // that differs between them.
            refilled(list, false);
            QCoreApplication::sendPostedEvents();
            list->setFocus();
            // Selecting row 30 and scrolling to the bottom makes both the selection and the scroll
            // position differ from a fresh list.
            list->SelectRow(30);
            list->scrollToBottom();
            QVERIFY(list->verticalScrollBar()->value() > 0);
            refilled(list, whole);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(list->ItemIndex(), -1);
            const int scrolled = list->verticalScrollBar()->value();
            // With no row selected, the row that Down selects shows where keyboard navigation
            // starts.
            QTest::keyClick(list, Qt::Key_Down);
            seen.emplace_back(scrolled, list->ItemIndex());
        }
        // Both refill paths must give the same pair, and the list must be scrolled back to 0.
        QCOMPARE(seen[1], seen[0]);
        QCOMPARE(seen[1].first, 0);
    }

    // ---- message and error boxes ----

    void messageBox_data()
    {
        // Each row holds the key used to close the box, passed as an int; Enter, Esc and keypad
        // Enter must all close it.
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }

    void messageBox()
    {
        QFETCH(int, key);
        ModalAnswerer answerer;
        answerer.expectBox(Qt::Key(key));
        QWidget parent;
        ShowMessage(&parent, QStringLiteral("This file has been protected"));
        QVERIFY(answerer.allAnswered());
        QCOMPARE(answerer.unexpected, QStringList());
        QCOMPARE(answerer.boxes.size(), size_t(1));
        const SeenBox& box = answerer.boxes.front();
        QVERIFY(box.modal);
        // Checking for a non-empty title first keeps the next comparison from passing on two empty
        // strings.
        QVERIFY(!ApplicationTitle().isEmpty());
        QCOMPARE(box.title, ApplicationTitle());
        QCOMPARE(box.text, QStringLiteral("This file has been protected"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    }

    void errorBox_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The rows trace the full-stop rule: a message not ending in '.' gets one appended, so
        // "Why?" is shown as "Why?.", while "Disk full." is shown unchanged.
        QTest::newRow("no full stop") << "Cannot open game.SAV"
                                      << "Cannot open game.SAV.";
        QTest::newRow("full stop") << "Disk full."
                                   << "Disk full.";
        QTest::newRow("question mark") << "Why?"
                                       << "Why?.";
    }

    void errorBox()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        ModalAnswerer answerer;
        answerer.expectBox();
        // The error box is constructed here with a null parent.
        QtErrorBox(nullptr).ShowError(message.toStdString());
        QCOMPARE(answerer.unexpected, QStringList());
        QCOMPARE(answerer.boxes.size(), size_t(1));
        const SeenBox& box = answerer.boxes.front();
        QCOMPARE(box.text, shown);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, ApplicationTitle());
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(box.modal);
    }

    void runHandlerEndsOnlyTheHandler()
    {
        ModalAnswerer answerer;
        answerer.expectBox();
        QWidget parent;
        QtErrorBox errors(&parent);
        bool before = false;
        bool after = false;
        // The handler throws after setting before, so after is never set; the exception's text
        // must reach a Critical box with a full stop added.
        RunHandler(errors, [&] {
            before = true;
            throw std::runtime_error("Cannot write game.SAV: No space left on device");
            after = true;
        });
        QVERIFY(before);
        QVERIFY(!after);
        QCOMPARE(answerer.boxTexts(), QStringList{QStringLiteral("Cannot write game.SAV: No space left on device.")});
        QCOMPARE(answerer.boxes.front().icon, QMessageBox::Critical);

        // The program goes on: the next handler runs, and without an error shows nothing.
        bool next = false;
        // This handler throws nothing, so no second box may appear, and the count stays 1.
        RunHandler(errors, [&] { next = true; });
        QVERIFY(next);
        QCOMPARE(answerer.boxes.size(), size_t(1));
        QCOMPARE(answerer.unexpected, QStringList());
    }
};

// QTEST_MAIN supplies main and the application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestBoxes)
#include "test_boxes.moc"
