// SPDX-License-Identifier: MIT
#include "SavegameFile.h"

#include "SaveFlags.h"
#include "SaveStamp.h"

#include <stdexcept>

LoadResult LoadSavegame(SaveDocument& document, const std::filesystem::path& fileName)
{
    if (IsProtectedFile(fileName))
        return LoadResult::Protected;
    document.LoadedIdentity = ReadImage(document.Image, fileName);
    document.LoadedFile = fileName;
    return LoadResult::Loaded;
}

void SaveSavegame(SaveDocument& document)
{
    if (document.LoadedFile.empty())
        throw std::logic_error("no savegame is loaded");
    StampForSave(document.Image, {document.CurTurn, document.CurYear});
    // Refused when the file is no longer the one loaded; after the save ours is the one to compare.
    WriteImage(document.Image, document.LoadedFile, document.LoadedIdentity);
}
