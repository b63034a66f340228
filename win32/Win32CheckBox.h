// SPDX-License-Identifier: MIT
#pragma once

#include "CheckBoxControl.h"

#include <windows.h>

// A BUTTON with BS_AUTOCHECKBOX.
class Win32CheckBox final : public CheckBoxControl {
public:
    explicit Win32CheckBox(HWND window) : window_(window) {}
    // For a control whose window is made later than its wrapper (a page made after the window's
    // first paint): it takes its window here, before anything uses it.
    void Attach(HWND window) { window_ = window; }

    [[nodiscard]] bool Checked() const override;
    void SetChecked(bool checked) override;
    [[nodiscard]] HWND Window() const { return window_; }

private:
    HWND window_;
};
