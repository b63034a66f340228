// SPDX-License-Identifier: MIT
#pragma once

#include "SaveImage.h"

// The flags byte at FlagsOffset: the game's protect bit and the mark of a save by this editor.

// The two bits as the loaded image holds them; false when the file was too short for the byte.
bool IsProtected(const SaveImage& image);
bool IsEdited(const SaveImage& image);
