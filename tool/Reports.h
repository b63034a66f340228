// SPDX-License-Identifier: MIT
#pragma once

#include "SaveDocument.h"
#include "ToolLoad.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The three read-only commands, as text or as JSON (field names listed in the man page).

void PrintInfo(const SaveDocument& document, const std::vector<PlayerEntry>& players, bool json, std::ostream& out);

// Every city, or those whose owner byte was `owner` at load.
void PrintCities(const SaveDocument& document, std::optional<int> owner, bool json, std::ostream& out);

// The 82 advances as the bit of `slot` tells them. Throws ToolError when the advance words lie
// outside the file.
void PrintAdvances(const SaveDocument& document, int slot, bool json, std::ostream& out);
