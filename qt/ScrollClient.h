// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>
#include <QWidget>

// The client area of a window inside its scroll area: the size the layout was drawn for, grown to
// hold any control that reaches past it (a label showing a long path), so that scroll bars appear.
class ScrollClient : public QWidget {
    Q_OBJECT
public:
    explicit ScrollClient(QSize designed, QWidget* parent = nullptr);

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitChildren();

    QSize designed_;
};
