// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// A drop-down list with an editable text field, as the handlers use it. Texts are UTF-8. Nothing
// here raises the box's change event: that comes only from the user, picking an item (the text
// field then already shows it) or editing the text.
class ComboBoxControl {
public:
    virtual ~ComboBoxControl() = default;

    // Removes every item and empties the text field; no item is selected.
    virtual void Clear() = 0;
    // Appends an item after the last; the selection and the text field stay as they are.
    virtual void AddItem(const std::string& text) = 0;
    // Clear(), then AddItem() for each of the items in order. A box may keep the items that read
    // as before.
    virtual void SetItems(const std::vector<std::string>& items)
    {
        Clear();
        for (const std::string& item : items)
            AddItem(item);
    }
    // The selected item, counted from 0, or -1.
    [[nodiscard]] virtual int ItemIndex() const = 0;
    // Selects item i and shows its text; an i that names no item (-1 included) leaves no item
    // selected and the text field empty.
    virtual void SelectItem(int i) = 0;
    // The text of item i, or the empty text for an i that names no item.
    [[nodiscard]] virtual std::string ItemText(int i) const = 0;
    [[nodiscard]] virtual std::string Text() const = 0;
    // Replaces the text in the text field; an equal text changes nothing.
    virtual void SetText(const std::string& text) = 0;
};
