// SPDX-License-Identifier: MIT
#pragma once

#include "SaveDocument.h"
#include "ToolJson.h"
#include "ToolLoad.h"

#include <optional>
#include <string>
#include <vector>

// The three read-only commands on one loaded file: the text to print, or the members of its JSON
// document (listed in the man page), `json` deciding which. Names from the savegame reach the text
// only through TerminalText. Each JSON report says whether a player record was found
// ("looks_like_savegame"); the info text says so too.
struct ReportOutput {
    std::string text;
    Json json;
};

[[nodiscard]] ReportOutput InfoReport(const SaveDocument& document, const std::vector<PlayerEntry>& players, bool json);

// Every city, or those whose owner byte was `owner` at load.
[[nodiscard]] ReportOutput CitiesReport(const SaveDocument& document, const std::vector<PlayerEntry>& players,
                                        std::optional<int> owner, bool json);

// The 82 advances as the bit of `slot` tells them. Throws ToolError when the advance words lie
// outside the file.
[[nodiscard]] ReportOutput AdvancesReport(const SaveDocument& document, const std::vector<PlayerEntry>& players,
                                          int slot, bool json);
