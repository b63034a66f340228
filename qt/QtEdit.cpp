// SPDX-License-Identifier: MIT
#include "QtEdit.h"
#include "TextControl.h"

#include <QLineEdit>

QtEdit::QtEdit(QLineEdit* edit) : edit_(edit)
{
}

std::string QtEdit::Text() const
{
    // toStdString gives UTF-8, the same encoding SetText reads back with fromStdString.
    return edit_->text().toStdString();
}

void QtEdit::SetText(const std::string& text)
{
    SetTextIfChanged(edit_, QString::fromStdString(text));
}
