// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// A single-selection list, as the handlers use it. Rows are UTF-8. Nothing here raises the list's
// click event: that comes only when the user selects a row with the mouse or the keyboard.
class ListBoxControl {
public:
    virtual ~ListBoxControl() = default;

    // Removes every row; no row is selected, and rows added next show from the first.
    virtual void Clear() = 0;
    // Appends a row after the last.
    virtual void AddRow(const std::string& text) = 0;
    // Clear(), then AddRow() for each of the rows in order. A list may keep the rows that read as
    // before, so that a list of the same names is not built and drawn again.
    virtual void SetRows(const std::vector<std::string>& rows)
    {
        Clear();
        for (const std::string& row : rows)
            AddRow(row);
    }
    // The selected row, counted from 0, or -1.
    [[nodiscard]] virtual int ItemIndex() const = 0;
    // Selects row i when i differs from ItemIndex(); a row that does not exist (row 0 of an empty
    // list among them) selects nothing.
    virtual void SelectRow(int i) = 0;
};
