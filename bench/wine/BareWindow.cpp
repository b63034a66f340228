// SPDX-License-Identifier: MIT
#include "BareWindow.h"
#include "LargeSave.h"
#include "MainLayout.h"
#include "MonitorWorkArea.h"
#include "SaveImage.h"
#include "Version.h"
#include "Win32ControlFont.h"
#include "Win32Dpi.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Window class name registered by the constructor and used to create the main window.
const wchar_t* const WindowClass = L"QuorvaneBareWindow";
// The editor's outer size at 96 dpi, and its label's place.
constexpr SIZE OuterSize{MainOuterWidth, MainOuterHeight};
// Label position in 96-dpi pixels; right and bottom are left plus width and top plus height, so
// 240 by 16, scaled by scaled() to the window's dpi.
constexpr RECT LabelAt{8, 40, 8 + 240, 40 + 16};
constexpr int BaseDpi = 96;
// Characters in the buffer the open dialog writes the chosen path into; it is passed as nMaxFile.
constexpr size_t NameCapacity = 32768;
// Description and pattern pairs, each null-terminated; the literal's own terminating null closes
// the list with the double null the dialog expects.
const wchar_t Filter[] = L"Savegames (*.SAV)\0*.SAV\0";

// MulDiv rounds the result, so 240 pixels at 144 dpi gives 360.
int scaled(int pixels, int dpi)
{
    return MulDiv(pixels, dpi, BaseDpi);
}

// Destroying the main window posts WM_QUIT, which ends the message loop; every other message gets
// default handling.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Raw counter ticks, not milliseconds; converting them needs the counter's frequency.
LONGLONG now()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

// Each char becomes one wchar_t with no conversion.
std::wstring widen(std::string_view text)
{
    return std::wstring(text.begin(), text.end());  // the caption is ASCII
}

}  // namespace

BareWindow::BareWindow()
{
    // The window is created at its 96-dpi size; its dpi is known only once it exists, so the label
    // and outer size are scaled afterwards.
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = WindowClass;
    RegisterClassExW(&wc);
    window_ = CreateWindowExW(0, WindowClass, widen(WindowCaption).c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, OuterSize.cx, OuterSize.cy, nullptr, nullptr, instance, nullptr);
    if (!window_)
        throw std::runtime_error("The bare window could not be created");
    const int dpi = Win32Dpi::OfWindow(window_);  // as the editor takes it
    font_ = CreateWin32ControlFont(dpi);
    label_ =
        CreateWindowExW(0, L"STATIC", L"File Size in bytes:", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                        scaled(LabelAt.left, dpi), scaled(LabelAt.top, dpi), scaled(LabelAt.right - LabelAt.left, dpi),
                        scaled(LabelAt.bottom - LabelAt.top, dpi), window_, nullptr, instance, nullptr);
    SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SetWindowPos(window_, nullptr, 0, 0, scaled(OuterSize.cx, dpi), scaled(OuterSize.cy, dpi),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BareWindow::~BareWindow()
{
    // Closing the window destroys it before the destructor runs, so DestroyWindow is called only
    // while it still exists.
    if (IsWindow(window_))
        DestroyWindow(window_);
    if (font_)
        DeleteObject(font_);
}

void BareWindow::Show(int showCommand)
{
    RECT frame{};
    GetWindowRect(window_, &frame);
    const RECT work = MonitorWorkArea(window_);
    // std::max keeps the top-left inside the work area when the window is larger: a work area 800
    // wide and a frame 1000 wide give 0 + (800 - 1000) / 2 = -100, so x = 0.
    const int x = std::max(work.left, work.left + (work.right - work.left - (frame.right - frame.left)) / 2);
    const int y = std::max(work.top, work.top + (work.bottom - work.top - (frame.bottom - frame.top)) / 2);
    SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, showCommand);
    // Paints at once, so the window is drawn before Show returns.
    UpdateWindow(window_);
}

bool BareWindow::Load()
{
    std::vector<wchar_t> name(NameCapacity, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = window_;
    ofn.lpstrFilter = Filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    // On the first load folder_ is empty and the dialog picks its own folder.
    ofn.lpstrInitialDir = folder_.empty() ? nullptr : folder_.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    const BOOL chosen = GetOpenFileNameW(&ofn);
    // Taken whether the dialog was accepted or cancelled.
    dialogReturnedAt_ = now();
    if (!chosen)
        return false;
    const std::wstring path = name.data();
    // Keeps the trailing backslash; a path without one gives npos + 1 = 0, an empty folder.
    folder_ = path.substr(0, path.find_last_of(L'\\') + 1);

    // One buffer for every load, as a program with a fixed-size image keeps it.
    static std::vector<char> image(static_cast<size_t>(SaveBufCapacity));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD read = 0;
    // One ReadFile of at most the buffer's size; a longer file is read only up to SaveBufCapacity
    // bytes.
    const BOOL ok = ReadFile(file, image.data(), static_cast<DWORD>(image.size()), &read, nullptr);
    CloseHandle(file);
    if (!ok)
        return false;
    // A scan that finds nothing reads every byte; what it finds goes into the label, so it is done.
    const bool found = std::memchr(image.data(), LargeSave::AbsentByte, read) != nullptr;
    // Taken after the scan, so the scan's time counts toward the read.
    readAt_ = now();
    const std::wstring text = L"File size in bytes: " + std::to_wstring(read) + (found ? L" *" : L"");
    SetWindowTextW(label_, text.c_str());
    return true;
}
