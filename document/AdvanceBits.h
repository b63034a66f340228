// SPDX-License-Identifier: MIT
#pragma once

#include "SaveImage.h"
#include "SaveLayout.h"

#include <array>
#include <cstdint>
#include <string>

// The 82 advance words: bit s of word i says whether the player of slot s knows advance i.

// Words by advance number; slots 1..82 are used, the rest are never touched.
using AdvanceWords = std::array<int32_t, 101>;

// The bit of the slot that item `item` of a player box stands for (SlotOfItem): no selection (-1)
// gives bit 0.
int32_t PlayerBitOfItem(int item);

// The bit of player slot 0..31; a slot past 31 has none (0).
int32_t PlayerBitOfSlot(int slot);

// True when every bit of `mask` is set in `word`.
bool KnowsAdvance(int32_t word, int32_t mask);

// Sets or clears the bits of `mask` in `word`; the other bits stay.
void SetAdvanceBit(int32_t& word, int32_t mask, bool known);

// Reads words 1..82 at advBase + 4 * i. False, leaving `words` as they were, when the words do
// not all lie inside the loaded bytes: words outside them are not this savegame's.
bool ReadAdvanceWords(const SaveImage& image, int32_t advBase, AdvanceWords& words);

// Writes words 1..82 back; false, writing nothing, when they do not all lie inside the image.
// A caller with a loaded file first checks AdvancesInFile, so that no edit lands past the file.
bool WriteAdvanceWords(SaveImage& image, int32_t advBase, const AdvanceWords& words);

// Why the advances of a savegame whose table does not lie inside the loaded bytes (AdvancesInFile
// false) are not read, or for an edit not changed, as the window and the tool say it; in lower case,
// after the tool's prefix, or beginning a sentence for a box of its own.
enum class AdvanceUse { Read, Edit };
enum class FirstLetter { Lower, Capital };
[[nodiscard]] std::string AdvanceTableOutsideFile(AdvanceUse use, FirstLetter first = FirstLetter::Lower);
