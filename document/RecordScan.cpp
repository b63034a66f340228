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
// which a tag's first byte alone turns up every few hundred bytes. Matching a tag's first byte
// together with one of its last leaves about one false candidate per 64 KiB of such bytes, so the
// scan runs close to the speed of memchr instead of stopping at every lone first byte; and content
// that repeats a tag's first bytes ("LELE", "LEAx", uppercase text) offers no such pair, since the
// last bytes of both tags are no letters. A step that holds a pair then tests every other byte of
// the tag at all its positions at once, before any branch: content with many near misses ("LEAD"
// with a wrong tail) costs the vector compares of its steps and no branch per candidate, whose
// outcome no predictor could learn from a random mix of them.

// A tag as the scans test it: its bytes, and its first and last four bytes as words.
struct TagBytes {
    std::array<uint8_t, 8> bytes;
    int size;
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
    TagBytes t{};
    for (size_t i = 0; i < tag.size(); ++i)
        t.bytes[i] = static_cast<uint8_t>(tag[i]);
    t.size = static_cast<int>(tag.size());
    t.tailAt = t.size - 4;
    t.head = wordOf(tag, 0);
    t.tail = wordOf(tag, static_cast<size_t>(t.tailAt));
    return t;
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

// The scans below call take(h) for every position h in [at, end) where a tag starts, in order, and
// stop at the first h for which take returns false, returning it; they return nullptr at the end.
// Every byte of a tag that starts before end lies inside the image (the callers' `last`).

// Byte by byte: memchr for the first byte. The fallback without AVX2 and the tail of the vector scan.
template <typename Take>
const uint8_t* eachTagBytewise(const uint8_t* at, const uint8_t* end, const TagBytes& tag, Take& take)
{
    while (at < end) {
        const auto* h = static_cast<const uint8_t*>(std::memchr(at, tag.bytes[0], static_cast<size_t>(end - at)));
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
    if (*h == PlayerTagBytes.bytes[0])
        return startsTag(h, PlayerTagBytes);
    return *h == CityTagBytes.bytes[0] && startsTag(h, CityTagBytes);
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

QUORVANE_AVX2 uint32_t maskOf(__m256i matches)
{
    return static_cast<uint32_t>(_mm256_movemask_epi8(matches));
}

QUORVANE_AVX2 bool anyOf(__m256i a, __m256i b, __m256i c, __m256i d)
{
    const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
    return !_mm256_testz_si256(any, any);
}

// Calls take for each position of a step whose bit is set in the lanes' masks, in order.
template <typename Take>
QUORVANE_AVX2 const uint8_t* takeEach(const uint8_t* at, const uint32_t (&masks)[4], Take& take)
{
    for (int lane = 0; lane < 4; ++lane)
        for (uint32_t bits = masks[lane]; bits != 0; bits &= bits - 1) {
            const uint8_t* h = at + lane * Lane + __builtin_ctz(bits);
            if (!take(h))
                return h;
        }
    return nullptr;
}

// For each position p .. p + 31, all ones where the tag's first and last byte lie as in the tag.
template <const TagBytes& Tag>
QUORVANE_AVX2 __m256i pairsAt(const uint8_t* p)
{
    return _mm256_and_si256(bytesEqual(loadAt(p), Tag.bytes[0]),
                            bytesEqual(loadAt(p + Tag.size - 1), Tag.bytes[size_t(Tag.size - 1)]));
}

// `matches` narrowed to the positions from p where the tag's bytes between its first and its last,
// from K on, follow too.
template <const TagBytes& Tag, int K = 1>
QUORVANE_AVX2 __m256i wholeTagAt(__m256i matches, const uint8_t* p)
{
    if constexpr (K == Tag.size - 1)
        return matches;
    else
        return wholeTagAt<Tag, K + 1>(_mm256_and_si256(matches, bytesEqual(loadAt(p + K), Tag.bytes[K])), p);
}

// 128 positions per step: a step in which no position holds the tag's pair costs two loads, three
// operations per 32 positions and one test. Reads up to end + size - 2.
template <const TagBytes& Tag, typename Take>
__attribute__((target("avx2"))) const uint8_t* eachTagAvx2(const uint8_t* at, const uint8_t* end, Take& take)
{
    for (ptrdiff_t steps = (end - at) / Step; steps > 0; --steps) {
        const __m256i p0 = pairsAt<Tag>(at), p1 = pairsAt<Tag>(at + Lane), p2 = pairsAt<Tag>(at + 2 * Lane),
                      p3 = pairsAt<Tag>(at + 3 * Lane);
        if (anyOf(p0, p1, p2, p3)) {
            const uint32_t masks[4] = {maskOf(wholeTagAt<Tag>(p0, at)), maskOf(wholeTagAt<Tag>(p1, at + Lane)),
                                       maskOf(wholeTagAt<Tag>(p2, at + 2 * Lane)),
                                       maskOf(wholeTagAt<Tag>(p3, at + 3 * Lane))};
            if (const uint8_t* stop = takeEach(at, masks, take))
                return stop;
        }
        at += Step;
    }
    return eachTagBytewise(at, end, Tag, take);
}

// The one pass looks a position's byte up by its low nibble (the tags' first bytes differ there)
// in one table per byte of the longer tag: table 0 gives the byte itself when it is a tag's first
// byte, table K that tag's byte K. A position holds a tag's bytes 0 and K exactly when the first
// lookup gives the byte back and table K gives the byte K places on. Its pair is the first byte and
// the shorter tag's last, at the same place in both.
static_assert((PlayerTagBytes.bytes[0] & 15) != (CityTagBytes.bytes[0] & 15));

using NibbleTable = std::array<uint8_t, 32>;  // both 128-bit halves alike, as vpshufb looks up in each

constexpr NibbleTable nibbleTable(int byteOfTag)
{
    NibbleTable table{};
    for (int n = 0; n < 16; ++n)  // a byte whose low nibble is not n: never given back by a lookup
        table[size_t(n)] = table[size_t(n + 16)] = static_cast<uint8_t>(n ^ 1);
    for (const TagBytes& tag : {PlayerTagBytes, CityTagBytes}) {
        // Past a tag's end, anything: the pass takes the shorter tag's ending for a match there.
        const uint8_t value = byteOfTag < tag.size ? tag.bytes[size_t(byteOfTag)] : 0;
        table[size_t(tag.bytes[0] & 15)] = table[size_t((tag.bytes[0] & 15) + 16)] = value;
    }
    return table;
}

constexpr int LongerTag = std::max(PlayerTagBytes.size, CityTagBytes.size);
constexpr int ShorterTag = std::min(PlayerTagBytes.size, CityTagBytes.size);
constexpr uint8_t ShorterTagFirst = (PlayerTagBytes.size < CityTagBytes.size ? PlayerTagBytes : CityTagBytes).bytes[0];
constexpr int PairByte = ShorterTag - 1;

constexpr std::array<NibbleTable, LongerTag> TagTables = [] {
    std::array<NibbleTable, LongerTag> tables{};
    for (int k = 0; k < LongerTag; ++k)
        tables[size_t(k)] = nibbleTable(k);
    return tables;
}();

// All ones where `following` holds the byte that table K gives for the byte in `here`.
// A byte of 0x80 and up looks up zero, which no byte that high equals.
template <int K>
QUORVANE_AVX2 __m256i looksUp(__m256i here, __m256i following)
{
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(loadAt(TagTables[K].data()), here), following);
}

// For each position p .. p + 31, all ones where either tag's pair lies as in the tag.
QUORVANE_AVX2 __m256i eitherPairAt(__m256i here, const uint8_t* p)
{
    return _mm256_and_si256(looksUp<0>(here, here), looksUp<PairByte>(here, loadAt(p + PairByte)));
}

// `matches` narrowed to the positions from p where the rest of the tag their first byte begins
// follows, from byte K on.
template <int K = 1>
QUORVANE_AVX2 __m256i eitherWholeTagAt(__m256i matches, __m256i here, const uint8_t* p)
{
    if constexpr (K == LongerTag) {
        return matches;
    } else if constexpr (K == PairByte) {
        return eitherWholeTagAt<K + 1>(matches, here, p);
    } else {
        __m256i next = looksUp<K>(here, loadAt(p + K));
        if constexpr (K >= ShorterTag)  // the shorter tag has ended: its positions match whatever follows
            next = _mm256_or_si256(next, bytesEqual(here, ShorterTagFirst));
        return eitherWholeTagAt<K + 1>(_mm256_and_si256(matches, next), here, p);
    }
}

// For each position p .. p + 127 of the step from p whose bytes are h0 to h3, all ones where
// either tag's pair lies as in the tag.
struct StepPairs {
    __m256i p0, p1, p2, p3;
};

QUORVANE_AVX2 StepPairs pairsOfStep(const uint8_t* at, __m256i h0, __m256i h1, __m256i h2, __m256i h3)
{
    return {eitherPairAt(h0, at), eitherPairAt(h1, at + Lane), eitherPairAt(h2, at + 2 * Lane),
            eitherPairAt(h3, at + 3 * Lane)};
}

// The first step of 128 positions from `at` (before `stepsEnd`, a whole number of steps on) in
// which a pair of either tag lies, or stepsEnd. A step of 128 zero bytes, where no tag can start,
// costs its four loads and one test (most of a savegame is zeros). Any other step begins a run of
// steps that test both tags' pairs at every position, five operations per 32 positions, without
// the test for zeros, until a step ends in 32 zero bytes: other bytes come in runs, and in a
// savegame without zeros (a dense one) that test would be a seventh of the work. Kept apart from
// the test of whole tags, whose tables would crowd this loop's vectors out of the registers.
__attribute__((target("avx2"), noinline)) const uint8_t* nextStepWithPair(const uint8_t* at, const uint8_t* stepsEnd)
{
    while (at != stepsEnd) {
        __m256i h0 = loadAt(at), h1 = loadAt(at + Lane), h2 = loadAt(at + 2 * Lane), h3 = loadAt(at + 3 * Lane);
        if (!anyOf(h0, h1, h2, h3)) {
            at += Step;
            continue;
        }
        for (;;) {
            const StepPairs p = pairsOfStep(at, h0, h1, h2, h3);
            if (anyOf(p.p0, p.p1, p.p2, p.p3))
                return at;
            at += Step;
            if (at == stepsEnd || _mm256_testz_si256(h3, h3))
                break;
            h0 = loadAt(at), h1 = loadAt(at + Lane), h2 = loadAt(at + 2 * Lane), h3 = loadAt(at + 3 * Lane);
        }
    }
    return stepsEnd;
}

// From the step at `at`, which holds a pair: step by step while each holds one (content made of
// near misses), the rest of both tags at all positions at once, before any branch, and take for
// each tag found. Returns the step after the last one with a pair, or, in `stop`, where take stopped.
template <typename Take>
__attribute__((target("avx2"))) const uint8_t* tagsWhilePairs(const uint8_t* at, const uint8_t* stepsEnd, Take& take,
                                                              const uint8_t*& stop)
{
    for (; at != stepsEnd; at += Step) {
        const __m256i h0 = loadAt(at), h1 = loadAt(at + Lane), h2 = loadAt(at + 2 * Lane), h3 = loadAt(at + 3 * Lane);
        const StepPairs p = pairsOfStep(at, h0, h1, h2, h3);
        if (!anyOf(p.p0, p.p1, p.p2, p.p3))
            return at + Step;
        // Each lane's mask by name: vectors indexed in a loop would be kept in memory.
        const uint32_t masks[4] = {
            maskOf(eitherWholeTagAt(p.p0, h0, at)), maskOf(eitherWholeTagAt(p.p1, h1, at + Lane)),
            maskOf(eitherWholeTagAt(p.p2, h2, at + 2 * Lane)), maskOf(eitherWholeTagAt(p.p3, h3, at + 3 * Lane))};
        if ((stop = takeEach(at, masks, take)))
            return at;
    }
    return stepsEnd;
}

// Both tags in one pass; only a step with a pair tests the rest of both tags. Reads up to end +
// the longer tag's size - 2.
template <typename Take>
__attribute__((target("avx2"))) const uint8_t* eachEitherTagAvx2(const uint8_t* at, const uint8_t* end, Take& take)
{
    const uint8_t* const stepsEnd = at + std::max<ptrdiff_t>(end - at, 0) / Step * Step;
    while ((at = nextStepWithPair(at, stepsEnd)) != stepsEnd) {
        const uint8_t* stop = nullptr;
        at = tagsWhilePairs(at, stepsEnd, take, stop);
        if (stop)
            return stop;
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

template <const TagBytes& Tag, typename Take>
const uint8_t* eachTag(const uint8_t* at, const uint8_t* end, Take&& take)
{
#ifdef QUORVANE_TAG_SCAN_AVX2
    if (cpuHasAvx2())
        return eachTagAvx2<Tag>(at, end, take);
#endif
    return eachTagBytewise(at, end, Tag, take);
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

// First position from `from` to `last` (inclusive) where `Tag` starts, or -1.
template <const TagBytes& Tag>
int32_t findTag(const SaveImage& image, int32_t from, int32_t last)
{
    if (from < 0 || last < from)
        return -1;
    const auto* base = image.SaveBuf.data();
    const uint8_t* hit = eachTag<Tag>(base + from, base + last + 1, [](const uint8_t*) { return false; });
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

}  // namespace

int32_t FindPlayerRecord(const SaveImage& image, int32_t from)
{
    return findTag<PlayerTagBytes>(image, from, image.SaveSize - PlayerRecordReach);
}

void getCityAdd(const SaveImage& image, SaveTables& tables)
{
    int32_t count = 0;
    const int32_t last = lastCityTag(image);
    for (int32_t q = findTag<CityTagBytes>(image, FirstCityTag, last); q >= 0 && count < MaxCities;
         q = findTag<CityTagBytes>(image, q + 1, last))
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
        eachTag<PlayerTagBytes>(base + from, end, [&](const uint8_t* h) { return keep(h, RecordKind::Player); });
        return found;
    }
    const int32_t lastCity = lastCityTag(image);
    eachEitherTag(base + from, end, [&](const uint8_t* h) {
        if (*h == PlayerTagBytes.bytes[0])
            return keep(h, RecordKind::Player);
        const auto offset = static_cast<int32_t>(h - base);
        return offset < FirstCityTag || offset > lastCity || keep(h, RecordKind::City);
    });
    return found;
}
