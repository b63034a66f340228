// SPDX-License-Identifier: MIT
#pragma once

#include "SaveImage.h"
#include "SaveTables.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// All state of the open savegame and of the edits on it, in one place. The program has one
// instance for its whole run (theDocument); tests make their own.
struct SaveDocument {
    SaveImage Image;
    SaveTables Tables;

    int32_t CurTurn = 0;  // the turn and year that save writes
    int32_t CurYear = 0;
    std::array<int32_t, 101> AdvValue{};  // cached advance words, slots 1..82 used
    int32_t PlayerMask = 0;               // the current player's bit in every advance word
    int32_t PlayerMaskInv = 0;
    std::array<int32_t, MaxCities> CityRow{};    // city index shown by each row of the city list
    std::string SaveDir;                         // the folder the open dialog starts in
    std::filesystem::path LoadedFile;            // the file save writes; empty until a load succeeds
    std::optional<FileIdentity> LoadedIdentity;  // that file as loaded (or last saved): a save checks it
};

// The program's one document, in static storage.
SaveDocument& theDocument();
