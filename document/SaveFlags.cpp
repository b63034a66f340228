// SPDX-License-Identifier: MIT
#include "SaveFlags.h"

#include "SaveLayout.h"

namespace {

bool flagSet(const SaveImage& image, uint8_t flag)
{
    // A file too short to hold the flags byte reads as every flag clear, whatever the image's tail
    // holds at that offset.
    return image.InFile(FlagsOffset, 1) && (image.ByteAt(FlagsOffset) & flag) != 0;
}

}  // namespace

bool IsProtected(const SaveImage& image)
{
    return flagSet(image, ProtectedFlag);
}

bool IsEdited(const SaveImage& image)
{
    return flagSet(image, EditedFlag);
}
