// SPDX-License-Identifier: MIT
#pragma once

#include "KeyReleaseFilter.h"

#include <QLineEdit>

#include <cstdint>
#include <optional>

class QTimer;
class QToolButton;

// A one-line integer edit with up and down buttons, whose value is always read from its text:
// - reading: leading blanks, then an optional sign and decimal digits within 32 bits, or "$" and up
//   to 32 bits of hexadecimal digits; any other text reads as MinValue; the result is never clamped;
// - setting: clamped into MinValue..MaxValue only when the two differ; equal bounds mean no range;
// - stepping (buttons, Up and Down keys): value read plus or minus 1 in wrapping 32-bit arithmetic,
//   then set as above;
// - leaving for another control of the window: a value read outside a real range is set again, so
//   it is clamped; the window losing the activation or a popup opening is no leaving;
// - typing: only digits, signs, the decimal separator and control characters other than Enter get
//   in; anything else beeps. Pasted text is not filtered.
// A key's release is reported once, when the key really goes up, wherever in the window it was
// pressed (a Tab that moved the focus here included): X11's auto-repeat releases are none, nor is
// the release of a key pressed in another window, such as the one that closed a box.
class SpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    int32_t MinValue() const { return minValue_; }
    int32_t MaxValue() const { return maxValue_; }
    void SetRange(int32_t minValue, int32_t maxValue);

    int32_t Value() const;
    void SetValue(int32_t value);
    void StepBy(int32_t delta);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    // The integer a text spells by the reading rule, or nothing.
    static std::optional<int32_t> ParseInteger(const QString& text);

signals:
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    void characterRefused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool acceptsCharacter(const QString& text) const;
    static int64_t keyIdentity(const QKeyEvent* event);
    bool repeatsPendingRelease(const QEvent* event) const;
    void settleRelease();
    void noteKeyInAnotherWindow(const QObject* receiver, const QEvent* event);
    void watchApplication();
    void placeButtons();

    int32_t minValue_ = 0;
    int32_t maxValue_ = 0;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    KeyReleaseFilter releaseFilter_;
    // The window lost the activation while the edit had the focus: keys go to another window.
    bool watchingOtherWindows_ = false;
    struct PendingRelease {
        int64_t identity;
        quint64 timestamp;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    std::optional<PendingRelease> pendingRelease_;  // a platform release that may yet prove a repeat
    QTimer* releaseTimer_ = nullptr;
};
