// SPDX-License-Identifier: MIT
#pragma once

#include "SaveImage.h"
#include "TurnYearFields.h"

// What every save writes into the image just before the file: the editor's mark (bit 6 of the
// flags byte, the other bits kept), the turn and the year.
void StampForSave(SaveImage& image, TurnAndYear current);
