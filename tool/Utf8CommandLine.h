// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The tool speaks UTF-8 on every platform: its arguments, its file names and its output.

// The arguments after the program's name, in UTF-8. On Windows they come from the UTF-16 command
// line, so a name the console's code page cannot write arrives intact.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The file a UTF-8 argument names. Every file name of the tool becomes a path here: the narrow
// std::string constructor would read it in the ANSI code page on Windows.
std::filesystem::path PathOfArgument(const std::string& utf8);

// On a Windows console, shows the UTF-8 output as such; pipes and files get the bytes unchanged. The
// console gets its own code page back when the program ends, by exit or by Ctrl+C, Ctrl+Break or
// the console's closing: it is the user's console, shared with the shell. Call it after the signal
// handlers are set, so that its handler of those keys runs before theirs, which end the program.
void UseUtf8Console();
