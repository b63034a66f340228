// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>

// A push button that Enter presses as well as Space when it has the keyboard focus; Enter clicks at
// once, on the key going down, and a held Enter clicks only once. Its mnemonic (Alt and the letter
// after the "&" of its caption) clicks at once too, on the key going down, before any key release
// reaches the control with the focus; the toolkit would click a tenth of a second later.
class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(const QString& caption, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
