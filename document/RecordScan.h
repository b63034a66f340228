#pragma once

#include "SaveImage.h"
#include "SaveLayout.h"
#include "SaveTables.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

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
