// SPDX-License-Identifier: MIT
#pragma once

#include "Offset.h"

#include <cstdint>
#include <string_view>

// Every place of a savegame that the editor reads or writes. Offsets count from the file's first byte.

inline constexpr Offset FlagsOffset = 777;      // 1 byte: bit 7 protected, bit 6 set by every save
inline constexpr uint8_t ProtectedFlag = 0x80;  // the game refuses edits of a file with this bit
inline constexpr uint8_t EditedFlag = 0x40;     // marks a file this editor has written
inline constexpr Offset TurnOffset = 822;       // signed 16 bits: current turn
inline constexpr Offset YearOffset = 826;       // signed 16 bits: current calendar year
inline constexpr int TurnYearBytes = 2;         // width of the turn and of the year
inline constexpr Offset AdvCountOffset = 1058;  // signed 32 bits: N, words between the list and AdvBase
inline constexpr Offset AdvListOffset = 1062;   // AdvBase = 4 * N + AdvListOffset
inline constexpr int AdvanceCount = 82;         // advance i (1..82) is the word at AdvBase + 4 * i
inline constexpr int AdvanceWordBytes = 4;

// Player record: the tag "LEAD" followed by 74 11.
inline constexpr std::string_view PlayerTag{"LEAD\x74\x11", 6};
inline constexpr int PlayerSlotField = 8;     // 1 byte: the player's slot, 0 is the barbarians
inline constexpr int PlayerCivField = 12;     // 1 byte: index into CivName
inline constexpr int PlayerRecordReach = 13;  // bytes from the tag that the scan reads
inline constexpr uint8_t CivNotInPlay = 255;  // civilization number of a slot not in play

// City record: the tag "CITY" followed by 94. Fields lie on both sides of the tag.
inline constexpr std::string_view CityTag{"CITY\x94", 5};
inline constexpr int CityOwnerField = -360;  // 1 byte: slot of the owning player
inline constexpr int CityFigureBytes = 4;    // each figure: signed 32 bits
inline constexpr int CityCultureField = -148;
inline constexpr int CityFoodTotalField = -16;
inline constexpr int CityProductTotalField = -12;
inline constexpr int CityCommTotalField = -8;
inline constexpr int CityNameField = 8;   // name bytes up to the first zero byte
inline constexpr int CityNameRoom = 100;  // the name's room before the food-use field
inline constexpr int CityFoodUseField = 108;
inline constexpr int CityProductWasteField = 112;
inline constexpr int CityCorruptField = 116;
inline constexpr int CityFoodStoreField = 120;
inline constexpr int CityProductEffField = 124;
inline constexpr int CityHappyField = 132;
inline constexpr int CityResearchField = 136;
inline constexpr int CityIncomeField = 140;
inline constexpr int CityRecordFirst = CityOwnerField;     // first byte of a city's fields
inline constexpr int CityRecordEnd = CityIncomeField + 4;  // one past the last byte (tag + 144)

inline constexpr int PlayerSlots = 32;
inline constexpr int CivNames = 32;
inline constexpr int KnownCivNames = 17;
inline constexpr int MaxCities = 513;
inline constexpr int MaxListedPlayers =
    256;  // records a player scan yields (an owner byte names no more); later ones are stored, not yielded
