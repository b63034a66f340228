// SPDX-License-Identifier: MIT
#pragma once

#include "ListBoxControl.h"
#include "UserEventGate.h"

#include <windows.h>

// A LISTBOX with LBS_NOTIFY; its click event is raised from the LBN_SELCHANGE the user caused.
class Win32ListBox final : public ListBoxControl {
public:
    explicit Win32ListBox(HWND window) : window_(window) {}

    void Clear() override;
    void AddRow(const std::string& text) override;
    [[nodiscard]] int ItemIndex() const override;
    void SelectRow(int i) override;

    // A WM_COMMAND notification code from the list.
    void Notified(WORD code);
    [[nodiscard]] UserEventGate& Click() { return click_; }
    [[nodiscard]] HWND Window() const { return window_; }

private:
    HWND window_;
    UserEventGate click_;
};
