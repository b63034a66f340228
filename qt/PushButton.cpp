// SPDX-License-Identifier: MIT
#include "PushButton.h"

#include <QKeyEvent>
#include <QShortcutEvent>

PushButton::PushButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
}

bool PushButton::event(QEvent* event)
{
    // The only shortcut a button holds is its mnemonic. An ambiguous one (two controls with the same
    // letter) keeps the toolkit's way: the focus moves between them and nothing is clicked.
    if (event->type() == QEvent::Shortcut && isEnabled() && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        click();
        return true;
    }
    return QPushButton::event(event);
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
