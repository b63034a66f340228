// SPDX-License-Identifier: MIT
// The integer edit as Qt delivers its events: key releases, leaving against activation and popups,
// typing in the locale's number format, shortcuts and pasting. Its value rules on every toolkit are
// in the shared control cases.
#include "SpinEdit.h"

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

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestSpinEdit : public QObject {
    Q_OBJECT

    // A shown window holding the edit under test and a button that can take the focus from it.
    std::unique_ptr<QWidget> window_;
    SpinEdit* edit_ = nullptr;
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

    SpinEdit* makeEdit(Kind kind, const QString& text)
    {
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        edit_ = new SpinEdit(window_.get());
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
        SpinEdit* edit = makeEdit(Kind::Turn, QStringLiteral("100"));
        QStringList textsReleased;
        connect(edit, &SpinEdit::keyReleased, this, [&] { textsReleased << edit->text(); });
        QTest::mouseClick(edit->upButton(), Qt::LeftButton);
        QTest::mouseClick(edit->downButton(), Qt::LeftButton);
        QTest::mouseClick(edit->downButton(), Qt::LeftButton);
        QCOMPARE(textsReleased, QStringList{});
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(textsReleased, QStringList{QStringLiteral("100")});
    }

    void leavingIsForAnotherControlOnly_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("shown");
        QTest::newRow("to another control") << "control" << "539";
        QTest::newRow("another window activated") << "window" << "600";
        QTest::newRow("a popup opened") << "popup" << "600";
    }

    void leavingIsForAnotherControlOnly()
    {
        QFETCH(QString, how);
        QFETCH(QString, shown);
        SpinEdit* edit = makeEdit(Kind::Turn, QStringLiteral("600"));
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

    // A release counts only for a key pressed in the edit, once, when the key really goes up.
    void releasesOfKeysPressedHere()
    {
        SpinEdit* edit = makeEdit(Kind::Turn, QStringLiteral("5"));
        edit->end(false);
        QSignalSpy released(edit, &SpinEdit::keyReleased);
        QTest::keyRelease(edit, Qt::Key_Return);  // pressed elsewhere, as the key that closed a box
        QCOMPARE(released.count(), 0);
        QTest::keyPress(edit, Qt::Key_4);
        sendKey(edit, QEvent::KeyRelease, Qt::Key_4, true);  // X11's pair for a repeat
        sendKey(edit, QEvent::KeyPress, Qt::Key_4, true);
        QCOMPARE(released.count(), 0);
        QTest::keyRelease(edit, Qt::Key_4);
        QCOMPARE(released.count(), 1);
        QCOMPARE(edit->text(), QStringLiteral("544"));
        QTest::keyRelease(edit, Qt::Key_4);
        QCOMPARE(released.count(), 1);
    }

    // A platform repeat the toolkit did not flag: its press carries the release's time stamp. A
    // release waits for it, and counts before any other input is handled.
    void unflaggedRepeatOfThePlatform()
    {
        SpinEdit* edit = makeEdit(Kind::Turn, QString());
        QStringList textsReleased;
        connect(edit, &SpinEdit::keyReleased, this, [&] { textsReleased << edit->text(); });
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
        QTest::newRow("digit") << "C" << int(Qt::Key_3) << "3" << "123";
        QTest::newRow("plus") << "C" << int(Qt::Key_Plus) << "+" << "12+";
        QTest::newRow("minus") << "C" << int(Qt::Key_Minus) << "-" << "12-";
        QTest::newRow("point, C locale") << "C" << int(Qt::Key_Period) << "." << "12.";
        QTest::newRow("comma, C locale") << "C" << int(Qt::Key_Comma) << "," << "12";
        QTest::newRow("comma, German") << "de_DE" << int(Qt::Key_Comma) << "," << "12,";
        QTest::newRow("point, German") << "de_DE" << int(Qt::Key_Period) << "." << "12";
        QTest::newRow("backspace") << "C" << int(Qt::Key_Backspace) << "\b" << "1";
        QTest::newRow("letter") << "C" << int(Qt::Key_A) << "a" << "12";
        QTest::newRow("capital") << "C" << int(Qt::Key_X) << "X" << "12";
        QTest::newRow("dollar") << "C" << int(Qt::Key_Dollar) << "$" << "12";
        QTest::newRow("space") << "C" << int(Qt::Key_Space) << " " << "12";
        QTest::newRow("return") << "C" << int(Qt::Key_Return) << "\r" << "12";
        QTest::newRow("keypad enter") << "C" << int(Qt::Key_Enter) << "\r" << "12";
    }

    void typing()
    {
        QFETCH(QString, locale);
        QFETCH(int, key);
        QFETCH(QString, keyText);
        QFETCH(QString, after);
        QLocale::setDefault(QLocale(locale));
        SpinEdit* edit = makeEdit(Kind::Turn, QStringLiteral("12"));
        edit->setCursorPosition(2);
        QSignalSpy refused(edit, &SpinEdit::characterRefused);
        QSignalSpy released(edit, &SpinEdit::keyReleased);
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), keyText, Qt::NoModifier);
        QCOMPARE(edit->text(), after);
        const bool accepted = after != QStringLiteral("12");
        QCOMPARE(refused.count(), accepted ? 0 : 1);
        QCOMPARE(released.count(), 1);
        QCOMPARE(released.first().at(0).toInt(), key);
    }

    void shortcutsAreNoCharacters()
    {
        SpinEdit* edit = makeEdit(Kind::Turn, QStringLiteral("12"));
        QSignalSpy refused(edit, &SpinEdit::characterRefused);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(edit->selectedText(), QStringLiteral("12"));
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("12"));
        QCOMPARE(refused.count(), 0);
    }

    void pastedTextIsNotFiltered()
    {
        SpinEdit* edit = makeEdit(Kind::Turn, QString());
        QSignalSpy refused(edit, &SpinEdit::characterRefused);
        QApplication::clipboard()->setText(QStringLiteral(" 1a 2"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral(" 1a 2"));
        QCOMPARE(refused.count(), 0);
        QCOMPARE(edit->Value(), 0);
    }
};

QTEST_MAIN(TestSpinEdit)
#include "test_spin_edit.moc"
