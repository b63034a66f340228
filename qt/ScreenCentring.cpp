// SPDX-License-Identifier: MIT
#include "ScreenCentring.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

ScreenCentring::ScreenCentring(QWidget* window) : QObject(window), window_(window)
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
    QPoint place = whole.topLeft() + QPoint((whole.width() - outer.width()) / 2, (whole.height() - outer.height()) / 2);
    // A window larger than the screen would be centred with its title bar out of reach: its top
    // left corner stays on the area that panels leave free, and the rest reaches past the far edges.
    const QRect free = screen->availableGeometry();
    place.setX(std::max(place.x(), free.left()));
    place.setY(std::max(place.y(), free.top()));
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
