// SPDX-License-Identifier: MIT
#include "CityFigures.h"

#include <initializer_list>

namespace {

// Sums in uint32_t so that overflow wraps instead of being undefined: INT32_MAX plus 1 gives
// INT32_MIN.
int32_t wrappingSum(std::initializer_list<int32_t> parts)
{
    uint32_t total = 0;
    for (const int32_t part : parts)
        total += static_cast<uint32_t>(part);
    return static_cast<int32_t>(total);
}

}  // namespace

// Linear scan with an exact, case-sensitive match on the field name; the first match wins, and an
// unknown name gives -1.
int FindCityFigure(std::string_view field)
{
    for (size_t f = 0; f < CityFigures.size(); ++f)
        if (CityFigures[f].field == field)
            return static_cast<int>(f);
    return -1;
}

uint8_t ReadCityOwner(const SaveImage& image, Offset tag)
{
    return image.ByteAt(tag + CityOwnerField);
}

void WriteCityOwner(SaveImage& image, Offset tag, uint8_t owner)
{
    image.SetByteAt(tag + CityOwnerField, owner);
}

// Values come back in CityFigures order, so CityFigureIndex selects them; each is read at the tag
// plus the figure's offset.
CityFigureValues ReadCityFigures(const SaveImage& image, Offset tag)
{
    CityFigureValues values{};
    for (size_t f = 0; f < CityFigures.size(); ++f)
        values[f] = image.ByteToLong(tag + CityFigures[f].offset);
    return values;
}

void WriteCityFigures(SaveImage& image, Offset tag, const CityFigureValues& values)
{
    for (size_t f = 0; f < CityFigures.size(); ++f)
        image.LongToByte(tag + CityFigures[f].offset, values[f]);
}

// Only the three totals are written, and each is built from parts alone, so the order of the three
// steps does not change the result.
void SumCityTotals(CityFigureValues& values)
{
    values[FigFoodTotal] = wrappingSum({values[FigFoodUse], values[FigFoodStore]});
    values[FigProductTotal] = wrappingSum({values[FigProductWaste], values[FigProductEff]});
    values[FigCommTotal] =
        wrappingSum({values[FigCorrupt], values[FigCommHappy], values[FigCommResearch], values[FigCommIncome]});
}
