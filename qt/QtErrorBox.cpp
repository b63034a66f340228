// SPDX-License-Identifier: MIT
#include "QtErrorBox.h"
#include "MessageBoxes.h"

#include <QString>

QtErrorBox::QtErrorBox(QWidget* parent) : parent_(parent)
{
}

void QtErrorBox::ShowErrorText(const std::string& text)
{
    // Converts the UTF-8 text and shows it with the error icon over parent_, which may be null.
    ShowErrorBoxText(parent_, QString::fromStdString(text));
}
