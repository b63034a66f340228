// SPDX-License-Identifier: MIT
#pragma once

#include "SaveDocument.h"

#include <string>
#include <vector>

// A player record that the load yielded, in file order.
struct PlayerEntry {
    int slot = 0;
    int civ = 0;
    std::string name;
};

enum class LoadPurpose { Report, Edit };

// The name that stands for standard input among a report's files.
inline constexpr const char* StandardInputName = "-";

// Loads the savegame as the window does: the same refusals (more than SaveBufCapacity bytes, not a
// regular file and, for an edit, a protected file, each a ToolError), the same read and the same
// one pass over the records. A report also reads a protected file, to show its flags, and opens
// the file for reading only, or reads standard input for "-"; an edit opens it for writing too, as
// the window does.
std::vector<PlayerEntry> LoadForTool(SaveDocument& document, const std::string& fileName, LoadPurpose purpose);

// An edit changes only what looks like a savegame, one in which the scan found a player record:
// a shell loop over the wrong files must not write into them. Throws ToolError unless `force`.
void RefuseUnlessSavegame(const std::vector<PlayerEntry>& players, const std::string& fileName, bool force);

// What a report says of a file in which no player record was found.
inline constexpr const char* NoPlayerFound = "no player record found: this does not look like a savegame";

// All of standard input, at most `limit` bytes and one more (so that the caller sees it was more).
[[nodiscard]] std::vector<uint8_t> ReadStandardInput(size_t limit);
