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

// A text of the command line or of the system (a file name, an argument, a message naming them) for
// a terminal: valid UTF-8 stays, control characters (C0, DEL and C1) are written as JSON writes
// them (\u001b), a byte that is no part of valid UTF-8 as \xff, and the backslash (not on Windows,
// where it separates the folders of a path) as \\.
[[nodiscard]] std::string ShownText(std::string_view utf8);
