// SPDX-License-Identifier: MIT
// The integer edit as Qt delivers its events: key releases, leaving against activation and popups,
// typing in the locale's number format, shortcuts and pasting. Its value rules on every toolkit are
// in the shared control cases.
#include "QtSpinEdit.h"
#include "TextControl.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <climits>

namespace {

enum class Kind { Turn, Figure, Signed };

struct Range {
    int32_t min;
    int32_t max;
};

Range rangeOf(Kind kind)
{
    switch (kind) {
    case Kind::Turn:
        return {0, 539};
    case Kind::Figure:
        return {0, 0};
    case Kind::Signed:
        return {-100, 100};  // a MinValue other than 0 shows which bound a bad text reads as
    }
    return {0, 0};
}

}  // namespace

Q_DECLARE_METATYPE(Kind)

class TestSpinEdit : public QObject {
    Q_OBJECT

    // A shown window holding the edit under test and a button that can take the focus from it.
    std::unique_ptr<QWidget> window_;
    QtSpinEdit* edit_ = nullptr;
    QPushButton* other_ = nullptr;

    static void sendKey(QWidget* to, QEvent::Type type, Qt::Key key, bool autoRepeat)
    {
        QKeyEvent event(type, key, Qt::NoModifier, QString(QChar(char16_t(key))), autoRepeat);
        QApplication::sendEvent(to, &event);
    }

    // A key event as the platform delivers it, with a scan code and a time stamp.
    static void platformKey(QWidget* to, QEvent::Type type, Qt::Key key, quint32 scanCode, quint64 time)
    {
        QKeyEvent event(type, key, Qt::NoModifier, scanCode, 0, 0, QString(QChar(char16_t(key))));
        event.setTimestamp(time);
        QApplication::sendEvent(to, &event);
    }

    QtSpinEdit* makeEdit(Kind kind, const QString& text)
    {
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        edit_ = new QtSpinEdit(window_.get());
        other_ = new QPushButton(QStringLiteral("other"), window_.get());
        layout->addWidget(edit_);
        layout->addWidget(other_);
        const Range r = rangeOf(kind);
        edit_->SetRange(r.min, r.max);
        edit_->setText(text);
        window_->show();
        if (!QTest::qWaitForWindowActive(window_.get()))
            qWarning("the test window did not become active");
        edit_->setFocus();
        return edit_;
    }

private slots:
    void cleanup()
    {
        window_.reset();
        QLocale::setDefault(QLocale::c());
    }

    // The release of Up or Down comes after its step; a click on a button raises no key event.
    void steppingAndKeyReleases()
    {
        QtSpinEdit* edit = makeEdit(Kind::Turn, QStringLiteral("100"));
        QStringList textsReleased;
        connect(edit, &QtSpinEdit::keyReleased, this, [&] { textsReleased << edit->text(); });
        QTest::mouseClick(edit->upButton(), Qt::LeftButton);
        QTest::mouseClick(edit->downButton(), Qt::LeftButton);
        QTest::mouseClick(edit->downButton(), Qt::LeftButton);
        QCOMPARE(textsReleased, QStringList{});
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(textsReleased, QStringList{QStringLiteral("100")});
    }

    // A text the program sets shows from its start, the caret at 0: a number wider than its edit
    // shows its sign and first digits. What the user types keeps the caret where the typing left it.
    void newTextShowsItsStart_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("value");
        QTest::newRow("figure, negative") << 57 << -123456789;
        QTest::newRow("figure, int max") << 57 << INT32_MAX;
        QTest::newRow("culture, int min") << 145 << INT32_MIN;
    }

    void newTextShowsItsStart()
    {
        QFETCH(int, width);
        QFETCH(int, value);
        QtSpinEdit* edit = makeEdit(Kind::Figure, QStringLiteral("1"));
        window_->setFixedWidth(width + 20);
        edit->setFixedWidth(width);
        edit->end(false);
        edit->SetValue(value);
        QCOMPARE(edit->text(), QString::number(value));
        QCOMPARE(edit->cursorPosition(), 0);
        QVERIFY(edit->selectedText().isEmpty());
        edit->grab();  // lays the text out as painting does
        QVERIFY2(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < width / 4,
                 "the text's start is scrolled out of sight");

        edit->end(false);
        QTest::keyClick(edit, Qt::Key_7);
        QCOMPARE(edit->cursorPosition(), edit->text().size());
        edit->StepBy(1);  // the buttons set a new text too
        QCOMPARE(edit->cursorPosition(), 0);
    }

    // The date field and every other one-line text the program sets follow the same rule.
    void newTextInAPlainEditShowsItsStart()
    {
        QLineEdit edit(QStringLiteral("4000 B.C."));
        edit.setFixedWidth(73);
        edit.end(false);
        SetTextIfChanged(&edit, QStringLiteral("A text far wider than the field it goes into"));
        QCOMPARE(edit.cursorPosition(), 0);
        edit.setCursorPosition(3);
        SetTextIfChanged(&edit, edit.text());
        QCOMPARE(edit.cursorPosition(), 3);
    }

    void leavingIsForAnotherControlOnly_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("shown");
        QTest::newRow("to another control") << "control"
                                            << "539";
        QTest::newRow("another window activated") << "window"
                                                  << "600";
        QTest::newRow("a popup opened") << "popup"
                                        << "600";
    }

    void leavingIsForAnotherControlOnly()
    {
        QFETCH(QString, how);
        QFETCH(QString, shown);
        QtSpinEdit* edit = makeEdit(Kind::Turn, QStringLiteral("600"));
        QWidget otherWindow;
        QMenu menu;
        menu.addAction(QStringLiteral("item"));
        if (how == u"control") {
            other_->setFocus(Qt::MouseFocusReason);
        } else if (how == u"window") {
            otherWindow.show();
            otherWindow.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&otherWindow));
        } else {
            menu.popup(edit->mapToGlobal(QPoint(0, edit->height())));
            QTRY_VERIFY(menu.isVisible());
        }
        if (how != u"popup")  // a popup takes the focus events, not the focus
            QTRY_VERIFY(!edit->hasFocus());
        QCOMPARE(edit->text(), shown);
    }

    // A release counts once, when the key really goes up, wherever in the window the key went down.
    void releasesOfKeysPressedHere()
    {
        QtSpinEdit* edit = makeEdit(Kind::Turn, QStringLiteral("5"));
        edit->end(false);
        QSignalSpy released(edit, &QtSpinEdit::keyReleased);
        QTest::keyRelease(edit, Qt::Key_Tab);  // pressed on another control, moving the focus here
        QCOMPARE(released.count(), 1);
        QTest::keyPress(edit, Qt::Key_4);
        sendKey(edit, QEvent::KeyRelease, Qt::Key_4, true);  // X11's pair for a repeat
        sendKey(edit, QEvent::KeyPress, Qt::Key_4, true);
        QCOMPARE(released.count(), 1);
        QTest::keyRelease(edit, Qt::Key_4);
        QCOMPARE(released.count(), 2);
        QCOMPARE(edit->text(), QStringLiteral("544"));
    }

    // The key that closed a box over the window went down in the box: its release, arriving in the
    // edit when the box has gone, is none of the edit's. The keys after it are.
    void releaseOfTheKeyThatClosedABox()
    {
        QtSpinEdit* edit = makeEdit(Kind::Turn, QStringLiteral("5"));
        QSignalSpy released(edit, &QtSpinEdit::keyReleased);
        QWidget box;
        box.setWindowModality(Qt::ApplicationModal);
        box.setFocusPolicy(Qt::StrongFocus);
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QTRY_VERIFY(!edit->hasFocus());
        QTest::keyPress(&box, Qt::Key_Return);
        box.hide();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyRelease(edit, Qt::Key_Return);
        QCOMPARE(released.count(), 0);
        QTest::keyClick(edit, Qt::Key_Shift);
        QCOMPARE(released.count(), 1);
        QTest::keyRelease(edit, Qt::Key_Return);  // the next one is the user's again
        QCOMPARE(released.count(), 2);
    }

    // A platform repeat the toolkit did not flag: its press carries the release's time stamp. A
    // release waits for it, and counts before any other input is handled.
    void unflaggedRepeatOfThePlatform()
    {
        QtSpinEdit* edit = makeEdit(Kind::Turn, QString());
        QStringList textsReleased;
        connect(edit, &QtSpinEdit::keyReleased, this, [&] { textsReleased << edit->text(); });
        platformKey(edit, QEvent::KeyPress, Qt::Key_5, 14, 100);
        platformKey(edit, QEvent::KeyRelease, Qt::Key_5, 14, 500);
        platformKey(edit, QEvent::KeyPress, Qt::Key_5, 14, 500);
        QTest::qWait(100);
        QCOMPARE(textsReleased, QStringList{});
        platformKey(edit, QEvent::KeyRelease, Qt::Key_5, 14, 700);
        platformKey(edit, QEvent::KeyPress, Qt::Key_4, 13, 720);  // the next key settles it first
        QCOMPARE(textsReleased, QStringList{QStringLiteral("55")});
        platformKey(edit, QEvent::KeyRelease, Qt::Key_4, 13, 800);
        QTRY_COMPARE(textsReleased, (QStringList{QStringLiteral("55"), QStringLiteral("554")}));
    }

    void typing_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<QString>("after");  // the text after the key, from "12" with the caret at the end
        QTest::newRow("digit") << "C" << int(Qt::Key_3) << "3"
                               << "123";
        QTest::newRow("plus") << "C" << int(Qt::Key_Plus) << "+"
                              << "12+";
        QTest::newRow("minus") << "C" << int(Qt::Key_Minus) << "-"
                               << "12-";
        QTest::newRow("point, C locale") << "C" << int(Qt::Key_Period) << "."
                                         << "12.";
        QTest::newRow("comma, C locale") << "C" << int(Qt::Key_Comma) << ","
                                         << "12";
        QTest::newRow("comma, German") << "de_DE" << int(Qt::Key_Comma) << ","
                                       << "12,";
        QTest::newRow("point, German") << "de_DE" << int(Qt::Key_Period) << "."
                                       << "12";
        QTest::newRow("backspace") << "C" << int(Qt::Key_Backspace) << "\b"
                                   << "1";
        QTest::newRow("letter") << "C" << int(Qt::Key_A) << "a"
                                << "12";
        QTest::newRow("capital") << "C" << int(Qt::Key_X) << "X"
                                 << "12";
        QTest::newRow("dollar") << "C" << int(Qt::Key_Dollar) << "$"
                                << "12";
        QTest::newRow("space") << "C" << int(Qt::Key_Space) << " "
                               << "12";
        QTest::newRow("return") << "C" << int(Qt::Key_Return) << "\r"
                                << "12";
        QTest::newRow("keypad enter") << "C" << int(Qt::Key_Enter) << "\r"
                                      << "12";
    }

    void typing()
    {
        QFETCH(QString, locale);
        QFETCH(int, key);
        QFETCH(QString, keyText);
        QFETCH(QString, after);
        QLocale::setDefault(QLocale(locale));
        QtSpinEdit* edit = makeEdit(Kind::Turn, QStringLiteral("12"));
        edit->setCursorPosition(2);
        QSignalSpy refused(edit, &QtSpinEdit::characterRefused);
        QSignalSpy released(edit, &QtSpinEdit::keyReleased);
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), keyText, Qt::NoModifier);
        QCOMPARE(edit->text(), after);
        const bool accepted = after != QStringLiteral("12");
        QCOMPARE(refused.count(), accepted ? 0 : 1);
        QCOMPARE(released.count(), 1);
        QCOMPARE(released.first().at(0).toInt(), key);
    }

    void shortcutsAreNoCharacters()
    {
        QtSpinEdit* edit = makeEdit(Kind::Turn, QStringLiteral("12"));
        QSignalSpy refused(edit, &QtSpinEdit::characterRefused);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(edit->selectedText(), QStringLiteral("12"));
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("12"));
        QCOMPARE(refused.count(), 0);
    }

    void pastedTextIsNotFiltered()
    {
        QtSpinEdit* edit = makeEdit(Kind::Turn, QString());
        QSignalSpy refused(edit, &QtSpinEdit::characterRefused);
        QApplication::clipboard()->setText(QStringLiteral(" 1a 2"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral(" 1a 2"));
        QCOMPARE(refused.count(), 0);
        QCOMPARE(edit->Value(), 0);
    }
};

QTEST_MAIN(TestSpinEdit)
#include "test_spin_edit.moc"
