// SPDX-License-Identifier: MIT
#include "SaveFlags.h"

#include "ImageTransfer.h"
#include "SaveLayout.h"

namespace {

bool flagSet(const SaveImage& image, uint8_t flag)
{
    return image.InFile(FlagsOffset, 1) && (image.ByteAt(FlagsOffset) & flag) != 0;
}

}  // namespace

bool IsProtectedFile(const std::filesystem::path& fileName)
{
    return (ReadFileByte(fileName, FlagsOffset) & ProtectedFlag) != 0;
}

bool IsProtected(const SaveImage& image)
{
    return flagSet(image, ProtectedFlag);
}

bool IsEdited(const SaveImage& image)
{
    return flagSet(image, EditedFlag);
}
