// SPDX-License-Identifier: MIT
#include "AfterPaint.h"

#include <QTimer>
#include <QWidget>

void AfterPaint::Run(QWidget* window, std::function<void()> work)
{
    // Tied to the top-level window, so destroying it cancels work still waiting.
    QTimer::singleShot(DelayMs, window->window(), std::move(work));
}
