// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The rules of the combo box's text field, on its text (UTF-8) alone, for every toolkit.
namespace ComboBoxRules {

// The item that a text the user typed or pasted into the field selects: the first item whose text
// is exactly the typed one, case and all; -1 (no item) when none is.
[[nodiscard]] int ItemForTypedText(const std::vector<std::string>& items, std::string_view typed);

}  // namespace ComboBoxRules
