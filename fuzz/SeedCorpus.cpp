// SPDX-License-Identifier: MIT
// Writes the fuzzer's seed savegames into the folder given on the command line: well-formed games
// with players, cities and advances, and the malformed ones that sit at the edges of the scans.
#include "SaveBuilder.h"
#include "RecordScan.h"

#include <cstdio>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr size_t GameSize = 8192;

// A small game: barbarians and three players, their advances and four cities.
SaveBuilder wellFormed(int32_t advCount = 0, size_t size = GameSize)
{
    SaveBuilder b(size);
    b.turn(120).year(-1250).advCount(advCount);
    for (int i = 1; i <= AdvanceCount; ++i)
        b.advance(i, (i % 3 == 0 ? 0x2 : 0) | (i % 5 == 0 ? 0x4 : 0) | (i < 10 ? 0x8 : 0) | 0x1);
    b.player(2000, 0, 0).player(2100, 1, 1).player(2200, 2, 7).player(2300, 3, 16);
    b.city(3000, {.owner = 1, .name = "Roma", .culture = 120, .foodTotal = 9, .foodUse = 6, .foodStore = 3});
    b.city(3600, {.owner = 2, .name = "Beijing", .productTotal = 14, .productWaste = 2, .productEff = 12});
    b.city(4200, {.owner = 3, .name = "London", .commTotal = 20, .corrupt = 2, .happy = 6, .research = 7, .income = 5});
    b.city(4800, {.owner = 0, .name = ""});
    return b;
}

// Cities whose tags lie 160 bytes apart: no city's fields land on another's tag.
SaveBuilder manyCities(int count)
{
    constexpr int Spacing = 160;
    const int64_t first = -CityRecordFirst;
    SaveBuilder b(static_cast<size_t>(first + int64_t{Spacing} * count + CityRecordEnd));
    b.player(1500, 1, 3).player(1520, 2, 4);
    for (int k = 0; k < count; ++k)
        b.city(first + int64_t{Spacing} * k,
               {.owner = static_cast<uint8_t>(1 + k % 2), .name = "C" + std::to_string(k), .culture = k, .income = -k});
    return b;
}

std::vector<std::pair<const char*, std::vector<uint8_t>>> seeds()
{
    std::vector<std::pair<const char*, std::vector<uint8_t>>> all;
    const auto add = [&](const char* name, const SaveBuilder& b) { all.emplace_back(name, b.data()); };

    add("well-formed", wellFormed());
    add("well-formed-edited-before", wellFormed().flags(EditedFlag));
    add("protected", wellFormed().flags(ProtectedFlag));
    add("adv-count-7", wellFormed(7));
    add("empty", SaveBuilder(0));
    add("twelve-bytes", SaveBuilder(12));
    add("thirteen-bytes-player", SaveBuilder(13).player(0, 1, 1));
    add("no-tags-500", SaveBuilder(500, 0x5a));
    add("short-of-advances", SaveBuilder(AdvListOffset + 4 * AdvanceCount).advCount(0));

    // N that puts the advance words before the list, before the file, or far past its end.
    add("adv-count-minus-one", SaveBuilder(GameSize).advCount(-1));
    add("adv-count-minus-265", SaveBuilder(GameSize).advCount(-265));
    add("adv-count-minus-266", SaveBuilder(GameSize).advCount(-266));
    add("adv-count-minus-267", SaveBuilder(GameSize).advCount(-267));
    add("adv-count-min", SaveBuilder(GameSize).advCount(std::numeric_limits<int32_t>::min()));
    add("adv-count-max", SaveBuilder(GameSize).advCount(std::numeric_limits<int32_t>::max()));
    add("adv-count-wraps", SaveBuilder(GameSize).advCount(0x40000000));
    add("adv-count-past-image", SaveBuilder(GameSize).advCount(SaveBufCapacity / 4));
    {
        // The last advance word ends exactly at the end of the file.
        constexpr int32_t n = 1000;
        SaveBuilder b(static_cast<size_t>(AdvListOffset + 4 * n + 4 * (AdvanceCount + 1)));
        b.advCount(n).advance(AdvanceCount, -1).advance(1, 0x7fffffff);
        add("advances-at-the-end", b);
    }

    // Tags at the ends of the scanned ranges, and one position past them.
    {
        SaveBuilder b(GameSize);
        b.player(0, 1, 2).player(static_cast<int64_t>(GameSize) - PlayerRecordReach, 2, 3);
        add("players-at-the-ends", b);
        SaveBuilder c(GameSize);
        c.text(static_cast<int64_t>(GameSize) - PlayerRecordReach + 1, "LEAD\x74\x11");
        add("player-past-the-end", c);
    }
    {
        SaveBuilder b(GameSize);
        b.player(100, 1, 1);
        b.city(-CityRecordFirst, {.owner = 1, .name = "First"});
        b.city(static_cast<int64_t>(GameSize) - CityRecordEnd, {.owner = 1, .name = "Last"});
        add("cities-at-the-ends", b);
        SaveBuilder c(GameSize);
        c.text(-CityRecordFirst - 1, "CITY\x94");
        c.text(static_cast<int64_t>(GameSize) - CityRecordEnd + 1, "CITY\x94");
        c.text(0, "CITY\x94");
        add("cities-past-the-ends", c);
    }

    // Slots and civilizations that fall outside the tables, a civilization not in play, and a
    // slot that two records name.
    {
        SaveBuilder b = wellFormed();
        b.player(5000, 200, 1)
            .player(5100, 4, 200)
            .player(5200, 5, 20)
            .player(5300, 6, CivNotInPlay)
            .player(5400, 31, 31)
            .player(5500, 32, 1)
            .player(5600, 1, 9);
        add("slot-200-and-friends", b);
    }
    {
        // More players than the three boxes have bits for.
        SaveBuilder b(GameSize);
        for (int k = 0; k < 40; ++k)
            b.player(1500 + 14 * k, static_cast<uint8_t>(k % PlayerSlots), static_cast<uint8_t>(k % KnownCivNames));
        add("forty-players", b);
    }

    add("cities-600", manyCities(600));
    add("cities-513", manyCities(MaxCities));

    // A name with no zero byte anywhere in its room, and one that runs to the end of the file.
    {
        SaveBuilder b(GameSize);
        b.player(100, 1, 1);
        b.city(1000, {.owner = 1, .name = "Nameless"});
        b.text(1000 + CityNameField, std::string(static_cast<size_t>(CityNameRoom) + 8, 'N'));
        add("name-without-zero", b);
        SaveBuilder c(GameSize, 'Z');
        c.city(static_cast<int64_t>(GameSize) - CityRecordEnd, {.owner = 1, .name = "End"});
        c.text(static_cast<int64_t>(GameSize) - CityRecordEnd + CityNameField,
               std::string(CityRecordEnd - CityNameField, 'Z'));
        add("name-to-the-end", c);
    }

    // Cities whose records overlap: a tag inside another city's fields.
    {
        SaveBuilder b(GameSize);
        b.player(100, 1, 1);
        b.city(1000, {.owner = 1, .name = "Outer"});
        b.text(1000 + CityFoodUseField, "CITY\x94");
        b.text(1000 + CityNameField + 1, "CITY\x94");
        add("overlapping-cities", b);
    }
    return all;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    try {
        for (const auto& [name, bytes] : seeds())
            WriteFileBytes(folder / name, bytes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
