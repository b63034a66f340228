// SPDX-License-Identifier: MIT
#pragma once

#include "KeyReleaseFilter.h"
#include "SpinEditControl.h"

#include <QLineEdit>

#include <cstdint>
#include <optional>

class QTimer;
class QToolButton;

// A one-line integer edit with up and down buttons, whose value is always read from its text by the
// spin edit's rules (SpinEditControl, SpinEditRules): the buttons and the Up and Down keys step it,
// the focus moving to another control of the window leaves it (the window losing the activation or
// a popup opening is no leaving), and a typed character the rules refuse beeps. Pasted text is not
// filtered.
// A key's release is reported once, when the key really goes up, wherever in the window it was
// pressed (a Tab that moved the focus here included): X11's auto-repeat releases are none, nor is
// the release of a key pressed in another window, such as the one that closed a box, or of a key
// still down when a box opened over the window (KeyReleaseFilter).
class QtSpinEdit : public QLineEdit, public SpinEditControl {
    Q_OBJECT
public:
    explicit QtSpinEdit(QWidget* parent = nullptr);

    [[nodiscard]] std::string Text() const override;
    void SetText(const std::string& text) override;

    [[nodiscard]] QToolButton* upButton() const { return up_; }
    [[nodiscard]] QToolButton* downButton() const { return down_; }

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
    // Whether every character of a key's text gets in by the typing rule.
    static bool acceptsCharacter(const QString& text);
    static int64_t keyIdentity(const QKeyEvent* event);
    bool repeatsPendingRelease(const QEvent* event) const;
    void settleRelease();
    void noteKeyInAnotherWindow(const QObject* receiver, const QEvent* event);
    void watchApplication();
    void placeButtons();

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
