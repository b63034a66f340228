// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>

// The least a Windows program that shows a savegame's size does: a window of the editor's outer
// size, font and title with one label, and a load by the system's open dialog, a read of the whole
// file, one memchr over it and the label set. The baseline of bench/wine-window-timings.
class BareWindow {
public:
    BareWindow();
    ~BareWindow();
    BareWindow(const BareWindow&) = delete;
    BareWindow& operator=(const BareWindow&) = delete;

    // Centred on the work area, shown and painted.
    void Show(int showCommand);
    // The open dialog, then the file read and the label set; false when the dialog was cancelled or
    // the file could not be read.
    [[nodiscard]] bool Load();
    // QueryPerformanceCounter's count when the last load's dialog returned, and when its file had
    // been read and scanned.
    [[nodiscard]] LONGLONG DialogReturnedAt() const { return dialogReturnedAt_; }
    [[nodiscard]] LONGLONG ReadAt() const { return readAt_; }
    [[nodiscard]] HWND Window() const { return window_; }

private:
    HWND window_ = nullptr;
    HWND label_ = nullptr;
    HFONT font_ = nullptr;
    LONGLONG dialogReturnedAt_ = 0;
    LONGLONG readAt_ = 0;
    std::wstring folder_;  // the last file's, where the next dialog opens, as the editor remembers it
};
