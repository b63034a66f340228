// SPDX-License-Identifier: MIT
#include "Win32Dpi.h"

namespace Win32Dpi {

namespace {

constexpr int DefaultDpi = 96;
constexpr int EffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

template <typename Call>
Call lookUp(HMODULE module, const char* name)
{
    if (!module)
        return nullptr;
    // GetProcAddress hands out every export as one type; the caller names the export's own.
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

LaterCalls findCalls()
{
    LaterCalls calls;
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    calls.getDpiForWindow = lookUp<decltype(calls.getDpiForWindow)>(user32, "GetDpiForWindow");
    calls.getSystemMetricsForDpi = lookUp<decltype(calls.getSystemMetricsForDpi)>(user32, "GetSystemMetricsForDpi");
    if (!calls.getDpiForWindow) {
        // Only from System32: the folder the program was started from is no place to load a system
        // library from. Windows 7 without its 2011 loader update refuses the flag, and has no
        // shcore.dll anyway.
        const HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        calls.getDpiForMonitor = lookUp<decltype(calls.getDpiForMonitor)>(shcore, "GetDpiForMonitor");
    }
    return calls;
}

const LaterCalls*& usedCalls()
{
    static const LaterCalls* calls = &SystemCalls();
    return calls;
}

}  // namespace

const LaterCalls& SystemCalls()
{
    static const LaterCalls calls = findCalls();
    return calls;
}

void UseCalls(const LaterCalls& calls)
{
    usedCalls() = &calls;
}

int OfSystem()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : DefaultDpi;
}

int OfWindow(HWND window)
{
    const LaterCalls& calls = *usedCalls();
    if (calls.getDpiForWindow) {
        if (const UINT dpi = calls.getDpiForWindow(window); dpi > 0)
            return static_cast<int>(dpi);
    }
    if (calls.getDpiForMonitor) {
        UINT x = 0, y = 0;
        if (SUCCEEDED(calls.getDpiForMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), EffectiveDpi, &x, &y))
            && y > 0)
            return static_cast<int>(y);
    }
    return OfSystem();
}

int SystemMetric(int index, int dpi)
{
    const LaterCalls& calls = *usedCalls();
    if (calls.getSystemMetricsForDpi)
        return calls.getSystemMetricsForDpi(index, static_cast<UINT>(dpi));
    return MulDiv(GetSystemMetrics(index), dpi, OfSystem());
}

}  // namespace Win32Dpi
