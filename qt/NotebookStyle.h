// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

// The look of a tabbed notebook, with the pages' client area where the layout expects it: at 4, 24
// in the notebook, 4 pixels in from its sides and bottom, whatever the style would make of it.
class NotebookStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr QPoint PageOrigin{4, 24};

    explicit NotebookStyle(QObject* owner);

    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
};
