// SPDX-License-Identifier: MIT
#include "MonitorWorkArea.h"

RECT MonitorWorkArea(HWND window)
{
    MONITORINFO monitor{};
    // GetMonitorInfoW fills the structure only when cbSize gives its size.
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}
