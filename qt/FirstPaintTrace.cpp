// SPDX-License-Identifier: MIT
#include "FirstPaintTrace.h"

#include "StageTrace.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

void FirstPaintTrace::Watch(QWidget* window)
{
    if (!StageTrace::On())
        return;
    auto* trace = new FirstPaintTrace(window);
    window->installEventFilter(trace);
    if (QWindow* handle = window->windowHandle())
        handle->installEventFilter(trace);
}

bool FirstPaintTrace::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && !exposed_ && !watched->isWidgetType()) {
        exposed_ = true;
        StageTrace::Mark("exposed");
        // The first expose paints the whole window before it returns, and a queued call runs after.
        QMetaObject::invokeMethod(
            this, [] { StageTrace::Mark("painted"); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
