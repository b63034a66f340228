// SPDX-License-Identifier: MIT
#include "QtWaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

QtWaitCursor::~QtWaitCursor()
{
    ShowNormal();
}

void QtWaitCursor::ShowWaiting()
{
    if (shown_)
        return;
    shown_ = true;
    // The platform sends a cursor change to the display at once, event loop or not: the command
    // that waits holds the loop meanwhile, and no event may run inside it.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void QtWaitCursor::ShowNormal()
{
    if (!shown_)
        return;
    shown_ = false;
    QGuiApplication::restoreOverrideCursor();
}
