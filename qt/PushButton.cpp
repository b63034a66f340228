// SPDX-License-Identifier: MIT
#include "PushButton.h"

#include <QKeyEvent>

PushButton::PushButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
}

void PushButton::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}
