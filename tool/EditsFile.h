// SPDX-License-Identifier: MIT
#pragma once

#include "Edits.h"

#include <string>
#include <string_view>
#include <vector>

// The edits of `apply`, from the JSON text of an edits file: an array of changes, or an edit's
// --json output, whose "changes" it takes. Each change is an object with "field" and "new", and
// "city" (owner and the figures) or "slot" and "advance" (known; "caption" may name the advance
// instead, or must match it). "old" and "offset", where given, must match the file; the editor's
// mark ("edited") may stand in the list with "new": true and changes nothing, since every save
// sets it. Any other member is refused, so that a misspelt one is not passed over. Throws
// ToolError naming `name` and the change.
// An edits file is read whole; no list of edits of one savegame comes near this.
inline constexpr size_t EditsFileLimit = size_t{16} * 1024 * 1024;

[[nodiscard]] std::vector<FieldEdit> EditsFromJson(std::string_view text, const std::string& name);
