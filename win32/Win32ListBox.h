// SPDX-License-Identifier: MIT
#pragma once

#include "ListBoxControl.h"
#include "UserEventGate.h"

#include <windows.h>

// A LISTBOX with LBS_NOTIFY; its click event is raised from the LBN_SELCHANGE the user caused.
class Win32ListBox final : public ListBoxControl {
public:
    explicit Win32ListBox(HWND window) : window_(window) {}
    // For a control whose window is made later than its wrapper (a page made after the window's
    // first paint): it takes its window here, before anything uses it.
    void Attach(HWND window) { window_ = window; }

    void Clear() override;
    void AddRow(const std::string& text) override;
    [[nodiscard]] int ItemIndex() const override;
    void SelectRow(int i) override;

    // A WM_COMMAND notification code from the list.
    void Notified(WORD code);
    // Draws the rows added since the list last drew: a fill holds the list's drawing, so that its
    // rows and scroll bar are drawn once, not once a row (each costs about a millisecond under Wine).
    void ReleaseRedraw();
    [[nodiscard]] UserEventGate& Click() { return click_; }
    [[nodiscard]] HWND Window() const { return window_; }

private:
    HWND window_;
    UserEventGate click_;
    bool redrawHeld_ = false;
};
