#pragma once

#include "SaveImage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// Every place of a savegame that the editor reads or writes. Offsets count from the file's first byte.

inline constexpr Offset FlagsOffset = 777;      // 1 byte: bit 7 protected, bit 6 set by every save
inline constexpr uint8_t ProtectedFlag = 0x80;  // the game refuses edits of a file with this bit
inline constexpr uint8_t EditedFlag = 0x40;     // marks a file this editor has written
inline constexpr Offset TurnOffset = 822;       // signed 16 bits: current turn
inline constexpr Offset YearOffset = 826;       // signed 16 bits: current calendar year
inline constexpr Offset AdvCountOffset = 1058;  // signed 32 bits: N, words between the list and AdvBase
inline constexpr Offset AdvListOffset = 1062;   // AdvBase = 4 * N + AdvListOffset
inline constexpr int AdvanceCount = 82;         // advance i (1..82) is the word at AdvBase + 4 * i
inline constexpr int AdvanceWordBytes = 4;

// Player record: the tag "LEAD" followed by 74 11.
inline constexpr std::string_view PlayerTag{"LEAD\x74\x11", 6};
inline constexpr int PlayerSlotField = 8;        // 1 byte: the player's slot, 0 is the barbarians
inline constexpr int PlayerCivField = 12;        // 1 byte: index into CivName
inline constexpr int PlayerRecordReach = 13;     // bytes from the tag that the scan reads
inline constexpr uint8_t CivNotInPlay = 255;     // civilization number of a slot not in play

// City record: the tag "CITY" followed by 94. Fields lie on both sides of the tag.
inline constexpr std::string_view CityTag{"CITY\x94", 5};
inline constexpr int CityOwnerField = -360;      // 1 byte: slot of the owning player
inline constexpr int CityCultureField = -148;
inline constexpr int CityFoodTotalField = -16;
inline constexpr int CityProductTotalField = -12;
inline constexpr int CityCommTotalField = -8;
inline constexpr int CityNameField = 8;          // name bytes up to the first zero byte
inline constexpr int CityNameRoom = 100;         // the name's room before the food-use field
inline constexpr int CityFoodUseField = 108;
inline constexpr int CityProductWasteField = 112;
inline constexpr int CityCorruptField = 116;
inline constexpr int CityFoodStoreField = 120;
inline constexpr int CityProductEffField = 124;
inline constexpr int CityHappyField = 132;
inline constexpr int CityResearchField = 136;
inline constexpr int CityIncomeField = 140;
inline constexpr int CityRecordFirst = CityOwnerField;  // first byte of a city's fields
inline constexpr int CityRecordEnd = CityIncomeField + 4;  // one past the last byte (tag + 144)

inline constexpr int PlayerSlots = 32;
inline constexpr int CivNames = 32;
inline constexpr int KnownCivNames = 17;
inline constexpr int MaxCities = 513;

struct TPlayer {
    uint8_t Civ = 0;   // civilization number
    std::string Name;  // the civilization's name
};

// What the scans find in the image. Rebuilt by each load; entries past CityCount and player slots
// that the last file did not name keep values of earlier files, as the editor has always done.
struct SaveTables {
    int32_t AdvBase = 0;
    std::array<std::string, CivNames> CivName{};
    std::array<TPlayer, PlayerSlots> Players{};
    std::array<int32_t, MaxCities> CityPos{};
    std::array<uint8_t, MaxCities> CityOwner{};
    std::array<std::string, MaxCities> CityName{};
    int32_t CityCount = 0;
};

// 4 * N + 1062, N read at AdvCountOffset, in wrapping 32-bit arithmetic (N is untrusted).
int32_t ComputeAdvBase(const SaveImage& image);

// Offset of advance word i (1..82), computed in 64 bits so that a wild AdvBase cannot wrap.
int64_t AdvWordOffset(int32_t advBase, int advance);

// True when all 82 advance words lie inside the loaded bytes, so that they may be read and written.
bool AdvancesInFile(const SaveImage& image, int32_t advBase);

// Fills CivName with the 17 known names and 15 empty ones.
void SetCivName(SaveTables& tables);

// The player scan. For every player record in file order whose civilization is in play, stores it in
// Players and calls yield(slot, name). Records whose slot (32 and up) or civilization (32 to 254)
// would fall outside the tables are skipped.
template <typename Yield>
void GetPlayer(const SaveImage& image, SaveTables& tables, Yield&& yield);

// Offset of the next player record at or after `from`, or -1. Exposed for GetPlayer and benchmarks.
int32_t FindPlayerRecord(const SaveImage& image, int32_t from);

// The city scan: fills CityPos, CityOwner, CityName and CityCount with at most 513 cities, in file
// order. A record whose fields (tag - 360 to tag + 143) do not all lie inside the loaded bytes is
// not taken, so every listed city can be shown and stored without touching anything else. A name
// ends at its first zero byte, at the end of the image, or after CityNameRoom bytes.
void getCityAdd(const SaveImage& image, SaveTables& tables);

// Both scans in one pass over the image, for the load: the same yields in the same order and the
// same tables as GetPlayer(image, tables, yield) followed by getCityAdd(image, tables). The cities
// found are stored only after the last yield, so that a yield sees the tables as GetPlayer leaves
// them and one that throws leaves the city tables as they were.
template <typename Yield>
void ScanRecords(const SaveImage& image, SaveTables& tables, Yield&& yield);

// A record found by the one-pass scan.
enum class RecordKind { Player, City };
struct RecordHit {
    int32_t offset = -1;  // -1: no record at or after the start
    RecordKind kind = RecordKind::Player;
};

// The next player record (as FindPlayerRecord) or, when withCities, the next city record that
// getCityAdd would take (fields inside the loaded bytes), at or after `from`. Exposed for ScanRecords.
RecordHit FindRecord(const SaveImage& image, int32_t from, bool withCities);

// Stores the cities at the given tag offsets (at most MaxCities) as getCityAdd does. For ScanRecords.
void StoreCities(const SaveImage& image, SaveTables& tables, const int32_t* offsets, int32_t count);

// False where the machine has no vector unit for the one-pass scan: there FindRecord goes byte by
// byte, and ScanRecords runs the two scans instead, each of which is faster alone.
bool RecordScanInOnePass();

// ---- implementation of the templates ----

namespace save_layout_detail {

// One record of GetPlayer; yields it unless it is skipped.
template <typename Yield>
void takePlayer(const SaveImage& image, SaveTables& tables, int32_t p, Yield& yield)
{
    const uint8_t civ = image.SaveBuf[static_cast<size_t>(p + PlayerCivField)];
    const uint8_t slot = image.SaveBuf[static_cast<size_t>(p + PlayerSlotField)];
    if (civ == CivNotInPlay || civ >= CivNames || slot >= PlayerSlots)
        return;
    TPlayer& player = tables.Players[slot];
    player.Civ = civ;
    player.Name = tables.CivName[civ];
    yield(static_cast<int>(slot), std::as_const(player.Name));
}

} // namespace save_layout_detail

template <typename Yield>
void GetPlayer(const SaveImage& image, SaveTables& tables, Yield&& yield)
{
    for (int32_t p = FindPlayerRecord(image, 0); p >= 0; p = FindPlayerRecord(image, p + 1))
        save_layout_detail::takePlayer(image, tables, p, yield);
}

template <typename Yield>
void ScanRecords(const SaveImage& image, SaveTables& tables, Yield&& yield)
{
    if (!RecordScanInOnePass()) {
        GetPlayer(image, tables, yield);
        getCityAdd(image, tables);
        return;
    }
    std::array<int32_t, MaxCities> cities;
    int32_t count = 0;
    // Once 513 cities are found the rest of the pass looks for players only, as getCityAdd stops.
    for (RecordHit hit = FindRecord(image, 0, true); hit.offset >= 0;
         hit = FindRecord(image, hit.offset + 1, count < MaxCities)) {
        if (hit.kind == RecordKind::City)
            cities[static_cast<size_t>(count++)] = hit.offset;
        else
            save_layout_detail::takePlayer(image, tables, hit.offset, yield);
    }
    StoreCities(image, tables, cities.data(), count);
}
