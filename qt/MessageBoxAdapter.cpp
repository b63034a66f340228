// SPDX-License-Identifier: MIT
#include "MessageBoxAdapter.h"
#include "MessageBoxes.h"

#include <QString>

MessageBoxAdapter::MessageBoxAdapter(QWidget* parent)
    : parent_(parent)
{
}

// Converts the UTF-8 text to a QString and shows it in the plain message box over parent_.
void MessageBoxAdapter::ShowMessage(const std::string& text)
{
    ::ShowMessage(parent_, QString::fromStdString(text));
}
