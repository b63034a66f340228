// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QWidget;

// Runs work that the user need not wait for after the window has painted what the running handler
// changed. Qt paints a changed window within its update throttle (5 ms at 60 Hz) once the handler
// has returned; the work waits DelayMs, a few frames, so the paint comes first. Work not yet run
// when the window is destroyed is dropped, so it must own nothing that needs it to run.
class AfterPaint {
public:
    static constexpr int DelayMs = 30;

    static void Run(QWidget* window, std::function<void()> work);
};
