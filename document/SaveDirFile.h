// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// The remembered-folder file: one line of text, the folder the open dialog starts in. Failures
// throw FileError naming the file and the reason.

// The longest first line that is read; a longer one is cut there. No folder name is that long, and
// a huge file without a line break must not be read whole.
inline constexpr size_t SaveDirLineLimit = 4096;

// True when something is at `fileName` (symbolic links followed).
bool SaveDirFileExists(const std::filesystem::path& fileName);

// The file's first line without its line break. Only a regular file is read: a FIFO or a device
// there is refused at once instead of waiting on it.
std::string ReadSaveDirFile(const std::filesystem::path& fileName);

// The folder of a chosen file as the remembered folder keeps it: the name up to and including its
// last separator ("/", and on Windows "\\" too), or empty for a bare name.
[[nodiscard]] std::string FolderOfFile(std::string_view fileName);

// Makes the file's folder if needed and replaces the file by `line` and a line break, in one step.
void WriteSaveDirFile(const std::filesystem::path& fileName, const std::string& line);
