// SPDX-License-Identifier: MIT
#include "QtSpinEdit.h"
#include "SpinEditRules.h"
#include "TextControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int ButtonWidth = 15;
// How long a key release waits for the press of an auto-repeat; far below any repeat interval.
constexpr int RepeatPressWaitMs = 30;

}  // namespace

QtSpinEdit::QtSpinEdit(QWidget* parent) : QLineEdit(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {up_, down_}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setCursor(Qt::ArrowCursor);
        button->setIconSize(QSize(7, 4));
    }
    connect(up_, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { StepBy(-1); });
    releaseTimer_ = new QTimer(this);
    releaseTimer_->setSingleShot(true);
    releaseTimer_->setInterval(RepeatPressWaitMs);
    connect(releaseTimer_, &QTimer::timeout, this, &QtSpinEdit::settleRelease);
    setTextMargins(0, 0, ButtonWidth, 0);
    setText(QStringLiteral("0"));
}

std::string QtSpinEdit::Text() const
{
    return text().toStdString();
}

void QtSpinEdit::SetText(const std::string& text)
{
    SetTextIfChanged(this, QString::fromStdString(text));
}

bool QtSpinEdit::acceptsCharacter(const QString& text)
{
    // An empty text is no character: arrows, Home, End and the like.
    const QList<uint> separator = QLocale().decimalPoint().toUcs4();
    const char32_t decimalSeparator = separator.isEmpty() ? U'.' : char32_t(separator.first());
    for (const uint c : text.toUcs4())
        if (!SpinEditRules::AcceptsCharacter(char32_t(c), decimalSeparator))
            return false;
    return true;
}

int64_t QtSpinEdit::keyIdentity(const QKeyEvent* event)
{
    // The physical key where the platform names it: Shift let go before a digit turns the digit's
    // key code from "%" back into "5", and that is still the key that was pressed.
    if (event->nativeScanCode() != 0)
        return event->nativeScanCode();
    return (int64_t{1} << 32) | static_cast<uint32_t>(event->key());
}

bool QtSpinEdit::repeatsPendingRelease(const QEvent* event) const
{
    if (!pendingRelease_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The shortcut check before a press does not always carry the scan code or the time stamp: the
    // same key lets it by, and the press itself decides.
    if (event->type() == QEvent::ShortcutOverride)
        return key->key() == pendingRelease_->key;
    return keyIdentity(key) == pendingRelease_->identity && key->timestamp() == pendingRelease_->timestamp;
}

void QtSpinEdit::settleRelease()
{
    if (!pendingRelease_)
        return;
    const PendingRelease release = *pendingRelease_;
    pendingRelease_.reset();
    releaseTimer_->stop();
    watchApplication();
    emit keyReleased(release.key, release.modifiers);
}

void QtSpinEdit::watchApplication()
{
    // One filter on the application serves both watches; installing it again only moves it.
    if (pendingRelease_ || watchingOtherWindows_)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void QtSpinEdit::noteKeyInAnotherWindow(const QObject* receiver, const QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return;
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    if (widget == nullptr || widget->window() == window())
        return;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (press)
        releaseFilter_.KeyPressedInAnotherWindow(keyIdentity(key));
    else if (!key->isAutoRepeat())
        releaseFilter_.KeyReleasedInAnotherWindow(keyIdentity(key));
}

bool QtSpinEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watchingOtherWindows_)
        noteKeyInAnotherWindow(watched, event);
    if (!pendingRelease_)
        return QLineEdit::eventFilter(watched, event);
    // The release waits for the next input anywhere: the press that repeats it makes it none, and
    // anything else lets it count before that input is handled.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        if (repeatsPendingRelease(event)) {
            if (event->type() == QEvent::KeyPress) {
                pendingRelease_.reset();
                releaseTimer_->stop();
                watchApplication();
            }
        } else {
            settleRelease();
        }
        break;
    default:
        break;
    }
    return QLineEdit::eventFilter(watched, event);
}

void QtSpinEdit::keyPressEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat())
        releaseFilter_.KeyPressedInEdit(keyIdentity(event));
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        StepBy(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    // With Ctrl (Cmd) held a key is a shortcut, whatever text the platform attaches to it ("v" for
    // Ctrl+V on some): the clipboard keys must work, and the line edit types no text for them.
    // Ctrl+Alt is AltGr on some keyboards and stays filtered.
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shortcut = (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
    if (!shortcut && !acceptsCharacter(event->text())) {
        QApplication::beep();
        emit characterRefused();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void QtSpinEdit::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    // X11 sends a release before every repeated press of a held key; the key is still down.
    if (event->isAutoRepeat())
        return;
    if (!releaseFilter_.KeyReleasedInEdit(keyIdentity(event)))
        return;  // pressed in another window, for instance the key that closed a message box
    if (event->nativeScanCode() == 0) {
        emit keyReleased(event->key(), event->modifiers());
        return;
    }
    // The toolkit flags a repeat only when the press that follows its release has already arrived,
    // and sometimes it has not. A repeat's press carries the release's time stamp: wait for it.
    pendingRelease_ = PendingRelease{keyIdentity(event), event->timestamp(), event->key(), event->modifiers()};
    watchApplication();
    releaseTimer_->start();
    event->accept();  // passed on to the window, it would count as the next input
}

void QtSpinEdit::focusInEvent(QFocusEvent* event)
{
    watchingOtherWindows_ = false;
    watchApplication();
    QLineEdit::focusInEvent(event);
}

void QtSpinEdit::focusOutEvent(QFocusEvent* event)
{
    // A box or a dialog over the window takes the keys until the focus comes back here, those still
    // down included; the release of a key it took may still arrive here.
    const bool toAnotherWindow = event->reason() == Qt::ActiveWindowFocusReason;
    if (toAnotherWindow)
        releaseFilter_.AnotherWindowTookTheKeys();
    settleRelease();
    if (toAnotherWindow) {
        watchingOtherWindows_ = true;
        watchApplication();
    }
    const QWidget* next = QApplication::focusWidget();
    const bool toAnotherControl = event->reason() != Qt::ActiveWindowFocusReason
                                  && event->reason() != Qt::PopupFocusReason && next != nullptr
                                  && next->window() == window();
    if (toAnotherControl)
        Leave();
    QLineEdit::focusOutEvent(event);
}

void QtSpinEdit::wheelEvent(QWheelEvent* event)
{
    // A wheel passing over an edit without the focus must change nothing.
    event->ignore();
}

void QtSpinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeButtons();
}

void QtSpinEdit::placeButtons()
{
    const int h = height() - 2;
    const int upHeight = h / 2;
    up_->setGeometry(width() - ButtonWidth - 1, 1, ButtonWidth, upHeight);
    down_->setGeometry(width() - ButtonWidth - 1, 1 + upHeight, ButtonWidth, h - upHeight);
}
