// SPDX-License-Identifier: MIT
#include "TurnYearFields.h"

#include "SaveLayout.h"

TurnAndYear ReadTurnAndYear(const SaveImage& image)
{
    // Each field is cut to int16_t, so stored bytes FF FF read as -1, not 65535.
    return {static_cast<int16_t>(image.ByteToInt(TurnOffset)), static_cast<int16_t>(image.ByteToInt(YearOffset))};
}

void WriteTurnAndYear(SaveImage& image, TurnAndYear value)
{
    // The narrowing keeps the low 16 bits; a turn of 65537 is stored as 1.
    image.IntToByte(TurnOffset, static_cast<int16_t>(value.turn));
    image.IntToByte(YearOffset, static_cast<int16_t>(value.year));
}
