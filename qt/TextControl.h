// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QString>

// Setting a text that a control already holds changes nothing: no change event, and the caret and
// selection stay where the user left them.
inline void SetTextIfChanged(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// A label sizes itself to its text.
inline void SetCaption(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
    label->adjustSize();
}
