// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes as a savegame. Loads them from a file as the editor does, then
// runs what the Advances and Cities pages read and write, and checks that nothing strays outside
// the loaded bytes and that a save with no edits gives back every byte it was given.
#include "AdvanceBits.h"
#include "Calendar.h"
#include "CityFigures.h"
#include "FuzzChecks.h"
#include "SaveDocument.h"
#include "SaveImage.h"
#include "SaveStamp.h"
#include "SavegameFile.h"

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

#include <unistd.h>

namespace {

// The word between production efficiency and happiness, which the editor never reads or writes.
constexpr int CityUntouchedField = CityProductEffField + 4;

// Fixed fields below the advance list are read even from a shorter file (they read zero there), so
// only the bytes from here on are fenced off past SaveSize.
constexpr int32_t FencedFrom = AdvListOffset;

SaveDocument& document()
{
    static auto* doc = [] {
        // Every byte past the file is out of bounds for the scans and the pages: a read there is
        // reported by AddressSanitizer at the instruction that makes it (see fenceOff).
        return new SaveDocument;
    }();
    return *doc;
}

// The image's bytes [0, size) must still be `expected`.
bool imageIs(const SaveImage& image, const uint8_t* expected, size_t size)
{
    return std::memcmp(image.SaveBuf.data(), expected, size) == 0;
}

// Bytes [0, size) equal `expected` everywhere but in [skipFrom, skipEnd).
bool imageIsOutside(const SaveImage& image, const uint8_t* expected, size_t size, int64_t skipFrom, int64_t skipEnd)
{
    const auto from = static_cast<size_t>(std::clamp<int64_t>(skipFrom, 0, static_cast<int64_t>(size)));
    const auto end =
        static_cast<size_t>(std::clamp<int64_t>(skipEnd, static_cast<int64_t>(from), static_cast<int64_t>(size)));
    return std::memcmp(image.SaveBuf.data(), expected, from) == 0
           && std::memcmp(image.SaveBuf.data() + end, expected + end, size - end) == 0;
}

void runAdvancesPage(SaveDocument& d, int playerItems, const uint8_t* loaded, size_t size)
{
    if (!ReadAdvanceWords(d.Image, d.Tables.AdvBase, d.AdvValue))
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
        const int32_t mask = PlayerBitOfItem(item);
        check(ReadAdvanceWords(d.Image, d.Tables.AdvBase, d.AdvValue), "advance words vanished");

        // Ticks as shown, stored unchanged: not a byte moves.
        AdvanceWords words = d.AdvValue;
        for (int i = 1; i <= AdvanceCount; ++i)
            SetAdvanceBit(words[i], mask, KnowsAdvance(words[i], mask));
        check(words == d.AdvValue, "storing the shown ticks changed an advance word");
        check(WriteAdvanceWords(d.Image, d.Tables.AdvBase, words), "advance words not written");
        check(imageIs(d.Image, loaded, size), "storing the shown ticks changed the image");

        // Select all, then clear all: nothing outside the 82 words changes.
        for (const bool ticked : {true, false}) {
            words = d.AdvValue;
            for (int i = 1; i <= AdvanceCount; ++i)
                SetAdvanceBit(words[i], mask, ticked);
            WriteAdvanceWords(d.Image, d.Tables.AdvBase, words);
            check(imageIsOutside(d.Image, loaded, size, first, end),
                  "an advance update changed a byte outside the advance words");
        }
        WriteAdvanceWords(d.Image, d.Tables.AdvBase, d.AdvValue);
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
        const uint8_t ownerByte = ReadCityOwner(d.Image, q);
        const CityFigureValues figures = ReadCityFigures(d.Image, q);
        WriteCityOwner(d.Image, q, ownerByte);
        WriteCityFigures(d.Image, q, figures);
        if (compareAll)
            check(imageIs(d.Image, loaded, size), "storing a city as shown changed the image");

        // Other values stored: only the city's own fields may change; then put back.
        WriteCityOwner(d.Image, q, static_cast<uint8_t>(~ownerByte));
        CityFigureValues others = figures;
        for (int32_t& figure : others)
            figure = ~figure;
        WriteCityFigures(d.Image, q, others);
        if (compareAll)
            check(imageIsOutside(d.Image, loaded, size, q + CityRecordFirst, q + CityRecordEnd),
                  "a city update changed a byte outside its record");
        check(std::memcmp(&d.Image.SaveBuf[static_cast<size_t>(q + CityUntouchedField)],
                          loaded + q + CityUntouchedField, sizeof(int32_t))
                  == 0,
              "a city update touched the word the editor leaves alone");
        WriteCityOwner(d.Image, q, ownerByte);
        WriteCityFigures(d.Image, q, figures);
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
    StampForSave(d.Image, {d.CurTurn, d.CurYear});
    check(imageIsOutside(d.Image, loaded, size, FlagsOffset, FlagsOffset + 1),
          "a save with no edits changed a byte other than the marker bit");
    if (size > static_cast<size_t>(FlagsOffset))
        check(d.Image.SaveBuf[FlagsOffset] == (loaded[FlagsOffset] | EditedFlag), "a save set other flag bits");
}

// The file the input is loaded from, one per fuzzing process.
const std::string& inputFile()
{
    static const std::string path = [] {
        std::string name = "/tmp/quorvane-fuzz-XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd < 0)
            finding("cannot make the input file");
        close(fd);
        return name;
    }();
    static const bool removedAtExit = std::atexit([] { unlink(path.c_str()); }) == 0;
    (void)removedAtExit;
    return path;
}

void writeInput(const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(inputFile().c_str(), "wb");
    const bool written = file && (size == 0 || std::fwrite(data, 1, size, file) == size);
    if (!file || std::fclose(file) != 0 || !written)
        finding("cannot write the input file");
}

// Poisons the image past the loaded bytes (from FencedFrom on), or lifts that again. The load reads
// into the image's spare buffer and swaps, so only the current one is ever fenced off, and it is
// opened before the next load, which reads into the other one and may carry the tail over.
void fenceOff(const SaveImage& image, bool poison)
{
    const int64_t from = std::max<int64_t>(image.SaveSize, FencedFrom);
    const auto* start = image.SaveBuf.data() + from;
    const auto bytes = static_cast<size_t>(SaveBufCapacity - from);
    if (poison)
        ASAN_POISON_MEMORY_REGION(start, bytes);
    else
        ASAN_UNPOISON_MEMORY_REGION(start, bytes);
}

void runLoad(const uint8_t* data, size_t size)
{
    // The load refuses a larger file with a FileError before it reads a byte.
    if (size > static_cast<size_t>(SaveBufCapacity))
        return;

    SaveDocument& d = document();
    fenceOff(d.Image, false);
    // What an earlier, longer file left in the fixed fields would make the run depend on input order.
    for (Offset o = 0; o < FencedFrom; ++o)
        d.Image.SetByteAt(o, 0);
    writeInput(data, size);
    const LoadResult result = LoadSavegame(d, inputFile());
    const bool protectedFile = size > static_cast<size_t>(FlagsOffset) && (data[FlagsOffset] & ProtectedFlag);
    check((result == LoadResult::Protected) == protectedFile, "the protect test disagrees with byte 777");
    if (result == LoadResult::Protected)
        return;
    check(d.Image.SaveSize == static_cast<int32_t>(size) && (size == 0 || imageIs(d.Image, data, size)),
          "the load lost bytes");
    fenceOff(d.Image, true);

    // The load's own pass over the records.
    std::vector<std::pair<int, std::string>> yielded;
    int playerItems = 0;
    ReadLoadedSavegame(d, [&](int slot, const std::string& name) {
        yielded.emplace_back(slot, name);
        if (slot != 0)
            ++playerItems;
    });
    check(!YearText(d.CurYear).empty(), "no year text");
    checkPlayers(d, yielded);
    checkCities(d);

    runAdvancesPage(d, playerItems, data, size);
    runCitiesPage(d, playerItems, data, size);
    runSave(d, data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return RunFuzzInput([&] { runLoad(data, size); });
}
