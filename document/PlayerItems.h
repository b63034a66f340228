// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The three player boxes list the players in play without the barbarians (slot 0): item k,
// counted from 0, stands for player slot k + 1 everywhere, and a box with no item selected (-1)
// for slot 0.

[[nodiscard]] constexpr int SlotOfItem(int item)
{
    return item + 1;
}

// The item that stands for a slot; -1 (no item) for slot 0.
[[nodiscard]] constexpr int ItemOfSlot(int slot)
{
    return slot - 1;
}

// The owner byte a city record takes for item `item` (0..30, or -1 for none).
[[nodiscard]] constexpr uint8_t OwnerOfItem(int item)
{
    return static_cast<uint8_t>(SlotOfItem(item));
}
