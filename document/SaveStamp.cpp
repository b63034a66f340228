// SPDX-License-Identifier: MIT
#include "SaveStamp.h"

#include "SaveLayout.h"

// Sets only bit 6; the protected bit and the others stay as loaded.
void StampForSave(SaveImage& image, TurnAndYear current)
{
    image.SetByteAt(FlagsOffset, image.ByteAt(FlagsOffset) | EditedFlag);
    WriteTurnAndYear(image, current);
}
