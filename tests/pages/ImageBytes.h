// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The offset of the first byte where two images differ, or -1 when they are the same.
inline int64_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia == a.end() && ib == b.end())
        return -1;
    return ia - a.begin();
}

// Puts a little-endian signed 32-bit value into a copy of an image, to build an expected image.
inline void PutLong(std::vector<uint8_t>& image, int64_t offset, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        image.at(static_cast<size_t>(offset + k)) = static_cast<uint8_t>(bits >> (8 * k));
}
