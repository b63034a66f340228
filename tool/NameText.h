// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The savegame's names are Latin-1 bytes, written by the game or by anyone who edited the file
// (TextEncoding.h has the plain conversion, for JSON).

// The name in UTF-8 for a terminal: control characters (C0, DEL and C1) and the backslash are
// written as JSON writes them (\u001b, \\), so that a name can neither send the terminal a command
// nor forge a line of the report.
[[nodiscard]] std::string TerminalText(std::string_view latin1);
