// SPDX-License-Identifier: MIT
#include "RecordScan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// The tags are rare and the bytes between them are mostly zeros with runs of arbitrary bytes, in
// which a tag's first byte alone turns up every few hundred bytes. Matching the first two bytes
// together leaves about one false candidate per 64 KiB of such bytes, so the scan runs close to the
// speed of memchr instead of stopping at every lone first byte. Only a step that holds such a pair
// tests the third byte as well, which keeps runs like "LELELE" or "CICICI" from making every other
// position a candidate; one 32-bit compare of the tag's last four bytes then settles a candidate.

// A tag as the scans test it: its first three bytes, and its first and last four bytes as words.
struct TagBytes {
    uint8_t first;
    uint8_t second;
    uint8_t third;
    int tailAt;     // where the last four bytes begin
    uint32_t head;  // the first four bytes as load32 reads them
    uint32_t tail;  // the last four bytes as load32 reads them
};

constexpr uint32_t wordOf(std::string_view bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        const auto byte = static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i]));
        value |= std::endian::native == std::endian::little ? byte << (8 * i) : byte << (8 * (3 - i));
    }
    return value;
}

constexpr TagBytes tagBytes(std::string_view tag)
{
    const auto tailAt = static_cast<int>(tag.size()) - 4;
    return {static_cast<uint8_t>(tag[0]), static_cast<uint8_t>(tag[1]), static_cast<uint8_t>(tag[2]), tailAt,
            wordOf(tag, 0), wordOf(tag, static_cast<size_t>(tailAt))};
}

// The tail word must cover every byte after the third, and head and tail the whole tag.
static_assert(PlayerTag.size() >= 4 && PlayerTag.size() <= 7 && CityTag.size() >= 4 && CityTag.size() <= 7);
static_assert(PlayerTag[0] != CityTag[0], "the one pass tells the tags apart by their first byte");
constexpr TagBytes PlayerTagBytes = tagBytes(PlayerTag);
constexpr TagBytes CityTagBytes = tagBytes(CityTag);

inline uint32_t load32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// The whole tag at h.
inline bool startsTag(const uint8_t* h, const TagBytes& tag)
{
    return load32(h) == tag.head && load32(h + tag.tailAt) == tag.tail;
}

// The tag at h, whose first three bytes are known to match.
inline bool restOfTagAt(const uint8_t* h, const TagBytes& tag)
{
    return load32(h + tag.tailAt) == tag.tail;
}

// The scans below call take(h) for every position h in [at, end) where a tag starts, in order, and
// stop at the first h for which take returns false, returning it; they return nullptr at the end.
// Every byte of a tag that starts before end lies inside the image (the callers' `last`).

// Byte by byte: memchr for the first byte. The fallback without AVX2 and the tail of the vector scan.
template <typename Take>
const uint8_t* eachTagBytewise(const uint8_t* at, const uint8_t* end, const TagBytes& tag, Take& take)
{
    while (at < end) {
        const auto* h = static_cast<const uint8_t*>(std::memchr(at, tag.first, static_cast<size_t>(end - at)));
        if (!h)
            return nullptr;
        if (startsTag(h, tag) && !take(h))
            return h;
        at = h + 1;
    }
    return nullptr;
}

// Either tag at h. The tags' first bytes differ.
inline bool startsEitherTag(const uint8_t* h)
{
    if (*h == PlayerTagBytes.first)
        return startsTag(h, PlayerTagBytes);
    return *h == CityTagBytes.first && startsTag(h, CityTagBytes);
}

template <typename Take>
const uint8_t* eachEitherTagBytewise(const uint8_t* at, const uint8_t* end, Take& take)
{
    for (; at < end; ++at)
        if (startsEitherTag(at) && !take(at))
            return at;
    return nullptr;
}

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define QUORVANE_TAG_SCAN_AVX2 1

#define QUORVANE_AVX2 __attribute__((target("avx2"), always_inline)) inline

constexpr ptrdiff_t Lane = 32;
constexpr ptrdiff_t Step = 4 * Lane;

QUORVANE_AVX2 __m256i loadAt(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

QUORVANE_AVX2 __m256i bytesEqual(__m256i bytes, uint8_t value)
{
    return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(value)));
}

// For each position p .. p + 31, all ones where the byte there is the tag's first and the next its second.
QUORVANE_AVX2 __m256i pairsAt(__m256i here, __m256i next, const TagBytes& tag)
{
    return _mm256_and_si256(bytesEqual(here, tag.first), bytesEqual(next, tag.second));
}

// The positions of a lane whose pairs match and whose third byte (loaded as `third`) too.
QUORVANE_AVX2 uint32_t withThirdByte(__m256i pairs, __m256i third, const TagBytes& tag)
{
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(pairs, bytesEqual(third, tag.third))));
}

// 128 positions per step: a step in which no position holds the tag's first two bytes costs two
// loads, three operations per 32 positions and one test. Reads up to end + 1.
template <typename Take>
__attribute__((target("avx2"))) const uint8_t* eachTagAvx2(const uint8_t* at, const uint8_t* end,
                                                            const TagBytes& tag, Take& take)
{
    while (end - at >= Step) {
        __m256i pairs[4];
        for (int lane = 0; lane < 4; ++lane)
            pairs[lane] = pairsAt(loadAt(at + lane * Lane), loadAt(at + lane * Lane + 1), tag);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(pairs[0], pairs[1]), _mm256_or_si256(pairs[2], pairs[3]));
        if (!_mm256_testz_si256(any, any)) {
            for (int lane = 0; lane < 4; ++lane) {
                const uint8_t* from = at + lane * Lane;
                for (uint32_t bits = withThirdByte(pairs[lane], loadAt(from + 2), tag); bits != 0; bits &= bits - 1) {
                    const uint8_t* h = from + __builtin_ctz(bits);
                    if (restOfTagAt(h, tag) && !take(h))
                        return h;
                }
            }
        }
        at += Step;
    }
    return eachTagBytewise(at, end, tag, take);
}

// The one pass looks a position's first byte up by its low nibble (the tags' first bytes differ
// there) in three tables: the byte itself when it is a tag's first byte, and that tag's second and
// third byte. A position holds a tag's first two bytes exactly when the first lookup gives the byte
// back and the second gives the byte that follows it.
static_assert((PlayerTagBytes.first & 15) != (CityTagBytes.first & 15));

using NibbleTable = std::array<uint8_t, 32>;  // both 128-bit halves alike, as vpshufb looks up in each

constexpr NibbleTable nibbleTable(int byteOfTag)
{
    NibbleTable table{};
    for (int n = 0; n < 16; ++n)  // a byte whose low nibble is not n: never given back by a lookup
        table[size_t(n)] = table[size_t(n + 16)] = static_cast<uint8_t>(n ^ 1);
    for (const TagBytes& tag : {PlayerTagBytes, CityTagBytes}) {
        const uint8_t value = byteOfTag == 0 ? tag.first : byteOfTag == 1 ? tag.second : tag.third;
        table[size_t(tag.first & 15)] = table[size_t((tag.first & 15) + 16)] = value;
    }
    return table;
}

constexpr NibbleTable FirstBytes = nibbleTable(0);
constexpr NibbleTable SecondBytes = nibbleTable(1);
constexpr NibbleTable ThirdBytes = nibbleTable(2);

// All ones where `following` holds the byte that the table gives for the first byte in `here`.
// A first byte of 0x80 and up looks up zero, which no byte that high equals.
QUORVANE_AVX2 __m256i looksUp(__m256i table, __m256i here, __m256i following)
{
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, here), following);
}

// Both tags in one pass, their first three bytes tested exactly at every position of a step that
// holds a byte other than zero: eight operations per 32 positions, against three for each tag alone
// over twice the memory traffic. Testing all three bytes up front, rather than the third only in
// steps with a pair, keeps text in which the tags' pairs are common (uppercase letters) from
// costing a mispredicted branch in every few steps.
// Reads up to end + 1.
template <typename Take>
__attribute__((target("avx2"))) const uint8_t* eachEitherTagAvx2(const uint8_t* at, const uint8_t* end, Take& take)
{
    const __m256i firsts = loadAt(FirstBytes.data());
    const __m256i seconds = loadAt(SecondBytes.data());
    const __m256i thirds = loadAt(ThirdBytes.data());
    while (end - at >= Step) {
        __m256i here[4];
        for (int lane = 0; lane < 4; ++lane)
            here[lane] = loadAt(at + lane * Lane);
        // No tag starts at a zero byte, and most of a savegame is zeros: a step of nothing else
        // costs its four loads and one test.
        const __m256i bits = _mm256_or_si256(_mm256_or_si256(here[0], here[1]), _mm256_or_si256(here[2], here[3]));
        if (_mm256_testz_si256(bits, bits)) {
            at += Step;
            continue;
        }
        __m256i found[4];
        for (int lane = 0; lane < 4; ++lane) {
            const uint8_t* from = at + lane * Lane;
            found[lane] = _mm256_and_si256(
                _mm256_and_si256(looksUp(firsts, here[lane], here[lane]), looksUp(seconds, here[lane], loadAt(from + 1))),
                looksUp(thirds, here[lane], loadAt(from + 2)));
        }
        const __m256i any = _mm256_or_si256(_mm256_or_si256(found[0], found[1]), _mm256_or_si256(found[2], found[3]));
        if (!_mm256_testz_si256(any, any)) {
            // The masks first, each lane by name: indexing the vectors in the loop below would keep
            // them in memory, and store them there in every step.
            const uint32_t masks[4] = {static_cast<uint32_t>(_mm256_movemask_epi8(found[0])),
                                       static_cast<uint32_t>(_mm256_movemask_epi8(found[1])),
                                       static_cast<uint32_t>(_mm256_movemask_epi8(found[2])),
                                       static_cast<uint32_t>(_mm256_movemask_epi8(found[3]))};
            for (int lane = 0; lane < 4; ++lane) {
                const uint8_t* from = at + lane * Lane;
                for (uint32_t bits = masks[lane]; bits != 0; bits &= bits - 1) {
                    const uint8_t* h = from + __builtin_ctz(bits);
                    if (restOfTagAt(h, *h == PlayerTagBytes.first ? PlayerTagBytes : CityTagBytes) && !take(h))
                        return h;
                }
            }
        }
        at += Step;
    }
    return eachEitherTagBytewise(at, end, take);
}

#undef QUORVANE_AVX2

bool cpuHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

template <typename Take>
const uint8_t* eachTag(const uint8_t* at, const uint8_t* end, const TagBytes& tag, Take&& take)
{
#ifdef QUORVANE_TAG_SCAN_AVX2
    if (cpuHasAvx2())
        return eachTagAvx2(at, end, tag, take);
#endif
    return eachTagBytewise(at, end, tag, take);
}

template <typename Take>
const uint8_t* eachEitherTag(const uint8_t* at, const uint8_t* end, Take&& take)
{
#ifdef QUORVANE_TAG_SCAN_AVX2
    if (cpuHasAvx2())
        return eachEitherTagAvx2(at, end, take);
#endif
    return eachEitherTagBytewise(at, end, take);
}

// First position from `from` to `last` (inclusive) where `tag` starts, or -1.
int32_t findTag(const SaveImage& image, int32_t from, int32_t last, const TagBytes& tag)
{
    if (from < 0 || last < from)
        return -1;
    const auto* base = image.SaveBuf.data();
    const uint8_t* hit = eachTag(base + from, base + last + 1, tag, [](const uint8_t*) { return false; });
    return hit ? static_cast<int32_t>(hit - base) : -1;
}

// A tag at offset 0 is never a city; nor is one whose fields would begin before the file.
constexpr int32_t FirstCityTag = std::max<int32_t>(1, -CityRecordFirst);

int32_t lastCityTag(const SaveImage& image)
{
    return std::min<int32_t>(image.SaveSize - static_cast<int32_t>(CityTag.size()), image.SaveSize - CityRecordEnd);
}

void storeCity(const SaveImage& image, SaveTables& tables, int32_t index, int32_t q)
{
    tables.CityPos[index] = q;
    tables.CityOwner[index] = image.SaveBuf[static_cast<size_t>(q + CityOwnerField)];
    const auto* name = reinterpret_cast<const char*>(image.SaveBuf.data()) + q + CityNameField;
    tables.CityName[index].assign(name, strnlen(name, CityNameRoom));  // within the file: q + 144 <= SaveSize
}

} // namespace

int32_t FindPlayerRecord(const SaveImage& image, int32_t from)
{
    return findTag(image, from, image.SaveSize - PlayerRecordReach, PlayerTagBytes);
}

void getCityAdd(const SaveImage& image, SaveTables& tables)
{
    int32_t count = 0;
    const int32_t last = lastCityTag(image);
    for (int32_t q = findTag(image, FirstCityTag, last, CityTagBytes); q >= 0 && count < MaxCities;
         q = findTag(image, q + 1, last, CityTagBytes))
        storeCity(image, tables, count++, q);
    tables.CityCount = count;
}

void StoreCities(const SaveImage& image, SaveTables& tables, const int32_t* offsets, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        storeCity(image, tables, i, offsets[i]);
    tables.CityCount = count;
}

bool RecordScanInOnePass()
{
#ifdef QUORVANE_TAG_SCAN_AVX2
    return cpuHasAvx2();
#else
    return false;
#endif
}

int32_t FindRecords(const SaveImage& image, int32_t from, bool withCities, RecordHit* hits, int32_t room)
{
    // Player records reach 13 bytes from the tag, cities 144, so the player range is the wider one
    // at the end; a city tag outside its own range is passed over.
    const int32_t last = image.SaveSize - PlayerRecordReach;
    from = std::max(from, 0);
    if (room <= 0 || last < from)
        return 0;
    const auto* base = image.SaveBuf.data();
    const auto* end = base + int64_t{last} + 1;
    int32_t found = 0;
    const auto keep = [&](const uint8_t* h, RecordKind kind) {
        hits[found++] = {static_cast<int32_t>(h - base), kind};
        return found < room;
    };
    if (!withCities) {
        eachTag(base + from, end, PlayerTagBytes, [&](const uint8_t* h) { return keep(h, RecordKind::Player); });
        return found;
    }
    const int32_t lastCity = lastCityTag(image);
    eachEitherTag(base + from, end, [&](const uint8_t* h) {
        if (*h == PlayerTagBytes.first)
            return keep(h, RecordKind::Player);
        const auto offset = static_cast<int32_t>(h - base);
        return offset < FirstCityTag || offset > lastCity || keep(h, RecordKind::City);
    });
    return found;
}
