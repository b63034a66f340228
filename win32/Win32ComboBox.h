// SPDX-License-Identifier: MIT
#pragma once

#include "ComboBoxControl.h"
#include "UserEventGate.h"

#include <windows.h>

#include <string>
#include <vector>

// A COMBOBOX with CBS_DROPDOWN. Its change event is raised for what the user did: an item picked
// (Enter or a click in the open list, Up or Down while it is closed; the text field shows the item
// before the handler runs) or the text edited, which selects the item it names by ComboBoxRules.
// Browsing the open list with the arrow keys is no pick, and Esc or any other way of closing it
// without one leaves the item and the text shown before it opened.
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
    void selectTypedText();
    // Selects the item (-1: none) with the text in the field, raising nothing.
    void showInField(int item, const std::wstring& text);
    // The change for an item the user picked (-1: none), with its text shown.
    void raisePick(int item);
    // What the box shows now is what closing the open list without a pick leaves.
    void keepShown();

    HWND window_;
    UserEventGate change_;
    // While the list is open: what the box showed when it opened, or since the user last typed.
    bool open_ = false;
    int indexBeforeOpening_ = -1;
    std::wstring textBeforeOpening_;
    // The item a pick in the open list ran the change for: the selection change that follows it
    // once the list has closed is the same pick.
    int picked_ = -1;
    // The items as the box holds them: only these calls change them, and comparing here costs no
    // message to the box.
    std::vector<std::wstring> items_;
};
