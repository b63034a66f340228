// SPDX-License-Identifier: MIT
#pragma once

#include "SaveImage.h"
#include "SaveLayout.h"
#include "SaveTables.h"

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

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
    friend bool operator==(const RecordHit&, const RecordHit&) = default;
};

// Fills hits with the next player records (as FindPlayerRecord finds them) and, when withCities,
// the city records that getCityAdd would take (fields inside the loaded bytes), at or after `from`
// in file order, at most `room` of them. Returns how many; fewer than room when the image has no
// more. Handing back many records per call keeps a file packed with records from costing a call
// and a fresh vector step per record. Exposed for ScanRecords.
int32_t FindRecords(const SaveImage& image, int32_t from, bool withCities, RecordHit* hits, int32_t room);

// Copies the `size` bytes at `from` into the image's buffer `to` and appends to `hits` the records
// that FindRecords(image, 0, true, ...) finds in them there, all of them, in file order: a load that
// copies the file itself reads each byte from memory once, where a read and then a pass read it
// twice, and its stores bypass the caches, which the image's two buffers would fill (their 20 MiB
// and the file's cached pages are more than the caches hold). With `to` 32-byte aligned on a
// machine with AVX2; elsewhere it copies, then scans. Should the bytes at `from` change meanwhile
// (another program writing the file), each record appended is still one that `to` holds. Keeps no
// object of its own while it reads `from`, so that a jump out of such a read (a mapped file cut
// short, OpenFile::VisitMapped) leaves nothing behind; `hits` then holds some of the records.
void CopyFindingRecords(uint8_t* to, const uint8_t* from, int32_t size, std::vector<RecordHit>& hits);

// ScanRecords with the records CopyFindingRecords found in the image, instead of its own pass.
template <typename Yield>
void ScanRecords(const SaveImage& image, SaveTables& tables, Yield&& yield, const std::vector<RecordHit>& found);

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

} // namespace save_layout_detail

template <typename Yield>
void GetPlayer(const SaveImage& image, SaveTables& tables, Yield&& yield)
{
    int listed = 0;
    for (int32_t p = FindPlayerRecord(image, 0); p >= 0; p = FindPlayerRecord(image, p + 1))
        save_layout_detail::takePlayer(image, tables, p, yield, listed);
}

namespace save_layout_detail {

// The records of a one-pass scan as they come, in file order: the players stored and yielded as
// GetPlayer does, the first MaxCities cities kept for StoreCities.
template <typename Yield>
class RecordTaker {
public:
    RecordTaker(const SaveImage& image, SaveTables& tables, Yield& yield)
        : image_(image), tables_(tables), yield_(yield)
    {
    }
    void take(const RecordHit& hit)
    {
        if (hit.kind == RecordKind::Player)
            takePlayer(image_, tables_, hit.offset, yield_, listed_);
        else if (count_ < MaxCities)
            cities_[static_cast<size_t>(count_++)] = hit.offset;
    }
    [[nodiscard]] bool citiesFull() const { return count_ >= MaxCities; }
    // After the last record: the cities stored.
    void end() { StoreCities(image_, tables_, cities_.data(), count_); }

private:
    const SaveImage& image_;
    SaveTables& tables_;
    Yield& yield_;
    std::array<int32_t, MaxCities> cities_;
    int32_t count_ = 0;
    int listed_ = 0;
};

} // namespace save_layout_detail

template <typename Yield>
void ScanRecords(const SaveImage& image, SaveTables& tables, Yield&& yield)
{
    using namespace save_layout_detail;
    if (!RecordScanInOnePass()) {
        GetPlayer(image, tables, yield);
        getCityAdd(image, tables);
        return;
    }
    RecordTaker<std::remove_reference_t<Yield>> taker(image, tables, yield);
    std::array<RecordHit, RecordBatch> hits;
    // Once 513 cities are found the rest of the pass looks for players only, as getCityAdd stops;
    // a batch may still hold cities past the 513th, which are passed over alike.
    for (int32_t from = 0;;) {
        const int32_t found = FindRecords(image, from, !taker.citiesFull(), hits.data(), RecordBatch);
        for (int32_t i = 0; i < found; ++i)
            taker.take(hits[static_cast<size_t>(i)]);
        if (found < RecordBatch)
            break;
        from = hits[static_cast<size_t>(found - 1)].offset + 1;
    }
    taker.end();
}

template <typename Yield>
void ScanRecords(const SaveImage& image, SaveTables& tables, Yield&& yield, const std::vector<RecordHit>& found)
{
    save_layout_detail::RecordTaker<std::remove_reference_t<Yield>> taker(image, tables, yield);
    for (const RecordHit& hit : found)
        taker.take(hit);
    taker.end();
}
