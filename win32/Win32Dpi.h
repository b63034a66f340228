// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

// The dpi a window is drawn at and the system's metrics at a dpi, on every Windows from 7 SP1: the
// calls of Windows 10 (1607) where the system has them, else the monitor's dpi of Windows 8.1, else
// the one dpi of the whole system that Windows 7 and 8 have. The later calls are looked up at run
// time, so that the program still starts on a system without them.
namespace Win32Dpi {

// The later calls the system has (null where it has none), looked up once.
struct LaterCalls {
    UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;             // Windows 10 1607, user32
    int(WINAPI* getSystemMetricsForDpi)(int, UINT) = nullptr;  // Windows 10 1607, user32
    // GetDpiForMonitor: Windows 8.1, shcore; its type 0 is the effective dpi.
    HRESULT(WINAPI* getDpiForMonitor)(HMONITOR, int, UINT*, UINT*) = nullptr;
};
[[nodiscard]] const LaterCalls& SystemCalls();
// The calls the functions below use, SystemCalls() unless a test of the fallbacks hands others.
void UseCalls(const LaterCalls& calls);

// The dpi the window is drawn at: its own, or its monitor's, or the system's.
[[nodiscard]] int OfWindow(HWND window);
// GetSystemMetrics(index) at that dpi: the system's figure scaled from the system's dpi where the
// system cannot tell it for a dpi.
[[nodiscard]] int SystemMetric(int index, int dpi);
// The one dpi of the whole system (the only one on Windows 7 and 8).
[[nodiscard]] int OfSystem();

}  // namespace Win32Dpi
