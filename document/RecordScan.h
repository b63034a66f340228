// SPDX-License-Identifier: MIT
#pragma once

#include "SaveImage.h"
#include "SaveLayout.h"
#include "SaveTables.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

// The player scan. For every player record in file order whose civilization is in play, stores it in
// Players and, for the first MaxListedPlayers of them, calls yield(slot, name). Records whose slot
// (32 and up) or civilization (32 to 254) would fall outside the tables are skipped.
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
    int32_t offset = -1;
    RecordKind kind = RecordKind::Player;
};

// Fills hits with the next player records (as FindPlayerRecord finds them) and, when withCities,
// the city records that getCityAdd would take (fields inside the loaded bytes), at or after `from`
// in file order, at most `room` of them. Returns how many; fewer than room when the image has no
// more. Handing back many records per call keeps a file packed with records from costing a call
// and a fresh vector step per record. Exposed for ScanRecords.
int32_t FindRecords(const SaveImage& image, int32_t from, bool withCities, RecordHit* hits, int32_t room);

// Stores the cities at the given tag offsets (at most MaxCities) as getCityAdd does. For ScanRecords.
void StoreCities(const SaveImage& image, SaveTables& tables, const int32_t* offsets, int32_t count);

// False where the machine has no vector unit for the one-pass scan: there FindRecords goes byte by
// byte, and ScanRecords runs the two scans instead, each of which is faster alone.
bool RecordScanInOnePass();

// ---- implementation of the templates ----

namespace save_layout_detail {

// One record of GetPlayer; stores it unless it is skipped, and yields it while fewer than
// MaxListedPlayers have been yielded (counted in `listed`).
template <typename Yield>
void takePlayer(const SaveImage& image, SaveTables& tables, int32_t p, Yield& yield, int& listed)
{
    const uint8_t civ = image.SaveBuf[static_cast<size_t>(p + PlayerCivField)];
    const uint8_t slot = image.SaveBuf[static_cast<size_t>(p + PlayerSlotField)];
    if (civ == CivNotInPlay || civ >= CivNames || slot >= PlayerSlots)
        return;
    TPlayer& player = tables.Players[slot];
    player.Civ = civ;
    player.Name = tables.CivName[civ];
    if (listed < MaxListedPlayers) {
        ++listed;
        yield(static_cast<int>(slot), std::as_const(player.Name));
    }
}

inline constexpr int32_t RecordBatch = 64;  // records handed back by one FindRecords call

}  // namespace save_layout_detail

template <typename Yield>
void GetPlayer(const SaveImage& image, SaveTables& tables, Yield&& yield)
{
    int listed = 0;
    for (int32_t p = FindPlayerRecord(image, 0); p >= 0; p = FindPlayerRecord(image, p + 1))
        save_layout_detail::takePlayer(image, tables, p, yield, listed);
}

template <typename Yield>
void ScanRecords(const SaveImage& image, SaveTables& tables, Yield&& yield)
{
    using namespace save_layout_detail;
    if (!RecordScanInOnePass()) {
        GetPlayer(image, tables, yield);
        getCityAdd(image, tables);
        return;
    }
    std::array<int32_t, MaxCities> cities;
    int32_t count = 0;
    int listed = 0;
    std::array<RecordHit, RecordBatch> hits;
    // Once 513 cities are found the rest of the pass looks for players only, as getCityAdd stops;
    // a batch may still hold cities past the 513th, which are passed over alike.
    for (int32_t from = 0;;) {
        const int32_t found = FindRecords(image, from, count < MaxCities, hits.data(), RecordBatch);
        for (int32_t i = 0; i < found; ++i) {
            const RecordHit& hit = hits[static_cast<size_t>(i)];
            if (hit.kind == RecordKind::Player)
                takePlayer(image, tables, hit.offset, yield, listed);
            else if (count < MaxCities)
                cities[static_cast<size_t>(count++)] = hit.offset;
        }
        if (found < RecordBatch)
            break;
        from = hits[static_cast<size_t>(found - 1)].offset + 1;
    }
    StoreCities(image, tables, cities.data(), count);
}
