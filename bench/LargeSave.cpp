// SPDX-License-Identifier: MIT
#include "LargeSave.h"

#include "RecordScan.h"

#include <string>

namespace {

// Each 4096-byte page gets one random run and stays zero around it; the city spacing also keeps
// the last city record at least a page clear of the image's end.
constexpr int64_t PageBytes = 4096;
// Runs are 256 to 2047 bytes, so a run always fits its page: a 2047-byte run starts 0 to 2049
// bytes into the page and ends by byte 4096.
constexpr int64_t ShortestRun = 256;
constexpr int64_t LongestRun = 2047;
// The 32 player records sit 4096 bytes apart from 64 KiB, so the last one starts at 65536 + 31 *
// 4096 = 192512, below the first city record at 256 KiB.
constexpr int64_t FirstPlayerRecord = 64 * 1024;
constexpr int64_t PlayerRecordSpacing = 4096;
constexpr int64_t FirstCityRecord = 256 * 1024;
constexpr int32_t AdvanceListWords = 200;
constexpr int16_t Turn = 250;

// A small, fixed generator: the fixture must be the same on every run.
class SplitMix {
public:
    explicit SplitMix(uint64_t seed) : state_(seed) {}
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Inclusive on both ends: high - low + 1 values, taken as a remainder of next().
    int64_t between(int64_t low, int64_t high) { return low + static_cast<int64_t>(next() % uint64_t(high - low + 1)); }
    // The remainder by 255 keeps the byte below AbsentByte.
    uint8_t presentByte() { return static_cast<uint8_t>(next() % LargeSave::AbsentByte); }  // 0..254

private:
    uint64_t state_;
};

void fillDensely(SaveBuilder& save, SplitMix& random)
{
    for (auto& b : save.data())
        b = random.presentByte();
}

void fillPages(SaveBuilder& save, SplitMix& random)
{
    auto& bytes = save.data();
    const auto size = static_cast<int64_t>(bytes.size());
    // Only whole pages take a run; a partial page at the end stays zero.
    for (int64_t page = 0; page + PageBytes <= size; page += PageBytes) {
        const int64_t length = random.between(ShortestRun, LongestRun);
        const int64_t start = page + random.between(0, PageBytes - length);
        for (int64_t i = start; i < start + length; ++i)
            bytes[static_cast<size_t>(i)] = random.presentByte();
    }
}

// Four bytes none of which is AbsentByte, as a non-negative word.
int32_t presentWord(SplitMix& random)
{
    // The mask keeps the top byte at most 0x7E, so the word is non-negative, and each lower byte
    // at most 0xFE, so none is 0xFF.
    return static_cast<int32_t>(random.next() & 0x7EFEFEFEu);
}

// The value with any AbsentByte among its bytes lowered by one.
int32_t withoutAbsentByte(int32_t value)
{
    // Subtracting one at a byte that holds 0xFF never borrows into the next byte: 0x00FF1234
    // becomes 0x00FE1234.
    auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        if (((bits >> shift) & 0xFFu) == LargeSave::AbsentByte)
            bits -= 1u << shift;
    return static_cast<int32_t>(bits);
}

}  // namespace

SaveBuilder LargeSave::Build(const LargeSaveOptions& options)
{
    // A zero-filled buffer of the full capacity, which the filler then overwrites in part or
    // whole.
    SaveBuilder save(SaveBufCapacity, 0);
    // The seed depends only on the variant, so a variant is the same bytes on every run while two
    // variants differ.
    SplitMix random(0x5EED0000u + options.variant);
    if (options.dense)
        fillDensely(save, random);
    else
        fillPages(save, random);

    save.flags(0)
        .turn(static_cast<int16_t>(Turn + options.variant))
        .year(static_cast<int16_t>(1300 + 5 * options.variant));
    save.advCount(AdvanceListWords);
    for (int i = 1; i <= AdvanceCount; ++i)
        save.advance(i, presentWord(random));

    // With otherPlayers, slot s takes name index (s + 1) % KnownCivNames instead of s %
    // KnownCivNames.
    const int firstName = options.otherPlayers ? 1 : 0;
    for (int slot = 0; slot < Players; ++slot)
        save.player(FirstPlayerRecord + PlayerRecordSpacing * slot, static_cast<uint8_t>(slot),
                    static_cast<uint8_t>((slot + firstName) % KnownCivNames));

    // Spreads the 513 city records evenly between the first city offset and one page short of the
    // capacity.
    const int64_t spacing = (SaveBufCapacity - FirstCityRecord - PageBytes) / Cities;
    const std::string prefix = options.variant % 2 == 0 ? "City " : "Town ";
    for (int k = 0; k < Cities; ++k) {
        CityFixture city;
        // Spread over k % 32, slot 0 owns 17 cities and every other slot 16, since 513 = 32 * 16 +
        // 1.
        city.owner = options.allCitiesOfFirstPlayer ? 1 : static_cast<uint8_t>(k % Players);
        city.name = prefix + std::to_string(k);
        // Base 1000 * k + variant makes every city's figures differ from every other city's and
        // from the other variant's.
        const int32_t base = 1000 * k + static_cast<int32_t>(options.variant);
        const auto figure = [base](int32_t part) { return withoutAbsentByte(base + part); };
        city.culture = figure(1);
        city.foodUse = figure(2);
        city.foodStore = figure(3);
        city.foodTotal = figure(5);
        city.productWaste = figure(6);
        city.productEff = figure(7);
        city.productTotal = figure(13);
        city.corrupt = figure(8);
        city.happy = figure(9);
        city.research = figure(10);
        city.income = figure(11);
        city.commTotal = figure(38);
        city.untouched = presentWord(random);
        save.city(FirstCityRecord + spacing * k, city);
    }
    return save;
}

SaveBuilder LargeSave::TagPairs()
{
    SaveBuilder save(SaveBufCapacity, 0);
    SplitMix random(0x7A6Bu);
    auto& bytes = save.data();
    for (auto& b : bytes)
        b = random.presentByte();
    // Every 4-byte step sets its first pair, so every second byte pair is "LE" or "CI".
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        const bool player = random.next() % 2 == 0;
        bytes[at] = player ? 'L' : 'C';
        bytes[at + 1] = player ? 'E' : 'I';
        // The third byte stays random, except that it never completes a tag's first four bytes.
        if (bytes[at + 2] == (player ? 'A' : 'T') && bytes[at + 3] == (player ? 'D' : 'Y'))
            bytes[at + 3] = 0;
    }
    return save;
}

SaveBuilder LargeSave::UppercaseText()
{
    SaveBuilder save(SaveBufCapacity, 0);
    SplitMix random(0x55C5u);
    for (auto& b : save.data()) {
        // 26 of the 32 remainders give a letter and 6 give a space.
        const auto pick = random.next() % 32;
        b = static_cast<uint8_t>(pick < 26 ? 'A' + pick : ' ');
    }
    return save;
}

SaveBuilder LargeSave::NearMisses(NearMiss kind)
{
    SaveBuilder save(SaveBufCapacity, 0);
    SplitMix random(0x4EA5u + static_cast<uint64_t>(kind));
    auto& bytes = save.data();
    // The tag's bytes up to the wrong one, then a byte other than the tag's there.
    const auto unit = [&](std::string_view tag, size_t right, size_t at) {
        // Cut short at the image's end, so the last unit may be partial.
        for (size_t i = 0; i < right && at + i < bytes.size(); ++i)
            bytes[at + i] = static_cast<uint8_t>(tag[i]);
        if (at + right < bytes.size()) {
            uint8_t wrong = random.presentByte();
            // A byte equal to the tag's is raised by one so the unit never goes on with the tag.
            if (wrong == static_cast<uint8_t>(tag[right]))
                wrong = static_cast<uint8_t>(wrong + 1);
            bytes[at + right] = wrong;
        }
        // The unit's length, so the loop lays units back to back without gaps.
        return right + 1;
    };
    for (size_t at = 0; at < bytes.size();) {
        switch (kind) {
        case NearMiss::LeaX:
            at += unit(PlayerTag, 3, at);
            break;
        case NearMiss::LeadWrongTail:
            // All but the last byte of the player tag, then a wrong one in its place.
            at += unit(PlayerTag, PlayerTag.size() - 1, at);
            break;
        case NearMiss::CityWrongFifth:
            at += unit(CityTag, 4, at);
            break;
        case NearMiss::LeaXOrCitX:
            // Each unit picks its tag anew, so neither tag's near miss can be skipped by a
            // pattern.
            at += unit(random.next() % 2 == 0 ? PlayerTag : CityTag, 3, at);
            break;
        }
    }
    return save;
}

SaveBuilder LargeSave::PackedPlayers()
{
    SaveBuilder save(SaveBufCapacity, 0);
    // Records are packed to the end: the last one ends exactly at SaveBufCapacity.
    const int64_t first = SaveBufCapacity - int64_t{PackedPlayerRecords} * PlayerRecordReach;
    for (int i = 0; i < PackedPlayerRecords; ++i)
        save.player(first + int64_t{i} * PlayerRecordReach, static_cast<uint8_t>(i % Players),
                    static_cast<uint8_t>(i % KnownCivNames));
    return save;
}
