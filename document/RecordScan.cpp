#include "RecordScan.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// The tags are rare and the bytes between them are mostly zeros with runs of arbitrary bytes, in
// which a tag's first byte alone turns up every few hundred bytes. Matching the first two bytes
// together leaves about one false candidate per 64 KiB of such bytes, so the scan runs close to the
// speed of memchr instead of stopping at every lone first byte.

// First position in [at, end) where the whole tag starts: memchr for its first byte, memcmp for the
// rest. The fallback without AVX2 and the tail of the vector scan. Bytes up to end + tag.size() - 2
// lie inside the image (the callers' `last` leaves room for the whole tag).
const uint8_t* findTagBytewise(const uint8_t* at, const uint8_t* end, std::string_view tag)
{
    const auto first = static_cast<unsigned char>(tag[0]);
    while (at < end) {
        const void* hit = std::memchr(at, first, static_cast<size_t>(end - at));
        if (!hit)
            return nullptr;
        const auto* h = static_cast<const uint8_t*>(hit);
        if (std::memcmp(h + 1, tag.data() + 1, tag.size() - 1) == 0)
            return h;
        at = h + 1;
    }
    return nullptr;
}

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define QUORVANE_TAG_SCAN_AVX2 1

// For each position p .. p + 31, all ones where the byte there is `first` and the next is `second`.
__attribute__((target("avx2"), always_inline)) inline __m256i pairsAvx2(const uint8_t* p, __m256i first,
                                                                         __m256i second)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    return _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, second));
}

// The same with 128 positions per step: two overlapping loads per 32 positions compare the tag's
// first and second bytes at once; a step without a candidate costs one test. Needs a tag of two
// bytes or more.
__attribute__((target("avx2"))) const uint8_t* findTagAvx2(const uint8_t* at, const uint8_t* end,
                                                            std::string_view tag)
{
    constexpr ptrdiff_t Lane = 32;
    constexpr ptrdiff_t Step = 4 * Lane;
    const __m256i first = _mm256_set1_epi8(tag[0]);
    const __m256i second = _mm256_set1_epi8(tag[1]);
    // The second load of a lane reads one byte past it: position end, which lies inside the image.
    while (end - at >= Step) {
        const __m256i m0 = pairsAvx2(at, first, second);
        const __m256i m1 = pairsAvx2(at + Lane, first, second);
        const __m256i m2 = pairsAvx2(at + 2 * Lane, first, second);
        const __m256i m3 = pairsAvx2(at + 3 * Lane, first, second);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m2, m3));
        if (!_mm256_testz_si256(any, any)) {
            const __m256i lanes[4] = {m0, m1, m2, m3};
            for (int lane = 0; lane < 4; ++lane) {
                auto bits = static_cast<uint32_t>(_mm256_movemask_epi8(lanes[lane]));
                while (bits != 0) {
                    const uint8_t* h = at + lane * Lane + __builtin_ctz(bits);
                    if (std::memcmp(h + 2, tag.data() + 2, tag.size() - 2) == 0)
                        return h;
                    bits &= bits - 1;
                }
            }
        }
        at += Step;
    }
    return findTagBytewise(at, end, tag);
}

bool cpuHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// True where a player or a city tag starts at h. The tags' first bytes differ.
bool startsEitherTag(const uint8_t* h)
{
    if (*h == static_cast<uint8_t>(PlayerTag[0]))
        return std::memcmp(h, PlayerTag.data(), PlayerTag.size()) == 0;
    return *h == static_cast<uint8_t>(CityTag[0]) && std::memcmp(h, CityTag.data(), CityTag.size()) == 0;
}

// First position in [at, end) where a player or a city tag starts, byte by byte: the tail of the
// vector scan and the fallback without AVX2. Bytes up to end + 4 lie inside the image.
const uint8_t* findEitherTagBytewise(const uint8_t* at, const uint8_t* end)
{
    for (; at < end; ++at)
        if (startsEitherTag(at))
            return at;
    return nullptr;
}

#ifdef QUORVANE_TAG_SCAN_AVX2
// The one-pass scan weighs the first two bytes (x, y) of every position as Wx * x + Wy * y, with
// weights that give both tags' pairs the same sum, so that one multiply-add and one compare test 16
// positions for either tag: five operations per 32 positions where comparing both bytes with both
// tags takes seven, which left the one pass nearly as slow as the two scans. About one pair in 2500
// of arbitrary bytes shares the sum (no pair of zeros does); the full comparison sorts those out.
constexpr int PairWeightX = static_cast<uint8_t>(CityTag[1]) - static_cast<uint8_t>(PlayerTag[1]);  // 'I' - 'E'
constexpr int PairWeightY = static_cast<uint8_t>(PlayerTag[0]) - static_cast<uint8_t>(CityTag[0]);  // 'L' - 'C'
constexpr int PairSum = PairWeightX * static_cast<uint8_t>(PlayerTag[0]) + PairWeightY * static_cast<uint8_t>(PlayerTag[1]);
static_assert(PairSum == PairWeightX * static_cast<uint8_t>(CityTag[0]) + PairWeightY * static_cast<uint8_t>(CityTag[1]));
static_assert(PairWeightX > 0 && PairWeightX < 128 && PairWeightY > 0 && PairWeightY < 128
              && 255 * (PairWeightX + PairWeightY) <= INT16_MAX);  // signed bytes, no 16-bit saturation

// All ones in the 16-bit lanes whose byte pair (p + 2k, p + 2k + 1) has the tags' sum. The lane at
// p gives the pairs at even positions of a step, the lane at p + 1 those at odd ones.
__attribute__((target("avx2"), always_inline)) inline __m256i pairSumsMatch(const uint8_t* p, __m256i weights, __m256i sum)
{
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_cmpeq_epi16(_mm256_maddubs_epi16(x, weights), sum);
}

// The positions of a lane whose pair sums match, from the compares at even and at odd positions.
__attribute__((target("avx2"), always_inline)) inline uint32_t candidatesAvx2(__m256i even, __m256i odd)
{
    constexpr uint32_t EvenBytes = 0x55555555u;
    return (static_cast<uint32_t>(_mm256_movemask_epi8(even)) & EvenBytes)
           | (static_cast<uint32_t>(_mm256_movemask_epi8(odd)) & EvenBytes) << 1;
}

// findEitherTagBytewise with 128 positions per step; a step without a candidate costs one test.
__attribute__((target("avx2"))) const uint8_t* findEitherTagAvx2(const uint8_t* at, const uint8_t* end)
{
    constexpr ptrdiff_t Lane = 32;
    constexpr ptrdiff_t Step = 4 * Lane;
    const __m256i weights = _mm256_set1_epi16(static_cast<int16_t>(PairWeightX | PairWeightY << 8));
    const __m256i sum = _mm256_set1_epi16(static_cast<int16_t>(PairSum));
    // The lanes at p + 1 read one byte past the step: position end at most, inside the image.
    while (end - at >= Step) {
        __m256i even[4];
        __m256i odd[4];
        for (int lane = 0; lane < 4; ++lane) {
            even[lane] = pairSumsMatch(at + lane * Lane, weights, sum);
            odd[lane] = pairSumsMatch(at + lane * Lane + 1, weights, sum);
        }
        const __m256i any = _mm256_or_si256(
            _mm256_or_si256(_mm256_or_si256(even[0], odd[0]), _mm256_or_si256(even[1], odd[1])),
            _mm256_or_si256(_mm256_or_si256(even[2], odd[2]), _mm256_or_si256(even[3], odd[3])));
        if (!_mm256_testz_si256(any, any)) {
            for (int lane = 0; lane < 4; ++lane) {
                uint32_t bits = candidatesAvx2(even[lane], odd[lane]);
                while (bits != 0) {
                    const uint8_t* h = at + lane * Lane + __builtin_ctz(bits);
                    if (startsEitherTag(h))
                        return h;
                    bits &= bits - 1;
                }
            }
        }
        at += Step;
    }
    return findEitherTagBytewise(at, end);
}
#endif

// First position from `from` to `last` (inclusive) where `tag` starts, or -1.
int32_t findTag(const SaveImage& image, int32_t from, int32_t last, std::string_view tag)
{
    if (from < 0 || last < from)
        return -1;
    const auto* base = image.SaveBuf.data();
    const auto* at = base + from;
    const auto* end = base + last + 1;  // candidates for the first byte lie before end
    const uint8_t* hit = nullptr;
#ifdef QUORVANE_TAG_SCAN_AVX2
    if (tag.size() >= 2 && cpuHasAvx2())
        hit = findTagAvx2(at, end, tag);
    else
#endif
        hit = findTagBytewise(at, end, tag);
    return hit ? static_cast<int32_t>(hit - base) : -1;
}

} // namespace

int32_t FindPlayerRecord(const SaveImage& image, int32_t from)
{
    return findTag(image, from, image.SaveSize - PlayerRecordReach, PlayerTag);
}

namespace {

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

void getCityAdd(const SaveImage& image, SaveTables& tables)
{
    int32_t count = 0;
    const int32_t last = lastCityTag(image);
    for (int32_t q = findTag(image, FirstCityTag, last, CityTag); q >= 0 && count < MaxCities;
         q = findTag(image, q + 1, last, CityTag))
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

RecordHit FindRecord(const SaveImage& image, int32_t from, bool withCities)
{
    if (!withCities)
        return {FindPlayerRecord(image, from), RecordKind::Player};
    // Player records reach 13 bytes from the tag, cities 144, so the player range is the wider one
    // at the end; a city tag outside its own range is passed over.
    const int32_t last = image.SaveSize - PlayerRecordReach;
    if (last < 0)
        return {};
    const int32_t lastCity = lastCityTag(image);
    const auto* base = image.SaveBuf.data();
    const auto* end = base + int64_t{last} + 1;
    for (int32_t at = std::max(from, 0); at <= last;) {
        const uint8_t* hit = nullptr;
#ifdef QUORVANE_TAG_SCAN_AVX2
        if (cpuHasAvx2())
            hit = findEitherTagAvx2(base + at, end);
        else
#endif
            hit = findEitherTagBytewise(base + at, end);
        if (!hit)
            break;
        const auto offset = static_cast<int32_t>(hit - base);
        if (*hit == static_cast<uint8_t>(PlayerTag[0]))
            return {offset, RecordKind::Player};
        if (offset >= FirstCityTag && offset <= lastCity)
            return {offset, RecordKind::City};
        at = offset + 1;
    }
    return {};
}
