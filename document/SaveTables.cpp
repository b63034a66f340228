// SPDX-License-Identifier: MIT
#include "SaveTables.h"

namespace {

// Indexed by civilization number; SetCivName leaves every name past England empty.
constexpr std::array<const char*, KnownCivNames> KnownNames{
    "Barbarian", "Rome",   "Egypt", "Greece", "Babylon", "Germany",  "Russia",   "China",  "America",
    "Japan",     "France", "India", "Persia", "Aztecs",  "Zululand", "Iroquois", "England"};

}  // namespace

int32_t ComputeAdvBase(const SaveImage& image)
{
    const auto n = static_cast<uint32_t>(image.ByteToLong(AdvCountOffset));
    // Unsigned arithmetic makes a wild N wrap instead of overflowing; N = 2 gives 2 * 4 + 1062 =
    // 1070.
    return static_cast<int32_t>(n * 4u + static_cast<uint32_t>(AdvListOffset));
}

int64_t AdvWordOffset(int32_t advBase, int advance)
{
    return int64_t{advBase} + int64_t{AdvanceWordBytes} * advance;
}

bool AdvancesInFile(const SaveImage& image, int32_t advBase)
{
    // Words 1 to 82 start at AdvBase + 4 and span 82 * 4 = 328 bytes.
    return image.InFile(AdvWordOffset(advBase, 1), int64_t{AdvanceWordBytes} * AdvanceCount);
}

void SetCivName(SaveTables& tables)
{
    for (int c = 0; c < CivNames; ++c)
        tables.CivName[c] = c < KnownCivNames ? KnownNames[c] : "";
}
