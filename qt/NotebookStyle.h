// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

// The look of a tabbed notebook, with the pages' client area where the layout expects it: at
// pageOrigin in the notebook, as far in from its right side and its bottom as from its left, whatever
// the style would make of it.
class NotebookStyle : public QProxyStyle {
    Q_OBJECT
public:
    NotebookStyle(QPoint pageOrigin, QObject* owner);

    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;

private:
    QPoint pageOrigin_;
};
