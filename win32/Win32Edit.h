// SPDX-License-Identifier: MIT
#pragma once

#include "EditControl.h"

#include <windows.h>

// A one-line EDIT.
class Win32Edit final : public EditControl {
public:
    explicit Win32Edit(HWND window) : window_(window) {}
    // For a control whose window is made later than its wrapper (a page made after the window's
    // first paint): it takes its window here, before anything uses it.
    void Attach(HWND window) { window_ = window; }

    [[nodiscard]] std::string Text() const override;
    void SetText(const std::string& text) override;
    [[nodiscard]] HWND Window() const { return window_; }

private:
    HWND window_;
};
