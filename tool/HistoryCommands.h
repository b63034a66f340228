// SPDX-License-Identifier: MIT
#pragma once

#include "Arguments.h"
#include "Edits.h"

// `history FILE`: the versions kept of the savegame, newest first, numbered from 1, with the time
// of the save that replaced each, its size, turn and year. Throws FileError when the history
// cannot be read.
[[nodiscard]] EditOutcome HistoryCommand(const Arguments& args);

// `restore FILE [VERSION]`: puts the version back (the newest when VERSION is not given: the bytes
// the last save replaced) through the checked save, which keeps what it replaces as a new version.
// Throws ToolError for a version that is not kept or a protected savegame, FileError when the
// file changed since it was read or cannot be written.
[[nodiscard]] EditOutcome RestoreCommand(const Arguments& args);
