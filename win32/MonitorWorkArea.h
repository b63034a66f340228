// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

// The work area (the screen without the taskbar) of the monitor the window is on, or of the primary
// monitor for a window on none.
[[nodiscard]] RECT MonitorWorkArea(HWND window);
