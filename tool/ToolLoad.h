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

// Loads the savegame as the window does: the same refusals (more than SaveBufCapacity bytes, not a
// regular file and, for an edit, a protected file, each a ToolError), the same read and the same
// one pass over the records. A report also reads a protected file, to show its flags, and opens
// the file for reading only; an edit opens it for writing too, as the window does.
std::vector<PlayerEntry> LoadForTool(SaveDocument& document, const std::string& fileName, LoadPurpose purpose);
