// libFuzzer target: arbitrary bytes as a savegame. Runs what a load runs on them, then what the
// Advances and Cities pages read and write, and checks that nothing strays outside the loaded bytes
// and that a save with no edits gives back every byte it was given.
#include "Calendar.h"
#include "FuzzChecks.h"
#include "SaveDocument.h"
#include "SaveImage.h"
#include "RecordScan.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// The twelve figure fields of a city, as the Cities page reads and writes them.
constexpr std::array<int, 12> CityFigureFields{
    CityCultureField, CityFoodTotalField, CityProductTotalField, CityCommTotalField,
    CityFoodUseField, CityFoodStoreField, CityProductWasteField, CityProductEffField,
    CityCorruptField, CityHappyField, CityResearchField, CityIncomeField};

// The word between production efficiency and happiness, which the editor never reads or writes.
constexpr int CityUntouchedField = CityProductEffField + 4;

// Fixed fields below the advance list are read even from a shorter file (they read zero there), so
// only the bytes from here on are fenced off past SaveSize.
constexpr int32_t FencedFrom = AdvListOffset;

SaveDocument& document()
{
    static auto* doc = [] {
        auto* d = new SaveDocument;
        // From the start every byte past the file is out of bounds for the scans and the pages:
        // a read there is reported by AddressSanitizer at the instruction that makes it.
        ASAN_POISON_MEMORY_REGION(d->Image.SaveBuf.data() + FencedFrom, SaveBufCapacity - FencedFrom);
        return d;
    }();
    return *doc;
}

// The image's bytes [0, size) must still be `expected`.
bool imageIs(const SaveImage& image, const uint8_t* expected, size_t size)
{
    return std::memcmp(image.SaveBuf.data(), expected, size) == 0;
}

// The bits the Advances page works on for item `item` of the player box (-1: no item).
int32_t playerMask(int item)
{
    uint32_t mask = 1;
    for (int i = 0; i < item + 1 && mask != 0; ++i)
        mask <<= 1;
    return static_cast<int32_t>(mask);
}

// Bytes [0, size) equal `expected` everywhere but in [skipFrom, skipEnd).
bool imageIsOutside(const SaveImage& image, const uint8_t* expected, size_t size, int64_t skipFrom, int64_t skipEnd)
{
    const auto from = static_cast<size_t>(std::clamp<int64_t>(skipFrom, 0, static_cast<int64_t>(size)));
    const auto end = static_cast<size_t>(std::clamp<int64_t>(skipEnd, static_cast<int64_t>(from), static_cast<int64_t>(size)));
    return std::memcmp(image.SaveBuf.data(), expected, from) == 0
        && std::memcmp(image.SaveBuf.data() + end, expected + end, size - end) == 0;
}

void runAdvancesPage(SaveDocument& d, int playerItems, const uint8_t* loaded, size_t size)
{
    if (!AdvancesInFile(d.Image, d.Tables.AdvBase))
        return;  // the page shows no words and stores none
    const int64_t first = AdvWordOffset(d.Tables.AdvBase, 1);
    const int64_t end = AdvWordOffset(d.Tables.AdvBase, AdvanceCount) + AdvanceWordBytes;
    check(first >= 0 && end <= d.Image.SaveSize, "advance words outside the file");

    // The masks the box can give: no item (bit 0), the first and last listed players, and an item
    // past bit 31 (mask 0).
    std::vector<int> items{-1, 0, std::min(playerItems, 32) - 1, 31};
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    for (const int item : items) {
        if (item >= playerItems)
            continue;
        const int32_t mask = playerMask(item);
        const int32_t maskInv = ~mask;
        for (int i = 1; i <= AdvanceCount; ++i)
            d.AdvValue[i] = d.Image.ByteToLong(static_cast<Offset>(AdvWordOffset(d.Tables.AdvBase, i)));

        // Ticks as shown, stored unchanged: not a byte moves.
        for (int i = 1; i <= AdvanceCount; ++i) {
            int32_t word = d.AdvValue[i];
            if ((mask & word) == mask)
                word |= mask;
            else
                word &= maskInv;
            check(word == d.AdvValue[i], "storing the shown ticks changed an advance word");
            d.Image.LongToByte(static_cast<Offset>(AdvWordOffset(d.Tables.AdvBase, i)), word);
        }
        check(imageIs(d.Image, loaded, size), "storing the shown ticks changed the image");

        // Select all, then clear all: nothing outside the 82 words changes.
        for (const bool ticked : {true, false}) {
            for (int i = 1; i <= AdvanceCount; ++i) {
                const int32_t word = ticked ? (d.AdvValue[i] | mask) : (d.AdvValue[i] & maskInv);
                d.Image.LongToByte(static_cast<Offset>(AdvWordOffset(d.Tables.AdvBase, i)), word);
            }
            check(imageIsOutside(d.Image, loaded, size, first, end),
                  "an advance update changed a byte outside the advance words");
        }
        for (int i = 1; i <= AdvanceCount; ++i)
            d.Image.LongToByte(static_cast<Offset>(AdvWordOffset(d.Tables.AdvBase, i)), d.AdvValue[i]);
        check(imageIs(d.Image, loaded, size), "restoring the advance words did not restore the image");
    }
}

void runCitiesPage(SaveDocument& d, int playerItems, const uint8_t* loaded, size_t size)
{
    const SaveTables& t = d.Tables;

    // The city list of each owner the box offers, and of slot 0 (no selection).
    for (int item = -1; item < std::min(playerItems, 256); ++item) {
        const auto owner = static_cast<uint8_t>(item + 1);
        int rows = 0;
        for (int k = 0; k < t.CityCount; ++k)
            if (t.CityOwner[k] == owner)
                d.CityRow[static_cast<size_t>(rows++)] = k;
        check(rows <= MaxCities, "more rows than the row map holds");
    }

    // Comparing the whole file after every city would make a file of 513 cities crawl; the first
    // and last few are compared in full, and the whole image once at the end.
    constexpr int FullyCompared = 8;
    for (int k = 0; k < t.CityCount; ++k) {
        const Offset q = t.CityPos[k];
        check(q + CityRecordFirst >= 0 && q + CityRecordEnd <= d.Image.SaveSize, "listed city outside the file");
        const bool compareAll = k < FullyCompared || k >= t.CityCount - FullyCompared;

        // Shown, then stored as shown: the image must not change.
        const uint8_t ownerByte = d.Image.ByteAt(q + CityOwnerField);
        std::array<int32_t, CityFigureFields.size()> figures{};
        for (size_t f = 0; f < CityFigureFields.size(); ++f)
            figures[f] = d.Image.ByteToLong(q + CityFigureFields[f]);
        d.Image.SetByteAt(q + CityOwnerField, ownerByte);
        for (size_t f = 0; f < CityFigureFields.size(); ++f)
            d.Image.LongToByte(q + CityFigureFields[f], figures[f]);
        if (compareAll)
            check(imageIs(d.Image, loaded, size), "storing a city as shown changed the image");

        // Other values stored: only the city's own fields may change; then put back.
        d.Image.SetByteAt(q + CityOwnerField, static_cast<uint8_t>(~ownerByte));
        for (size_t f = 0; f < CityFigureFields.size(); ++f)
            d.Image.LongToByte(q + CityFigureFields[f], ~figures[f]);
        if (compareAll)
            check(imageIsOutside(d.Image, loaded, size, q + CityRecordFirst, q + CityRecordEnd),
                  "a city update changed a byte outside its record");
        check(std::memcmp(&d.Image.SaveBuf[static_cast<size_t>(q + CityUntouchedField)], loaded + q + CityUntouchedField,
                          sizeof(int32_t)) == 0,
              "a city update touched the word the editor leaves alone");
        d.Image.SetByteAt(q + CityOwnerField, ownerByte);
        for (size_t f = 0; f < CityFigureFields.size(); ++f)
            d.Image.LongToByte(q + CityFigureFields[f], figures[f]);
    }
    check(imageIs(d.Image, loaded, size), "restoring the cities did not restore the image");
}

void checkPlayers(const SaveDocument& d, const std::vector<std::pair<int, std::string>>& yielded)
{
    for (const auto& [slot, name] : yielded) {
        check(slot >= 0 && slot < PlayerSlots, "yielded slot outside the player table");
        check(d.Tables.Players[static_cast<size_t>(slot)].Civ < CivNames, "stored civilization outside the name table");
    }
}

void checkCities(const SaveDocument& d)
{
    const SaveTables& t = d.Tables;
    const SaveImage& image = d.Image;
    check(t.CityCount >= 0 && t.CityCount <= MaxCities, "city count outside the city tables");
    for (int k = 0; k < t.CityCount; ++k) {
        const Offset q = t.CityPos[k];
        check(k == 0 || q > t.CityPos[k - 1], "cities not in file order");
        check(q + CityRecordFirst >= 0 && q + CityRecordEnd <= image.SaveSize, "listed city's fields outside the file");
        check(std::memcmp(&image.SaveBuf[static_cast<size_t>(q)], CityTag.data(), CityTag.size()) == 0,
              "listed city without its tag");
        check(t.CityOwner[k] == image.SaveBuf[static_cast<size_t>(q + CityOwnerField)], "owner not the scanned byte");
        const std::string& name = t.CityName[k];
        check(name.size() <= static_cast<size_t>(CityNameRoom), "city name longer than its room");
        check(name.find('\0') == std::string::npos, "city name holds a zero byte");
        check(std::memcmp(name.data(), &image.SaveBuf[static_cast<size_t>(q + CityNameField)], name.size()) == 0,
              "city name not the bytes after the tag");
    }
}

// Save with no edits: marker bit, turn and year as read, then the SaveSize bytes go to the file.
void runSave(SaveDocument& d, const uint8_t* loaded, size_t size)
{
    d.Image.SetByteAt(FlagsOffset, d.Image.ByteAt(FlagsOffset) | EditedFlag);
    d.Image.IntToByte(TurnOffset, static_cast<int16_t>(d.CurTurn));
    d.Image.IntToByte(YearOffset, static_cast<int16_t>(d.CurYear));
    check(imageIsOutside(d.Image, loaded, size, FlagsOffset, FlagsOffset + 1),
          "a save with no edits changed a byte other than the marker bit");
    if (size > static_cast<size_t>(FlagsOffset))
        check(d.Image.SaveBuf[FlagsOffset] == (loaded[FlagsOffset] | EditedFlag), "a save set other flag bits");
}

void runLoad(const uint8_t* data, size_t size)
{
    // The size limit: a larger file is refused before anything is read.
    if (size > static_cast<size_t>(SaveBufCapacity))
        return;
    // The protect test reads byte 777 of the file, or 0 when the file is shorter.
    const uint8_t flags = size > static_cast<size_t>(FlagsOffset) ? data[FlagsOffset] : 0;
    if (flags & ProtectedFlag)
        return;

    SaveDocument& d = document();
    SaveImage& image = d.Image;
    const int32_t previous = image.SaveSize;
    const auto n = static_cast<int32_t>(size);
    if (n > FencedFrom)
        ASAN_UNPOISON_MEMORY_REGION(image.SaveBuf.data() + FencedFrom, static_cast<size_t>(n - FencedFrom));
    if (size > 0)
        std::memcpy(image.SaveBuf.data(), data, size);
    // What an earlier, longer file left below the fence would make the run depend on input order.
    if (previous > n && n < FencedFrom)
        std::memset(image.SaveBuf.data() + n, 0, static_cast<size_t>(std::min(previous, FencedFrom) - n));
    image.SaveSize = n;

    d.CurTurn = static_cast<int16_t>(image.ByteToInt(TurnOffset));
    d.CurYear = static_cast<int16_t>(image.ByteToInt(YearOffset));
    const std::string yearText = YearText(d.CurYear);
    check(!yearText.empty(), "no year text");

    d.Tables.AdvBase = ComputeAdvBase(image);
    SetCivName(d.Tables);
    std::vector<std::pair<int, std::string>> yielded;
    int playerItems = 0;
    GetPlayer(image, d.Tables, [&](int slot, const std::string& name) {
        yielded.emplace_back(slot, name);
        if (slot != 0)
            ++playerItems;
    });
    checkPlayers(d, yielded);
    getCityAdd(image, d.Tables);
    checkCities(d);

    runAdvancesPage(d, playerItems, data, size);
    runCitiesPage(d, playerItems, data, size);
    runSave(d, data, size);

    if (n > FencedFrom)
        ASAN_POISON_MEMORY_REGION(image.SaveBuf.data() + FencedFrom, static_cast<size_t>(n - FencedFrom));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return RunFuzzInput([&] { runLoad(data, size); });
}
