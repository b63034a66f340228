// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QString>

// Setting a text that a control already holds changes nothing: no change event, and the caret and
// selection stay where the user left them. A new text shows from its start, the caret before its
// first character, so that a number wider than its edit shows its sign and first digits.
inline void SetTextIfChanged(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text) {
        edit->setText(text);
        edit->setCursorPosition(0);
    }
}

// A label sizes itself to its text.
inline void SetCaption(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
    label->adjustSize();
}
