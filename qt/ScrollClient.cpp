// SPDX-License-Identifier: MIT
#include "ScrollClient.h"

#include <QChildEvent>
#include <QEvent>

// Starts at the designed size, and fitChildren never goes below it: a client sized to its children
// can shrink back only to this size.
ScrollClient::ScrollClient(QSize designed, QWidget* parent) : QWidget(parent), designed_(designed)
{
    resize(designed_);
}

void ScrollClient::childEvent(QChildEvent* event)
{
    // Each widget child becomes watched on being added, so its later moves and resizes refit the
    // client.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

bool ScrollClient::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        fitChildren();
    return QWidget::eventFilter(watched, event);
}

void ScrollClient::fitChildren()
{
    QSize needed = designed_;
    // Only direct children count. geometry().right() is the last pixel column, hence the +1: a
    // child at x 10 that is 300 wide needs a width of 310.
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        needed = needed.expandedTo(QSize(child->geometry().right() + 1, child->geometry().bottom() + 1));
    if (needed != size())
        resize(needed);
}
