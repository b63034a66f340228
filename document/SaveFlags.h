// SPDX-License-Identifier: MIT
#pragma once

#include "SaveImage.h"

#include <filesystem>
#include <string>

// The flags byte at FlagsOffset: the game's protect bit and the mark of a save by this editor.

// True when bit 7 of the file's flags byte is set. A file too short to hold the byte is not
// protected. Reads that one byte only, so a protected file is refused before it is loaded.
// Throws FileError when the file cannot be opened or read.
bool IsProtectedFile(const std::filesystem::path& fileName);

// The two bits as the loaded image holds them; false when the file was too short for the byte.
bool IsProtected(const SaveImage& image);
bool IsEdited(const SaveImage& image);
