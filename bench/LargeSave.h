// SPDX-License-Identifier: MIT
#pragma once

#include "SaveBuilder.h"

#include <cstdint>

// The largest savegame the editor takes, filled the way real ones are: long runs of zero bytes
// broken by pseudo-random runs, with every record the tables can hold.
struct LargeSaveOptions {
    bool allCitiesOfFirstPlayer = false;  // all 513 cities owned by slot 1 instead of spread over 32
    uint32_t variant = 0;                  // changes turn, year, city names, figures and advance bits
    bool otherPlayers = false;             // the players' names of another game, not those of variant 0
};

class LargeSave {
public:
    static constexpr int Players = 32;
    static constexpr int Cities = 513;
    // The filler's random runs, the fields and the names never hold this byte, so memchr for it
    // reads the whole image, as a scan that finds nothing would.
    static constexpr uint8_t AbsentByte = 0xFF;

    // A savegame of SaveBufCapacity bytes.
    static SaveBuilder Build(const LargeSaveOptions& options = {});

    // The worst contents for the scans, SaveBufCapacity bytes each, none holding AbsentByte:
    // random bytes with no tag, in which every second byte pair is "LE" or "CI";
    static SaveBuilder TagPairs();
    // uppercase letters and spaces, in which both tags' pairs are common;
    static SaveBuilder UppercaseText();
    // nothing but valid player records, back to back up to the last byte.
    static constexpr int PackedPlayerRecords = 806281;
    static SaveBuilder PackedPlayers();
};
