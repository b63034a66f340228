// SPDX-License-Identifier: MIT
#pragma once

#include "SaveDocument.h"
#include "ToolLoad.h"

#include <optional>
#include <string>
#include <vector>

// The three read-only commands: the text to print, or the JSON document (its members are listed
// in the man page). Names from the savegame reach the text only through TerminalText.

[[nodiscard]] std::string InfoReport(const SaveDocument& document, const std::vector<PlayerEntry>& players, bool json);

// Every city, or those whose owner byte was `owner` at load.
[[nodiscard]] std::string CitiesReport(const SaveDocument& document, std::optional<int> owner, bool json);

// The 82 advances as the bit of `slot` tells them. Throws ToolError when the advance words lie
// outside the file.
[[nodiscard]] std::string AdvancesReport(const SaveDocument& document, int slot, bool json);
