// SPDX-License-Identifier: MIT
#include "ComboBoxRules.h"

#include <algorithm>

// The first exact match wins: items {"a","b","a"} with typed "a" give 0; an empty list gives -1.
int ComboBoxRules::ItemForTypedText(const std::vector<std::string>& items, std::string_view typed)
{
    const auto found = std::find(items.begin(), items.end(), typed);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}
