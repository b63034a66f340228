// SPDX-License-Identifier: MIT
#include "AdvanceBits.h"

#include "PlayerItems.h"
#include "SaveTables.h"

int32_t PlayerBitOfItem(int item)
{
    return PlayerBitOfSlot(SlotOfItem(item));
}

int32_t PlayerBitOfSlot(int slot)
{
    uint32_t mask = 1;
    for (int i = 0; i < slot && mask != 0; ++i)
        mask <<= 1;
    return static_cast<int32_t>(mask);
}

bool KnowsAdvance(int32_t word, int32_t mask)
{
    return (mask & word) == mask;
}

void SetAdvanceBit(int32_t& word, int32_t mask, bool known)
{
    if (known)
        word |= mask;
    else
        word &= ~mask;
}

bool ReadAdvanceWords(const SaveImage& image, int32_t advBase, AdvanceWords& words)
{
    if (!AdvancesInFile(image, advBase))
        return false;
    for (int i = 1; i <= AdvanceCount; ++i)
        words[static_cast<size_t>(i)] = image.ByteToLong(static_cast<Offset>(AdvWordOffset(advBase, i)));
    return true;
}

bool WriteAdvanceWords(SaveImage& image, int32_t advBase, const AdvanceWords& words)
{
    // Bounded by the image, not the file: before any load the words go to offsets 4..331 of the
    // empty image, where no save can take them. Callers that hold a file check AdvancesInFile.
    if (!SaveImage::InImage(AdvWordOffset(advBase, 1), int64_t{AdvanceWordBytes} * AdvanceCount))
        return false;
    for (int i = 1; i <= AdvanceCount; ++i)
        image.LongToByte(static_cast<Offset>(AdvWordOffset(advBase, i)), words[static_cast<size_t>(i)]);
    return true;
}

std::string AdvanceTableOutsideFile(AdvanceUse use, FirstLetter first)
{
    std::string text = first == FirstLetter::Capital ? "The" : "the";
    text += " advance table of this savegame lies outside the file";
    if (use == AdvanceUse::Edit)
        text += ", so no advances were changed";
    return text;
}
