// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The savegame's names are Latin-1; the controls, the tool's output and file names take UTF-8.

// Each byte of `latin1` as the letter it codes, in UTF-8.
[[nodiscard]] std::string Latin1ToUtf8(std::string_view latin1);

// The file a UTF-8 name names, on every platform: the narrow std::string constructor of a path
// would read it in the ANSI code page on Windows.
[[nodiscard]] std::filesystem::path PathFromUtf8(std::string_view utf8);
