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

// The folder of the remembered-folder file inside the user's configuration folder, and its name:
// fixed, so that a copy of the editor under another program name finds the same file.
inline constexpr const char* SaveDirFolderName = "quorvane-editor";
inline constexpr const char* SaveDirFileName = "savedir.ini";

// Where the remembered-folder file is in a configuration folder: folder/quorvane-editor/savedir.ini.
// Empty for an empty folder: where the system names no folder for the user's settings, no file can
// be kept (and none is kept below the working folder).
[[nodiscard]] std::filesystem::path SaveDirFileIn(const std::filesystem::path& configurationFolder);

// SaveDirFileIn(UserConfigurationFolder()): empty when the environment names no configuration or
// home folder.
[[nodiscard]] std::filesystem::path DefaultSaveDirFile();

// Why the folder of a chosen savegame is not remembered where no remembered-folder file can be
// kept; the load goes on after saying so.
[[nodiscard]] std::string UnkeptSaveDirMessage(std::string_view folder);

// True when something is at `fileName` (symbolic links followed); false also when a part of its
// folder is a file, as on Windows.
bool SaveDirFileExists(const std::filesystem::path& fileName);

// The file's first line without its line break. Only a regular file is read: a FIFO or a device
// there is refused at once instead of waiting on it. What cannot be read is never written over, so
// the message says to remove it.
std::string ReadSaveDirFile(const std::filesystem::path& fileName);

// The folder of a chosen file as the remembered folder keeps it: the name up to and including its
// last separator ("/", and on Windows "\\" too), or empty for a bare name.
[[nodiscard]] std::string FolderOfFile(std::string_view fileName);

// Makes the file's folder if needed and replaces the file by `line` and a line break, in one step.
void WriteSaveDirFile(const std::filesystem::path& fileName, const std::string& line);
