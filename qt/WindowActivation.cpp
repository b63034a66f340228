// SPDX-License-Identifier: MIT
#include "WindowActivation.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget>& owed()
{
    // Only one window is owed at a time, so a later Owe replaces an earlier one. QPointer reads
    // null once that widget is destroyed.
    static QPointer<QWidget> window;
    return window;
}

}  // namespace

void WindowActivation::Owe(QWidget* window)
{
    owed() = window;
}

void WindowActivation::Settle()
{
    if (QWidget* window = owed()) {
        owed() = nullptr;
        QApplication::setActiveWindow(window);
    }
}
