// SPDX-License-Identifier: MIT
// The rules both windows apply, written once in the document: what an item of a player box stands
// for, the Sum Total sums, the names' encoding, the remembered folder of a chosen file, the turn's
// texts.
#include "AdvanceBits.h"
#include "Calendar.h"
#include "CityFigures.h"
#include "PlayerItems.h"
#include "SaveDirFile.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <climits>

TEST(PlayerItems, ItemKIsSlotKPlusOne)
{
    struct Case {
        int item;
        int slot;
        int32_t bit;
    };
    const Case cases[] = {
        {-1, 0, 1},                                                    // no selection stands for the barbarians
        {0, 1, 2},  {6, 7, 1 << 7}, {30, 31, INT32_MIN}, {31, 32, 0},  // past bit 31 there is no bit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(SlotOfItem(c.item), c.slot);
        EXPECT_EQ(ItemOfSlot(c.slot), c.item);
        EXPECT_EQ(PlayerBitOfItem(c.item), c.bit);
    }
    EXPECT_EQ(OwnerOfItem(-1), 0);
    EXPECT_EQ(OwnerOfItem(30), 31);
}

TEST(SumCityTotals, EachTotalIsItsPartsWrappingAndTheRestStays)
{
    CityFigureValues values{};
    for (size_t f = 0; f < values.size(); ++f)
        values[f] = static_cast<int32_t>(100 + f);
    values[FigFoodUse] = 7;
    values[FigFoodStore] = -3;
    values[FigProductWaste] = INT32_MAX;
    values[FigProductEff] = 1;
    values[FigCorrupt] = 10;
    values[FigCommHappy] = 20;
    values[FigCommResearch] = 30;
    values[FigCommIncome] = 40;
    CityFigureValues expected = values;
    expected[FigFoodTotal] = 4;
    expected[FigProductTotal] = INT32_MIN;
    expected[FigCommTotal] = 100;  // corruption is added like the other parts
    SumCityTotals(values);
    EXPECT_EQ(values, expected);
}

TEST(TextEncoding, Latin1NamesBecomeUtf8)
{
    EXPECT_EQ(Latin1ToUtf8("Rome"), "Rome");
    EXPECT_EQ(Latin1ToUtf8("Caf\xe9"), "Caf\xc3\xa9");
    EXPECT_EQ(Latin1ToUtf8("\x80\xff"), "\xc2\x80\xc3\xbf");
    EXPECT_EQ(Latin1ToUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_TRUE(PathFromUtf8("Caf\xc3\xa9.SAV").u8string() == u8"Caf\u00e9.SAV");
}

TEST(FolderOfFile, UpToAndWithTheLastSeparator)
{
    struct Case {
        const char* file;
        const char* folder;
    };
    const Case cases[] = {
        {"/home/ann/Saves/game.SAV", "/home/ann/Saves/"},
        {"/game.SAV", "/"},
        {"game.SAV", ""},
        {"/home/ann/Saves/", "/home/ann/Saves/"},
#ifdef _WIN32
        {"C:\\Games\\Saves\\game.SAV", "C:\\Games\\Saves\\"},
        {"C:\\Games/Saves\\game.SAV", "C:\\Games/Saves\\"},
        {"C:game.SAV", ""},
#else
        {"/home/ann/back\\slash.SAV", "/home/ann/"},  // a backslash is a letter of the name here
#endif
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderOfFile(c.file), c.folder) << c.file;
}

TEST(TurnTexts, FromTheCalendarsBounds)
{
    EXPECT_EQ(TurnCaption(), "Turns (0..539)");
    EXPECT_EQ(TurnOutOfRangeMessage(), "Turn value must be between 0 and 539");
}
