// SPDX-License-Identifier: MIT
// The Advances page driven through the real window: which bit each player item stands for, what
// "Update Advances" writes, the two bulk buttons, and advance tables that lie outside the file.
#include "EditorTestCase.h"
#include "ImageBytes.h"

#include "ComboBox.h"
#include "MainWindow.h"
#include "SaveBuilder.h"
#include "SaveDocument.h"
#include "RecordScan.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <limits>

namespace {

// With N = 0 the advance words lie at 1066 to 1393 (see the N 0 row further down), so player
// records from 2000 on never touch the table, and 33 of them, the last starting at 2512, fit the
// 4096-byte file.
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
    // Advance i gets word(i) for every i from 1 to AdvanceCount, each at advBase() + 4 * i.
    for (int i = 1; i <= AdvanceCount; ++i)
        save.advance(i, word(i));
    return save;
}

// Words with every kind of bit pattern, so that a write that disturbs another player's bit shows.
int32_t mixedWord(int i)
{
    // The product wraps modulo 2^32 before the cast, so neighbouring advances differ in high and
    // low bits alike; i = 1 already gives a word with the sign bit set.
    return static_cast<int32_t>(0x9E3779B9u * static_cast<uint32_t>(i));
}

// The 82 check boxes of the Advances page, ticked or not, by advance number (index 0 unused).
std::vector<bool> ticksOf(const WindowControls& w)
{
    // Sized AdvanceCount + 1 so it is indexed by advance number; index 0 stays false, as allTicks
    // also makes it.
    std::vector<bool> ticked(AdvanceCount + 1, false);
    for (int i = 1; i <= AdvanceCount; ++i)
        ticked[i] = w.cb[i]->isChecked();
    return ticked;
}

// Expected ticks with every advance the same; index 0 is forced to false so the vector compares
// equal to one from ticksOf.
std::vector<bool> allTicks(bool ticked)
{
    std::vector<bool> ticks(AdvanceCount + 1, ticked);
    ticks[0] = false;
    return ticks;
}

} // namespace

class TestAdvancesPage : public EditorTestCase {
    Q_OBJECT

private slots:
    // Any box a test left unclaimed fails it here, so an unexpected message cannot pass unnoticed;
    // tests that expect one take its texts through refusedUpdate.
    void cleanup()
    {
        QCOMPARE(e().modals().takeBoxTexts(), QStringList());
        EditorTestCase::cleanup();
    }

    void boxShowsTheItemsBit_data();
    void boxShowsTheItemsBit();
    void updateWritesTheBoxIntoTheItemsBit_data();
    void updateWritesTheBoxIntoTheItemsBit();
    void selectAllAndClearAllChangeOnlyTheBoxes_data();
    void selectAllAndClearAllChangeOnlyTheBoxes();
    void choosingAnotherPlayerDiscardsTicks();
    void itemStandsForBitKPlusOneWhateverTheSlot_data();
    void itemStandsForBitKPlusOneWhateverTheSlot();
    void onlyBarbariansGiveBitZero();
    void advanceWordsFollowTheCount_data();
    void advanceWordsFollowTheCount();
    void tableOutsideTheFileIsNeitherShownNorWritten_data();
    void tableOutsideTheFileIsNeitherShownNorWritten();
    void updateBeforeAnyLoadWritesBitZeroSilently();

private:
    // Presses "Update Advances" where it must refuse: the texts of the boxes it showed.
    QStringList refusedUpdate();
};

// The box is announced before the click that raises it, and its texts are taken at once, leaving
// nothing for cleanup to reject.
QStringList TestAdvancesPage::refusedUpdate()
{
    e().modals().expectBox();
    e().click(ui().btnUpdateAdv);
    return e().modals().takeBoxTexts();
}

// Item k of the player box reads bit k + 1: word 6 is binary 110, so items 0 and 1 see their bits
// and item 2 does not. Item 30 reads bit 31, the sign bit; items 31 and 32 would need bits 32 and
// 33, which a 32-bit word lacks, and their box shows ticked whatever the word holds.
void TestAdvancesPage::boxShowsTheItemsBit_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int32_t>("word");
    QTest::addColumn<bool>("ticked");

    QTest::newRow("word 6, item 0 has bit 1") << 0 << int32_t{6} << true;
    QTest::newRow("word 6, item 1 has bit 2") << 1 << int32_t{6} << true;
    QTest::newRow("word 6, item 2 lacks bit 3") << 2 << int32_t{6} << false;
    QTest::newRow("word -1, item 30 has the sign bit") << 30 << int32_t{-1} << true;
    QTest::newRow("word 7FFFFFFF, item 30 lacks the sign bit") << 30 << int32_t{0x7FFFFFFF} << false;
    QTest::newRow("item 31 has no bit: ticked") << 31 << int32_t{0} << true;
    QTest::newRow("item 32 has no bit: ticked") << 32 << int32_t{0} << true;
}

void TestAdvancesPage::boxShowsTheItemsBit()
{
    QFETCH(int, item);
    QFETCH(int32_t, word);
    QFETCH(bool, ticked);
    constexpr int advance = 41;

    // The other words are the complement, so every other box shows the opposite (no bit: all ticked).
    QVERIFY(e().load(advancesSave(33, [&](int i) { return i == advance ? word : ~word; })));
    // The 33 records make items up to 32 exist; the check after the pick proves the keyboard
    // reached the wanted item before any box is read.
    e().pick(e().controls().cbPlayer, item);
    QCOMPARE(e().controls().cbPlayer->ItemIndex(), item);

    const bool noBit = item >= 31;
    // With a bit, ~word gives every other advance the opposite of ticked: item 0 with word 6 ticks
    // advance 41, and since ~6 lacks bit 1 all others are unticked. Without a bit every box is
    // ticked.
    std::vector<bool> expected = allTicks(noBit || !ticked);
    expected[advance] = ticked;
    QCOMPARE(ticksOf(e().controls()), expected);
}

// toggled is the word with bit item + 1 flipped: 6 ^ 2 = 4, 4 ^ 2 = 6, 6 ^ 8 = 14; flipping bit 31
// turns -1 into 0x7FFFFFFF and 0 into INT32_MIN. Items 31 and 32 have no bit, so the word must
// come back unchanged although the box was clicked.
void TestAdvancesPage::updateWritesTheBoxIntoTheItemsBit_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int32_t>("word");
    QTest::addColumn<int32_t>("toggled");  // the word stored after the box is clicked once

    QTest::newRow("item 0 unticks bit 1 of 6") << 0 << int32_t{6} << int32_t{4};
    QTest::newRow("item 0 ticks bit 1 of 4") << 0 << int32_t{4} << int32_t{6};
    QTest::newRow("item 2 ticks bit 3 of 6") << 2 << int32_t{6} << int32_t{14};
    QTest::newRow("item 30 unticks the sign bit of -1") << 30 << int32_t{-1} << int32_t{0x7FFFFFFF};
    QTest::newRow("item 30 ticks the sign bit of 0") << 30 << int32_t{0} << std::numeric_limits<int32_t>::min();
    QTest::newRow("item 31 has no bit to write") << 31 << int32_t{0x12345678} << int32_t{0x12345678};
    QTest::newRow("item 32 has no bit to write") << 32 << int32_t{0} << int32_t{0};
}

void TestAdvancesPage::updateWritesTheBoxIntoTheItemsBit()
{
    QFETCH(int, item);
    QFETCH(int32_t, word);
    QFETCH(int32_t, toggled);
    constexpr int advance = 17;
    const WindowControls& w = e().controls();

    // Every other advance holds its own mixedWord, so a write that touched the wrong word or
    // another player's bit shows as a byte difference.
    SaveBuilder save = advancesSave(33, [&](int i) { return i == advance ? word : mixedWord(i); });
    QVERIFY(e().load(save));
    e().pick(w.cbPlayer, item);
    const std::vector<uint8_t> original = e().image();
    // Advance 17's word starts 68 bytes past advBase().
    const int64_t at = save.advBase() + 4 * advance;

    // All 82 words are written back; nothing changed means no byte changed.
    e().click(w.btnUpdateAdv);
    QCOMPARE(FirstDifference(e().image(), original), int64_t{-1});

    // One click flips the box; the update must then change only the four bytes of advance 17, to
    // the toggled word.
    e().toggle(w.cb[advance]);
    e().click(w.btnUpdateAdv);
    std::vector<uint8_t> expected = original;
    PutLong(expected, at, toggled);
    QCOMPARE(FirstDifference(e().image(), expected), int64_t{-1});

    // Clicking it back and updating again restores the word as it was.
    e().toggle(w.cb[advance]);
    e().click(w.btnUpdateAdv);
    QCOMPARE(FirstDifference(e().image(), original), int64_t{-1});
}

// Select All ticks every box but 21, 43, 64 and 82, which keep what they showed; Clear All unticks
// all 82. So from none, select leaves those four unticked; from the four, nothing ends unticked;
// from 1, 43 and 60, only 21, 64 and 82 stay unticked.
void TestAdvancesPage::selectAllAndClearAllChangeOnlyTheBoxes_data()
{
    QTest::addColumn<QList<int>>("tickedBefore");
    QTest::addColumn<bool>("selectAll");  // else "Clear All Advances"
    QTest::addColumn<QList<int>>("untickedAfter");

    QList<int> all;
    for (int i = 1; i <= AdvanceCount; ++i)
        all << i;
    const QList<int> leftAlone{21, 43, 64, 82};

    QTest::newRow("select all from none leaves four") << QList<int>{} << true << leftAlone;
    QTest::newRow("select all keeps the four ticked") << leftAlone << true << QList<int>{};
    QTest::newRow("select all from some") << QList<int>{1, 43, 60} << true << QList<int>{21, 64, 82};
    QTest::newRow("clear all from all") << all << false << all;
    QTest::newRow("clear all from none") << QList<int>{} << false << all;
}

void TestAdvancesPage::selectAllAndClearAllChangeOnlyTheBoxes()
{
    QFETCH(QList<int>, tickedBefore);
    QFETCH(bool, selectAll);
    QFETCH(QList<int>, untickedAfter);
    const WindowControls& w = e().controls();

    // Item 0's bit 1 set where ticked; every other player's bits set everywhere.
    QVERIFY(e().load(advancesSave(3, [&](int i) { return tickedBefore.contains(i) ? -1 : ~2; })));
    // Item 0 reads bit 1: -1 has it and ~2 lacks only it, so exactly the listed advances start
    // ticked.
    std::vector<bool> before = allTicks(false);
    for (int i : tickedBefore)
        before[i] = true;
    QCOMPARE(ticksOf(e().controls()), before);
    const std::vector<uint8_t> image = e().image();
    // A copy of the document's advance values, compared after the click to prove the buttons leave
    // them alone as well as the image.
    const auto cache = e().document().AdvValue;

    e().click(selectAll ? w.btnSelectAll : w.btnClearAll);

    std::vector<bool> expected = allTicks(true);
    for (int i : untickedAfter)
        expected[i] = false;
    QCOMPARE(ticksOf(e().controls()), expected);
    QCOMPARE(FirstDifference(e().image(), image), int64_t{-1});
    QVERIFY(e().document().AdvValue == cache);
}

void TestAdvancesPage::choosingAnotherPlayerDiscardsTicks()
{
    const WindowControls& w = e().controls();
    // Advance 5 holds word 6, bits 1 and 2, so items 0 and 1 both have it; every other word is 0.
    QVERIFY(e().load(advancesSave(3, [](int i) { return i == 5 ? 6 : 0; })));
    const std::vector<uint8_t> image = e().image();

    e().toggle(w.cb[5]);  // untick item 0's advance
    e().toggle(w.cb[9]);  // tick one it lacks
    QVERIFY(!w.cb[5]->isChecked() && w.cb[9]->isChecked());

    // Choosing another item reloads every box from the image: item 1 has bit 2 of advance 5 and
    // nothing of advance 9, so the unsaved ticks are gone, and going back to item 0 shows its
    // stored bits again.
    e().pick(w.cbPlayer, 1);
    QVERIFY(w.cb[5]->isChecked() && !w.cb[9]->isChecked());
    e().pick(w.cbPlayer, 0);
    QVERIFY(w.cb[5]->isChecked() && !w.cb[9]->isChecked());
    // No update was pressed, so the image must be as loaded.
    QCOMPARE(FirstDifference(e().image(), image), int64_t{-1});
}

// listed counts the records the player box shows: a civ of 255 drops its record, so slots 1 to 3
// with the first not in play list two items.
void TestAdvancesPage::itemStandsForBitKPlusOneWhateverTheSlot_data()
{
    QTest::addColumn<QList<int>>("slotsInFile");
    QTest::addColumn<QList<int>>("civs");  // 255: the slot is not in play
    QTest::addColumn<int>("listed");

    QTest::newRow("records out of slot order") << QList<int>{3, 1, 2} << QList<int>{3, 1, 2} << 3;
    QTest::newRow("a slot not in play among them") << QList<int>{1, 2, 3} << QList<int>{255, 2, 3} << 2;
    QTest::newRow("slots far apart") << QList<int>{7, 30} << QList<int>{7, 14} << 2;
}

void TestAdvancesPage::itemStandsForBitKPlusOneWhateverTheSlot()
{
    QFETCH(QList<int>, slotsInFile);
    QFETCH(QList<int>, civs);
    QFETCH(int, listed);
    const WindowControls& w = e().controls();

    // Advance 10 + b holds bit b alone, for b = 0 to 4; advance 40 holds every slot's own bit.
    constexpr int firstProbe = 10;
    // Built by hand rather than with advancesSave, so the records can carry any slot and civ in
    // any order.
    SaveBuilder save(4096);
    save.advCount(0);
    uint32_t slotBits = 0;
    for (int k = 0; k < slotsInFile.size(); ++k) {
        save.player(PlayersAt + PlayerSpacing * k, uint8_t(slotsInFile[k]), uint8_t(civs[k]));
        // slotBits gathers 1 << slot for each record, e.g. slots 7 and 30 give bits 7 and 30.
        slotBits |= 1u << slotsInFile[k];
    }
    for (int b = 0; b <= 4; ++b)
        save.advance(firstProbe + b, int32_t(1u << b));
    // Bits 1 to 3 are removed because items 0 to 2 read them; what remains is some slot's own bit
    // that no listed item reads, so advance 40 must stay unticked for every item. Only the slots 7
    // and 30 row leaves bits in it.
    save.advance(40, int32_t(slotBits & ~(1u << 1) & ~(1u << 2) & ~(1u << 3)));
    QVERIFY(e().load(save));
    QCOMPARE(w.cbPlayer->count(), listed);

    // For item k only probe 10 + k + 1 may be ticked, whatever slot the record has, and even when
    // slot 1 itself is not in play.
    for (int k = 0; k < listed; ++k) {
        e().pick(w.cbPlayer, k);
        for (int b = 0; b <= 4; ++b)
            QVERIFY2(w.cb[firstProbe + b]->isChecked() == (b == k + 1), qPrintable(QString("item %1, bit %2").arg(k).arg(b)));
        QVERIFY(!w.cb[40]->isChecked());
    }

    // Writing goes to the same bit: item 0 takes bit 1 from advance 11 and gives it to advance 12.
    const std::vector<uint8_t> original = e().image();
    // Item 0 owns bit 1: advance 11 holds 2 and loses it, advance 12 holds 4 and gains it to
    // become 6; every other byte stays.
    e().pick(w.cbPlayer, 0);
    e().toggle(w.cb[firstProbe + 1]);
    e().toggle(w.cb[firstProbe + 2]);
    e().click(w.btnUpdateAdv);
    std::vector<uint8_t> expected = original;
    PutLong(expected, save.advBase() + 4 * (firstProbe + 1), 0);
    PutLong(expected, save.advBase() + 4 * (firstProbe + 2), 4 | 2);
    QCOMPARE(FirstDifference(e().image(), expected), int64_t{-1});
}

void TestAdvancesPage::onlyBarbariansGiveBitZero()
{
    const WindowControls& w = e().controls();
    SaveBuilder save(4096);
    // A record in slot 0 with civ 0 and one whose civ is not in play give the player box no item
    // at all.
    save.advCount(0).player(PlayersAt, 0, 0).player(PlayersAt + PlayerSpacing, 4, CivNotInPlay);
    save.advance(1, 1).advance(2, 2);
    QVERIFY(e().load(save));
    QCOMPARE(w.cbPlayer->count(), 0);
    QCOMPARE(w.cbPlayer->ItemIndex(), -1);
    // With no item selected the page reads bit 0: advance 1 holds 1 and is ticked, advance 2 holds
    // 2 and is not.
    QVERIFY(w.cb[1]->isChecked());
    QVERIFY(!w.cb[2]->isChecked());

    const std::vector<uint8_t> original = e().image();
    // Flipping both and updating writes bit 0 as well: 1 becomes 0 and 2 becomes 3.
    e().toggle(w.cb[1]);
    e().toggle(w.cb[2]);
    e().click(w.btnUpdateAdv);
    std::vector<uint8_t> expected = original;
    PutLong(expected, save.advBase() + 4 * 1, 0);
    PutLong(expected, save.advBase() + 4 * 2, 3);
    QCOMPARE(FirstDifference(e().image(), expected), int64_t{-1});
}

void TestAdvancesPage::advanceWordsFollowTheCount_data()
{
    QTest::addColumn<int32_t>("count");
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("firstWordAt");
    QTest::addColumn<int>("lastWordAt");

    // The table moves 4 bytes per unit of N: with N = 0 advance 1 lies at 1066 and advance 82 at
    // 1066 + 4 * 81 = 1390, and N = 10 moves both 40 bytes on. N = 676 ends the last word on the
    // final byte of a 4098-byte file; N = -266 moves advance 1 down 1064 bytes to 2; 0x7FFFFFFF
    // times 4 wraps to -4 in 32 bits, giving 1062.
    QTest::newRow("N 0") << int32_t{0} << 4096 << 1066 << 1390;
    QTest::newRow("N 10") << int32_t{10} << 4096 << 1106 << 1430;
    QTest::newRow("table ends at the last byte") << int32_t{676} << 4098 << 3770 << 4094;
    QTest::newRow("base below 0, words inside") << int32_t{-266} << 4096 << 2 << 326;
    QTest::newRow("4N wraps in 32 bits") << int32_t{0x7FFFFFFF} << 4096 << 1062 << 1386;
}

void TestAdvancesPage::advanceWordsFollowTheCount()
{
    QFETCH(int32_t, count);
    QFETCH(int, fileSize);
    QFETCH(int, firstWordAt);
    QFETCH(int, lastWordAt);
    const WindowControls& w = e().controls();

    SaveBuilder save(static_cast<size_t>(fileSize));
    // The count is written raw at AdvCountOffset, and one player in slot 1 gives item 0, which
    // reads bit 1.
    save.int32(AdvCountOffset, count).player(PlayersAt, 1, 1);
    // Value 2 is bit 1 alone, so only advances 1 and 82 tick; a table read from any other place
    // would show a different pattern.
    save.int32(firstWordAt, 2).int32(lastWordAt, 2);
    QVERIFY(e().load(save));

    std::vector<bool> expected = allTicks(false);
    expected[1] = expected[AdvanceCount] = true;
    QCOMPARE(ticksOf(e().controls()), expected);

    const std::vector<uint8_t> original = e().image();
    // Clear All then Update must zero exactly the two words that were read, so reads and writes
    // are shown to use the same place.
    e().click(w.btnClearAll);
    e().click(w.btnUpdateAdv);
    std::vector<uint8_t> cleared = original;
    PutLong(cleared, firstWordAt, 0);
    PutLong(cleared, lastWordAt, 0);
    QCOMPARE(FirstDifference(e().image(), cleared), int64_t{-1});
}

void TestAdvancesPage::tableOutsideTheFileIsNeitherShownNorWritten_data()
{
    QTest::addColumn<int32_t>("count");
    QTest::addColumn<int>("fileSize");

    // Each count puts some word outside the file: N = 676 in a 4097-byte file leaves the last
    // word's final byte one past the end, N = -267 puts advance 1 at -2, and the large counts move
    // the table past the end of the file or of the image.
    QTest::newRow("last word one byte past the end") << int32_t{676} << 4097;
    QTest::newRow("words past the end") << int32_t{1000} << 4096;
    QTest::newRow("first word below 0") << int32_t{-267} << 4096;
    QTest::newRow("base far below 0") << int32_t{-300000} << 4096;
    QTest::newRow("words past the image") << int32_t{3000000} << 4096;
}

void TestAdvancesPage::tableOutsideTheFileIsNeitherShownNorWritten()
{
    QFETCH(int32_t, count);
    QFETCH(int, fileSize);
    const WindowControls& w = e().controls();

    // A longer file first, all of its words set, leaves stale set bytes behind the short file.
    SaveBuilder stale(16384, 0xFF);
    // Everything but the fields set here is 0xFF, so every advance word has bit 1 and all boxes
    // tick; those bytes stay in the image past the shorter file's end.
    stale.flags(0).advCount(0).player(PlayersAt, 1, 1);
    QVERIFY(e().load(stale, QStringLiteral("stale.SAV")));
    QCOMPARE(ticksOf(e().controls()), allTicks(true));

    SaveBuilder save(static_cast<size_t>(fileSize));
    save.int32(AdvCountOffset, count).player(PlayersAt, 1, 1);
    QVERIFY(e().load(save));
    // The table lies outside the file, so no box ticks, even where stale 0xFF bytes sit in the
    // image.
    QCOMPARE(ticksOf(e().controls()), allTicks(false));

    const std::vector<uint8_t> original = e().image();
    // Select All gives the update something to write; it must refuse with one box saying the table
    // is outside the file, and write no byte.
    e().click(w.btnSelectAll);
    const QStringList messages = refusedUpdate();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QStringLiteral("outside the file")), qPrintable(messages.first()));
    QCOMPARE(FirstDifference(e().image(), original), int64_t{-1});
}

void TestAdvancesPage::updateBeforeAnyLoadWritesBitZeroSilently()
{
    // No item selected, so bit 0; AdvBase 0, so the words lie at 4 to 331 of the empty image, where
    // no save can ever take them. No message.
    const WindowControls& w = e().controls();
    // Taken before any load, so this is the image the window starts with.
    std::vector<uint8_t> expected = e().image();
    e().toggle(w.cb[1]);
    e().toggle(w.cb[82]);
    e().click(w.btnUpdateAdv);
    // Bit 0 set in advance 1 at 4 * 1 and in advance 82 at 4 * 82 = 328.
    PutLong(expected, 4, 1);
    PutLong(expected, 4 * 82, 1);
    QCOMPARE(FirstDifference(e().image(), expected), int64_t{-1});
    // boxes is read directly because no box was announced; any message would leave it non-empty.
    QCOMPARE(e().modals().boxes.size(), size_t(0));
}

QTEST_MAIN(TestAdvancesPage)
#include "TestAdvancesPage.moc"
