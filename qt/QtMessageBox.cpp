// SPDX-License-Identifier: MIT
#include "QtMessageBox.h"
#include "MessageBoxes.h"

#include <QString>

QtMessageBox::QtMessageBox(QWidget* parent) : parent_(parent)
{
}

// QString::fromStdString reads the text as UTF-8; the box shows over parent_.
void QtMessageBox::ShowMessage(const std::string& text)
{
    ::ShowMessage(parent_, QString::fromStdString(text));
}
