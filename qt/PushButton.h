// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>

// A push button that Enter presses as well as Space when it has the keyboard focus; Enter clicks at
// once, on the key going down, and a held Enter clicks only once.
class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
