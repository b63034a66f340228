#include "SavegameFile.h"

#include "SaveFlags.h"
#include "SaveStamp.h"

#include <stdexcept>

LoadResult LoadSavegame(SaveDocument& document, const std::string& fileName)
{
    if (IsProtectedFile(fileName))
        return LoadResult::Protected;
    ReadImage(document.Image, fileName);
    document.LoadedFile = fileName;
    return LoadResult::Loaded;
}

void SaveSavegame(SaveDocument& document)
{
    if (document.LoadedFile.empty())
        throw std::logic_error("no savegame is loaded");
    StampForSave(document.Image, {document.CurTurn, document.CurYear});
    WriteImage(document.Image, document.LoadedFile);
}
