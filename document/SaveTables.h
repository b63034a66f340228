// SPDX-License-Identifier: MIT
#pragma once

#include "SaveImage.h"
#include "SaveLayout.h"

#include <array>
#include <cstdint>
#include <string>

struct TPlayer {
    uint8_t Civ = 0;   // civilization number
    std::string Name;  // the civilization's name
};

// What the scans find in the image. Rebuilt by each load; entries past CityCount and player slots
// that the last file did not name keep values of earlier files, as the editor has always done.
struct SaveTables {
    int32_t AdvBase = 0;
    std::array<std::string, CivNames> CivName{};
    std::array<TPlayer, PlayerSlots> Players{};
    std::array<int32_t, MaxCities> CityPos{};
    std::array<uint8_t, MaxCities> CityOwner{};
    std::array<std::string, MaxCities> CityName{};
    int32_t CityCount = 0;
};

// 4 * N + 1062, N read at AdvCountOffset, in wrapping 32-bit arithmetic (N is untrusted).
int32_t ComputeAdvBase(const SaveImage& image);

// Offset of advance word i (1..82), computed in 64 bits so that a wild AdvBase cannot wrap.
int64_t AdvWordOffset(int32_t advBase, int advance);

// True when all 82 advance words lie inside the loaded bytes, so that they may be read and written.
bool AdvancesInFile(const SaveImage& image, int32_t advBase);

// Fills CivName with the 17 known names and 15 empty ones.
void SetCivName(SaveTables& tables);
