// SPDX-License-Identifier: MIT
#include "NotebookStyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>

NotebookStyle::NotebookStyle(QObject* owner)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
    setParent(owner);
}

QRect NotebookStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    if (element == SE_TabWidgetTabContents && option)
        return option->rect.adjusted(PageOrigin.x(), PageOrigin.y(), -PageOrigin.x(), -PageOrigin.x());
    return QProxyStyle::subElementRect(element, option, widget);
}
