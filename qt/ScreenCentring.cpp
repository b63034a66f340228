// SPDX-License-Identifier: MIT
#include "ScreenCentring.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

ScreenCentring::ScreenCentring(QWidget* window)
    : QObject(window)
    , window_(window)
{
    centre();
    window_->installEventFilter(this);
}

bool ScreenCentring::centre()
{
    const QScreen* screen = window_->screen();
    if (!screen)
        return false;
    const QRect outer = window_->frameGeometry();
    const bool framed = outer.size() != window_->size();
    const QRect whole = screen->geometry();
    // move() places the frame's top left corner.
    const QPoint place = whole.topLeft() + QPoint((whole.width() - outer.width()) / 2, (whole.height() - outer.height()) / 2);
    if (window_->pos() != place)
        window_->move(place);
    return framed;
}

bool ScreenCentring::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == window_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)
        && window_->isVisible() && centre()) {
        window_->removeEventFilter(this);
        deleteLater();
    }
    return QObject::eventFilter(watched, event);
}
