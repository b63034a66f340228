// SPDX-License-Identifier: MIT
#pragma once

#include "SaveBuilder.h"

#include <cstdint>

// The largest savegame the editor takes, filled the way real ones are: long runs of zero bytes
// broken by pseudo-random runs, with every record the tables can hold.
struct LargeSaveOptions {
    bool allCitiesOfFirstPlayer = false;  // all 513 cities owned by slot 1 instead of spread over 32
    uint32_t variant = 0;                 // changes turn, year, city names, figures and advance bits
    bool otherPlayers = false;            // the players' names of another game, not those of variant 0
    bool dense = false;                   // pseudo-random bytes everywhere, no zeros between the records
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
    // near misses of the tags, back to back, each with a random byte where it goes wrong:
    enum class NearMiss {
        LeaX,            // "LEA" and a byte that is not "D"
        LeadWrongTail,   // the player tag but for its last byte
        CityWrongFifth,  // "CITY" and a fifth byte that is not the tag's
        LeaXOrCitX,      // "LEA" or "CIT", chosen at random, and a byte that does not go on with the tag
    };
    static SaveBuilder NearMisses(NearMiss kind);
    // nothing but valid player records, back to back up to the last byte.
    static constexpr int PackedPlayerRecords = 806281;
    static SaveBuilder PackedPlayers();
};
