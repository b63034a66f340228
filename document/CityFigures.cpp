// SPDX-License-Identifier: MIT
#include "CityFigures.h"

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
