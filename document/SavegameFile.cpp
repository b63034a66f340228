// SPDX-License-Identifier: MIT
#include "SavegameFile.h"

#include "SaveLayout.h"
#include "SaveStamp.h"

#include <stdexcept>

LoadResult LoadSavegame(SaveDocument& document, const std::filesystem::path& fileName, LockWaitNotice* notice)
{
    // The protected flag is read through the file the load opens anyway, not through an open of its
    // own: that cost a second open, stat and close on every load.
    std::optional<FileIdentity> read = ReadImageUnlessFlagged(document.Image, fileName, {FlagsOffset, ProtectedFlag},
                                                              OpenFile::Access::ReadWrite, notice);
    if (!read)
        return LoadResult::Protected;
    document.LoadedIdentity = *read;
    document.LoadedFile = fileName;
    return LoadResult::Loaded;
}

void SaveSavegame(SaveDocument& document, LockWaitNotice* notice, const KeepReplacedBytes& keep)
{
    if (document.LoadedFile.empty())
        throw std::logic_error("no savegame is loaded");
    StampForSave(document.Image, {document.CurTurn, document.CurYear});
    // Refused when the file is no longer the one loaded; after the save ours is the one to compare.
    WriteImage(document.Image, document.LoadedFile, document.LoadedIdentity, notice, keep);
}
