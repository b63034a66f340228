// SPDX-License-Identifier: MIT
#pragma once

#include "SaveImage.h"

#include <cstdint>

// The turn and the calendar year, each a signed 16-bit field of the image.
struct TurnAndYear {
    int32_t turn = 0;
    int32_t year = 0;
};

TurnAndYear ReadTurnAndYear(const SaveImage& image);

// Stores the low 16 bits of each.
void WriteTurnAndYear(SaveImage& image, TurnAndYear value);
