// SPDX-License-Identifier: MIT
#include "ErrorBoxAdapter.h"
#include "MessageBoxes.h"

#include <QString>

ErrorBoxAdapter::ErrorBoxAdapter(QWidget* parent)
    : parent_(parent)
{
}

void ErrorBoxAdapter::ShowErrorText(const std::string& text)
{
    // Converts the UTF-8 text to a QString and shows the box over parent_, which may be null.
    ShowErrorBoxText(parent_, QString::fromStdString(text));
}
