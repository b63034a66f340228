// SPDX-License-Identifier: MIT
#include "NotebookStyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>

// The base is a new instance of the application's style, made by its name, so the proxy owns it
// without taking the application's own style. The owner deletes the proxy.
NotebookStyle::NotebookStyle(QPoint pageOrigin, QObject* owner)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    , pageOrigin_(pageOrigin)
{
    setParent(owner);
}

QRect NotebookStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    // With pageOrigin (4, 24) on a 705 by 465 notebook, the pages start at (4, 24) and are 697 by
    // 437.
    if (element == SE_TabWidgetTabContents && option)
        return option->rect.adjusted(pageOrigin_.x(), pageOrigin_.y(), -pageOrigin_.x(), -pageOrigin_.x());
    return QProxyStyle::subElementRect(element, option, widget);
}
