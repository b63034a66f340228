// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

// The game's calendar: valid turns and the year of each.
inline constexpr int32_t MinTurn = 0;
inline constexpr int32_t MaxTurn = 539;

// Year of a turn from MinTurn to MaxTurn; strictly increasing, never 0. A turn outside the range
// gives the year of the nearest end (no caller passes one).
int32_t TurnToYear(int32_t turn);

// "4000 B.C." for -4000, "0 A.D." for 0, "1950 A.D." for 1950; the same in every locale.
std::string YearText(int32_t year);

// "Turns (0..539)": the caption beside the turn edit, from MinTurn and MaxTurn.
std::string TurnCaption();

// "Turn value must be between 0 and 539": the message for a typed turn outside the calendar.
std::string TurnOutOfRangeMessage();
