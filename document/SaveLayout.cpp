#include "SaveLayout.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::array<const char*, KnownCivNames> KnownNames{
    "Barbarian", "Rome", "Egypt", "Greece", "Babylon", "Germany", "Russia", "China", "America",
    "Japan", "France", "India", "Persia", "Aztecs", "Zululand", "Iroquois", "England"};

// First position from `from` to `last` (inclusive) where `tag` starts, or -1. memchr finds the
// candidates for the tag's first byte at memory speed; memcmp confirms the rest.
int32_t findTag(const SaveImage& image, int32_t from, int32_t last, std::string_view tag)
{
    if (from < 0 || last < from)
        return -1;
    const auto* base = image.SaveBuf.data();
    const auto* at = base + from;
    const auto* end = base + last + 1;  // candidates for the first byte lie before end
    const auto first = static_cast<unsigned char>(tag[0]);
    while (at < end) {
        const void* hit = std::memchr(at, first, static_cast<size_t>(end - at));
        if (!hit)
            return -1;
        const auto* h = static_cast<const uint8_t*>(hit);
        if (std::memcmp(h + 1, tag.data() + 1, tag.size() - 1) == 0)
            return static_cast<int32_t>(h - base);
        at = h + 1;
    }
    return -1;
}

} // namespace

int32_t ComputeAdvBase(const SaveImage& image)
{
    const auto n = static_cast<uint32_t>(image.ByteToLong(AdvCountOffset));
    return static_cast<int32_t>(n * 4u + static_cast<uint32_t>(AdvListOffset));
}

int64_t AdvWordOffset(int32_t advBase, int advance)
{
    return int64_t{advBase} + int64_t{AdvanceWordBytes} * advance;
}

bool AdvancesInFile(const SaveImage& image, int32_t advBase)
{
    return image.InFile(AdvWordOffset(advBase, 1), int64_t{AdvanceWordBytes} * AdvanceCount);
}

void SetCivName(SaveTables& tables)
{
    for (int c = 0; c < CivNames; ++c)
        tables.CivName[c] = c < KnownCivNames ? KnownNames[c] : "";
}

int32_t FindPlayerRecord(const SaveImage& image, int32_t from)
{
    return findTag(image, from, image.SaveSize - PlayerRecordReach, PlayerTag);
}

void getCityAdd(const SaveImage& image, SaveTables& tables)
{
    int32_t count = 0;
    // A tag at offset 0 is never a city; nor is one whose fields would begin before the file.
    const int32_t first = std::max<int32_t>(1, -CityRecordFirst);
    const int32_t last = std::min<int32_t>(image.SaveSize - static_cast<int32_t>(CityTag.size()),
                                           image.SaveSize - CityRecordEnd);
    for (int32_t q = findTag(image, first, last, CityTag); q >= 0 && count < MaxCities;
         q = findTag(image, q + 1, last, CityTag)) {
        tables.CityPos[count] = q;
        tables.CityOwner[count] = image.SaveBuf[static_cast<size_t>(q + CityOwnerField)];
        const auto* name = reinterpret_cast<const char*>(image.SaveBuf.data()) + q + CityNameField;
        tables.CityName[count].assign(name, strnlen(name, CityNameRoom));  // within the file: q + 144 <= SaveSize
        ++count;
    }
    tables.CityCount = count;
}
