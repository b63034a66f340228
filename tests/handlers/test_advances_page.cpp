// SPDX-License-Identifier: MIT
// The Advances page's handlers on fake controls: which bit each player item stands for, what
// "Update Advances" writes, the two bulk buttons, and advance tables that lie outside the file.
// Each case of a table starts on a fresh window.
#include "HandlersTest.h"

#include "RecordScan.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int64_t PlayersAt = 2000;  // the player records, 16 bytes apart, after the advance table
constexpr int PlayerSpacing = 16;

// A savegame with `players` records in slots 1, 2, 3 ... (slots repeat past 31, as a malformed file
// may), N = 0, and the advance words that `word` gives for advance i.
template <typename Word>
SaveBuilder advancesSave(int players, Word word)
{
    SaveBuilder save(4096);
    save.advCount(0);
    for (int k = 0; k < players; ++k)
        save.player(PlayersAt + PlayerSpacing * k, static_cast<uint8_t>(k % 31 + 1), static_cast<uint8_t>(k % 16 + 1));
    for (int i = 1; i <= AdvanceCount; ++i)
        save.advance(i, word(i));
    return save;
}

// Words with every kind of bit pattern, so that a write that disturbs another player's bit shows.
int32_t mixedWord(int i)
{
    return static_cast<int32_t>(0x9E3779B9u * static_cast<uint32_t>(i));
}

std::vector<bool> allTicks(bool ticked)
{
    std::vector<bool> ticks(AdvanceCount + 1, ticked);
    ticks[0] = false;
    return ticks;
}

std::vector<int> everyAdvance()
{
    std::vector<int> all;
    for (int i = 1; i <= AdvanceCount; ++i)
        all.push_back(i);
    return all;
}

class AdvancesPage : public HandlersTest {
protected:
    // The 82 check boxes, ticked or not, by advance number (index 0 unused).
    std::vector<bool> ticks()
    {
        std::vector<bool> ticked(AdvanceCount + 1, false);
        for (int i = 1; i <= AdvanceCount; ++i)
            ticked[static_cast<size_t>(i)] = w().checkBox(i).Checked();
        return ticked;
    }
};

TEST_F(AdvancesPage, BoxShowsTheItemsBit)
{
    struct Case {
        const char* name;
        int item;
        int32_t word;
        bool ticked;
    };
    const Case cases[] = {
        {"word 6, item 0 has bit 1", 0, 6, true},
        {"word 6, item 1 has bit 2", 1, 6, true},
        {"word 6, item 2 lacks bit 3", 2, 6, false},
        {"word -1, item 30 has the sign bit", 30, -1, true},
        {"word 7FFFFFFF, item 30 lacks the sign bit", 30, 0x7FFFFFFF, false},
        {"item 31 has no bit: ticked", 31, 0, true},
        {"item 32 has no bit: ticked", 32, 0, true},
    };
    constexpr int advance = 41;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // The other words are the complement, so every other box shows the opposite (no bit: all ticked).
        ASSERT_TRUE(load(advancesSave(33, [&](int i) { return i == advance ? c.word : ~c.word; })));
        w().pick("cbPlayer", c.item);
        EXPECT_EQ(w().comboBox("cbPlayer").ItemIndex(), c.item);

        const bool noBit = c.item >= 31;
        std::vector<bool> expected = allTicks(noBit || !c.ticked);
        expected[advance] = c.ticked;
        EXPECT_EQ(ticks(), expected);
    }
}

TEST_F(AdvancesPage, UpdateWritesTheBoxIntoTheItemsBit)
{
    // toggled: the word stored after the box is clicked once
    struct Case {
        const char* name;
        int item;
        int32_t word;
        int32_t toggled;
    };
    const Case cases[] = {
        {"item 0 unticks bit 1 of 6", 0, 6, 4},
        {"item 0 ticks bit 1 of 4", 0, 4, 6},
        {"item 2 ticks bit 3 of 6", 2, 6, 14},
        {"item 30 unticks the sign bit of -1", 30, -1, 0x7FFFFFFF},
        {"item 30 ticks the sign bit of 0", 30, 0, std::numeric_limits<int32_t>::min()},
        {"item 31 has no bit to write", 31, 0x12345678, 0x12345678},
        {"item 32 has no bit to write", 32, 0, 0},
    };
    constexpr int advance = 17;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        SaveBuilder save = advancesSave(33, [&](int i) { return i == advance ? c.word : mixedWord(i); });
        ASSERT_TRUE(load(save));
        w().pick("cbPlayer", c.item);
        const std::vector<uint8_t> original = image();

        // All 82 words are written back; nothing changed means no byte changed.
        w().click("btnUpdateAdv");
        EXPECT_EQ(FirstDifference(image(), original), -1);

        w().toggle(advance);
        w().click("btnUpdateAdv");
        std::vector<uint8_t> expected = original;
        PutLong(expected, save.advBase() + 4 * advance, c.toggled);
        EXPECT_EQ(FirstDifference(image(), expected), -1);

        // Clicking it back and updating again restores the word as it was.
        w().toggle(advance);
        w().click("btnUpdateAdv");
        EXPECT_EQ(FirstDifference(image(), original), -1);
    }
}

TEST_F(AdvancesPage, SelectAllAndClearAllChangeOnlyTheBoxes)
{
    const std::vector<int> leftAlone{21, 43, 64, 82};
    // selectAll: else "Clear All Advances"
    struct Case {
        const char* name;
        std::vector<int> tickedBefore;
        bool selectAll;
        std::vector<int> untickedAfter;
    };
    const Case cases[] = {
        {"select all from none leaves four", {}, true, leftAlone},
        {"select all keeps the four ticked", leftAlone, true, {}},
        {"select all from some", {1, 43, 60}, true, {21, 64, 82}},
        {"clear all from all", everyAdvance(), false, everyAdvance()},
        {"clear all from none", {}, false, everyAdvance()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const auto tickedBefore = [&](int i) {
            return std::find(c.tickedBefore.begin(), c.tickedBefore.end(), i) != c.tickedBefore.end();
        };
        // Item 0's bit 1 set where ticked; every other player's bits set everywhere.
        ASSERT_TRUE(load(advancesSave(3, [&](int i) { return tickedBefore(i) ? -1 : ~2; })));
        std::vector<bool> before = allTicks(false);
        for (int i : c.tickedBefore)
            before[static_cast<size_t>(i)] = true;
        EXPECT_EQ(ticks(), before);
        const std::vector<uint8_t> bytes = image();
        const auto cache = document().AdvValue;

        w().click(c.selectAll ? "btnSelectAll" : "btnClearAll");

        std::vector<bool> expected = allTicks(true);
        for (int i : c.untickedAfter)
            expected[static_cast<size_t>(i)] = false;
        EXPECT_EQ(ticks(), expected);
        EXPECT_EQ(FirstDifference(image(), bytes), -1);
        EXPECT_TRUE(document().AdvValue == cache);
    }
}

TEST_F(AdvancesPage, ChoosingAnotherPlayerDiscardsTicks)
{
    ASSERT_TRUE(load(advancesSave(3, [](int i) { return i == 5 ? 6 : 0; })));
    const std::vector<uint8_t> bytes = image();

    w().toggle(5);  // untick item 0's advance
    w().toggle(9);  // tick one it lacks
    EXPECT_TRUE(!w().checkBox(5).Checked() && w().checkBox(9).Checked());

    w().pick("cbPlayer", 1);
    EXPECT_TRUE(w().checkBox(5).Checked() && !w().checkBox(9).Checked());
    w().pick("cbPlayer", 0);
    EXPECT_TRUE(w().checkBox(5).Checked() && !w().checkBox(9).Checked());
    EXPECT_EQ(FirstDifference(image(), bytes), -1);
}

TEST_F(AdvancesPage, ItemStandsForBitKPlusOneWhateverTheSlot)
{
    // civs: 255, the slot is not in play
    struct Case {
        const char* name;
        std::vector<int> slots, civs;
        int listed;
    };
    const Case cases[] = {
        {"records out of slot order", {3, 1, 2}, {3, 1, 2}, 3},
        {"a slot not in play among them", {1, 2, 3}, {255, 2, 3}, 2},
        {"slots far apart", {7, 30}, {7, 14}, 2},
    };
    // Advance 10 + b holds bit b alone, for b = 0 to 4; advance 40 holds every slot's own bit.
    constexpr int firstProbe = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        SaveBuilder save(4096);
        save.advCount(0);
        uint32_t slotBits = 0;
        for (size_t k = 0; k < c.slots.size(); ++k) {
            save.player(PlayersAt + PlayerSpacing * static_cast<int64_t>(k), uint8_t(c.slots[k]), uint8_t(c.civs[k]));
            slotBits |= 1u << c.slots[k];
        }
        for (int b = 0; b <= 4; ++b)
            save.advance(firstProbe + b, int32_t(1u << b));
        save.advance(40, int32_t(slotBits & ~(1u << 1) & ~(1u << 2) & ~(1u << 3)));
        ASSERT_TRUE(load(save));
        EXPECT_EQ(w().comboBox("cbPlayer").Count(), c.listed);

        for (int k = 0; k < c.listed; ++k) {
            w().pick("cbPlayer", k);
            for (int b = 0; b <= 4; ++b)
                EXPECT_EQ(w().checkBox(firstProbe + b).Checked(), b == k + 1) << "item " << k << ", bit " << b;
            EXPECT_FALSE(w().checkBox(40).Checked());
        }

        // Writing goes to the same bit: item 0 takes bit 1 from advance 11 and gives it to advance 12.
        const std::vector<uint8_t> original = image();
        w().pick("cbPlayer", 0);
        w().toggle(firstProbe + 1);
        w().toggle(firstProbe + 2);
        w().click("btnUpdateAdv");
        std::vector<uint8_t> expected = original;
        PutLong(expected, save.advBase() + 4 * (firstProbe + 1), 0);
        PutLong(expected, save.advBase() + 4 * (firstProbe + 2), 4 | 2);
        EXPECT_EQ(FirstDifference(image(), expected), -1);
    }
}

TEST_F(AdvancesPage, OnlyBarbariansGiveBitZero)
{
    SaveBuilder save(4096);
    save.advCount(0).player(PlayersAt, 0, 0).player(PlayersAt + PlayerSpacing, 4, CivNotInPlay);
    save.advance(1, 1).advance(2, 2);
    ASSERT_TRUE(load(save));
    EXPECT_EQ(w().comboBox("cbPlayer").Count(), 0);
    EXPECT_EQ(w().comboBox("cbPlayer").ItemIndex(), -1);
    EXPECT_TRUE(w().checkBox(1).Checked());
    EXPECT_FALSE(w().checkBox(2).Checked());

    const std::vector<uint8_t> original = image();
    w().toggle(1);
    w().toggle(2);
    w().click("btnUpdateAdv");
    std::vector<uint8_t> expected = original;
    PutLong(expected, save.advBase() + 4 * 1, 0);
    PutLong(expected, save.advBase() + 4 * 2, 3);
    EXPECT_EQ(FirstDifference(image(), expected), -1);
}

TEST_F(AdvancesPage, AdvanceWordsFollowTheCount)
{
    struct Case {
        const char* name;
        int32_t count;
        size_t fileSize;
        int firstWordAt, lastWordAt;
    };
    const Case cases[] = {
        {"N 0", 0, 4096, 1066, 1390},
        {"N 10", 10, 4096, 1106, 1430},
        {"table ends at the last byte", 676, 4098, 3770, 4094},
        {"base below 0, words inside", -266, 4096, 2, 326},
        {"4N wraps in 32 bits", 0x7FFFFFFF, 4096, 1062, 1386},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        SaveBuilder save(c.fileSize);
        save.int32(AdvCountOffset, c.count).player(PlayersAt, 1, 1);
        save.int32(c.firstWordAt, 2).int32(c.lastWordAt, 2);
        ASSERT_TRUE(load(save));

        std::vector<bool> expected = allTicks(false);
        expected[1] = expected[AdvanceCount] = true;
        EXPECT_EQ(ticks(), expected);

        const std::vector<uint8_t> original = image();
        w().click("btnClearAll");
        w().click("btnUpdateAdv");
        std::vector<uint8_t> cleared = original;
        PutLong(cleared, c.firstWordAt, 0);
        PutLong(cleared, c.lastWordAt, 0);
        EXPECT_EQ(FirstDifference(image(), cleared), -1);
    }
}

TEST_F(AdvancesPage, TableOutsideTheFileIsNeitherShownNorWritten)
{
    struct Case {
        const char* name;
        int32_t count;
        size_t fileSize;
    };
    const Case cases[] = {
        {"last word one byte past the end", 676, 4097},
        {"words past the end", 1000, 4096},
        {"first word below 0", -267, 4096},
        {"base far below 0", -300000, 4096},
        {"words past the image", 3000000, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // A longer file first, all of its words set, leaves stale set bytes behind the short file.
        SaveBuilder stale(16384, 0xFF);
        stale.flags(0).advCount(0).player(PlayersAt, 1, 1);
        ASSERT_TRUE(load(stale, "stale.SAV"));
        EXPECT_EQ(ticks(), allTicks(true));

        SaveBuilder save(c.fileSize);
        save.int32(AdvCountOffset, c.count).player(PlayersAt, 1, 1);
        ASSERT_TRUE(load(save));
        EXPECT_EQ(ticks(), allTicks(false));

        const std::vector<uint8_t> original = image();
        w().click("btnSelectAll");
        w().click("btnUpdateAdv");
        const std::vector<std::string> messages = takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages.front().find("outside the file"), std::string::npos) << messages.front();
        EXPECT_EQ(FirstDifference(image(), original), -1);
    }
}

TEST_F(AdvancesPage, UpdateBeforeAnyLoadWritesBitZeroSilently)
{
    // No item selected, so bit 0; AdvBase 0, so the words lie at 4 to 331 of the empty image, where
    // no save can ever take them. No message.
    std::vector<uint8_t> expected = image();
    w().toggle(1);
    w().toggle(82);
    w().click("btnUpdateAdv");
    PutLong(expected, 4, 1);
    PutLong(expected, 4 * 82, 1);
    EXPECT_EQ(FirstDifference(image(), expected), -1);
    EXPECT_TRUE(w().messages.shown.empty());
}

}  // namespace
