// SPDX-License-Identifier: MIT
#pragma once

#include "ComboBoxControl.h"
#include "UserEventGate.h"

#include <windows.h>

#include <string>
#include <vector>

// A COMBOBOX with CBS_DROPDOWN. Its change event is raised from CBN_SELCHANGE and CBN_EDITCHANGE
// that the user caused; for a picked item the text field shows it before the handler runs.
class Win32ComboBox final : public ComboBoxControl {
public:
    explicit Win32ComboBox(HWND window) : window_(window) {}
    // For a control whose window is made later than its wrapper (a page made after the window's
    // first paint): it takes its window here, before anything uses it.
    void Attach(HWND window) { window_ = window; }

    void Clear() override;
    void AddItem(const std::string& text) override;
    void SetItems(const std::vector<std::string>& items) override;
    [[nodiscard]] int ItemIndex() const override;
    void SelectItem(int i) override;
    [[nodiscard]] std::string ItemText(int i) const override;
    [[nodiscard]] std::string Text() const override;
    void SetText(const std::string& text) override;

    // A WM_COMMAND notification code from the box.
    void Notified(WORD code);
    [[nodiscard]] UserEventGate& Change() { return change_; }
    [[nodiscard]] HWND Window() const { return window_; }

private:
    [[nodiscard]] int count() const;

    HWND window_;
    UserEventGate change_;
    // The items as the box holds them: only these calls change them, and comparing here costs no
    // message to the box.
    std::vector<std::wstring> items_;
};
