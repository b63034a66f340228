// SPDX-License-Identifier: MIT
#include "Calendar.h"

#include <array>

namespace {

// A turn up to lastTurn counts step years from baseYear at baseTurn.
struct Band {
    int32_t lastTurn;
    int32_t step;  // years per turn
    int32_t baseTurn;
    int32_t baseYear;
};

// Each band's baseYear is the year where the previous band ends: turn 25 gives -4000 + 50*25 =
// -2750, the next band's base.
constexpr std::array<Band, 8> Bands{{
    {25, 50, 0, -4000},
    {50, 40, 25, -2750},
    {90, 25, 50, -1750},
    {140, 20, 90, -750},
    {240, 10, 140, 250},
    {340, 5, 240, 1250},
    {440, 2, 340, 1750},
    {539, 1, 440, 1950},
}};

}  // namespace

int32_t TurnToYear(int32_t turn)
{
    if (turn < MinTurn)
        turn = MinTurn;
    if (turn > MaxTurn)
        turn = MaxTurn;
    // Takes the first band whose lastTurn reaches the turn: turn 539 gives 1950 + 1*99 = 2049.
    for (const Band& band : Bands)
        if (band.lastTurn >= turn)
            return band.baseYear + band.step * (turn - band.baseTurn);
    return Bands.back().baseYear;  // not reached: the last band ends at MaxTurn
}

std::string YearText(int32_t year)
{
    // Negated in 64 bits, so INT32_MIN gives its magnitude instead of overflowing.
    if (year < 0)
        return std::to_string(-int64_t{year}) + " B.C.";
    return std::to_string(year) + " A.D.";
}

std::string TurnCaption()
{
    return "Turns (" + std::to_string(MinTurn) + ".." + std::to_string(MaxTurn) + ")";
}

std::string TurnOutOfRangeMessage()
{
    return "Turn value must be between " + std::to_string(MinTurn) + " and " + std::to_string(MaxTurn);
}
