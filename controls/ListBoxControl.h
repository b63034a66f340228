// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// A single-selection list, as the handlers use it. Rows are UTF-8. Nothing here raises the list's
// click event: that comes only when the user selects a row with the mouse or the keyboard.
class ListBoxControl {
public:
    virtual ~ListBoxControl() = default;

    // Removes every row; no row is selected.
    virtual void Clear() = 0;
    // Appends a row after the last.
    virtual void AddRow(const std::string& text) = 0;
    // The selected row, counted from 0, or -1.
    [[nodiscard]] virtual int ItemIndex() const = 0;
    // Selects row i when i differs from ItemIndex(); a row that does not exist (row 0 of an empty
    // list among them) selects nothing.
    virtual void SelectRow(int i) = 0;
};
