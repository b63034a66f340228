// SPDX-License-Identifier: MIT
#pragma once

#include "WaitCursorControl.h"

#include <windows.h>

// The system's busy pointer, set for the thread's windows while a command waits; the pointer the
// window had comes back after, and the next mouse move sets the usual one anyway.
class Win32WaitCursor : public WaitCursorControl {
public:
    void ShowWaiting() override;
    void ShowNormal() override;

private:
    HCURSOR before_ = nullptr;
    bool shown_ = false;
};
