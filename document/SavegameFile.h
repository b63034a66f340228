// SPDX-License-Identifier: MIT
#pragma once

#include "ImageTransfer.h"
#include "RecordScan.h"
#include "SaveDocument.h"
#include "SaveTables.h"
#include "TurnYearFields.h"

#include <filesystem>
#include <string>

// Loading a savegame into the document and saving it back: the one way for the window and for
// the command-line tool.

enum class LoadResult { Loaded, Protected };

// Refuses a protected file (nothing changes then); otherwise reads the whole file into the image,
// and from then on it is the file that SaveSavegame writes. Throws FileError; a failed read
// leaves the document as it was. `notice` is told when the load waits for another program's lock.
LoadResult LoadSavegame(SaveDocument& document, const std::filesystem::path& fileName,
                        LockWaitNotice* notice = nullptr);

// What a load reads from the image once it is in: the turn and the year (also as the current
// ones a save writes), AdvBase, the civilization names, and the player and city records in one
// pass. yield(slot, name) is called for every player record in play, in file order.
template <typename Yield>
void ReadLoadedSavegame(SaveDocument& document, Yield&& yield)
{
    const TurnAndYear stored = ReadTurnAndYear(document.Image);
    document.CurTurn = stored.turn;
    document.CurYear = stored.year;
    document.Tables.AdvBase = ComputeAdvBase(document.Image);
    SetCivName(document.Tables);
    ScanRecords(document.Image, document.Tables, yield);
}

// Stamps the image for a save (marker bit, CurTurn, CurYear) and writes it over the loaded file,
// keeping the original on any failure. Refuses (FileError) a file that changed on disk since it
// was loaded. Throws std::logic_error when no file is loaded, FileError when the write fails.
// `notice` is told when the save waits for another program's lock; `keep` gets the bytes the save
// replaces, as WriteImage hands them over (SaveHistory keeps them).
void SaveSavegame(SaveDocument& document, LockWaitNotice* notice = nullptr, const KeepReplacedBytes& keep = {});
