#include "SaveLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr std::array<const char*, KnownCivNames> KnownNames{
    "Barbarian", "Rome", "Egypt", "Greece", "Babylon", "Germany", "Russia", "China", "America",
    "Japan", "France", "India", "Persia", "Aztecs", "Zululand", "Iroquois", "England"};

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

int32_t ComputeAdvBase(const SaveImage& image)
{
    const auto n = static_cast<uint32_t>(image.ByteToLong(AdvCountOffset));
    return static_cast<int32_t>(n * 4u + static_cast<uint32_t>(AdvListOffset));
}

int64_t AdvWordOffset(int32_t advBase, int advance)
{
    return int64_t{advBase} + int64_t{AdvanceWordBytes} * advance;
}

bool AdvancesInFile(const SaveImage& image, int32_t advBase)
{
    return image.InFile(AdvWordOffset(advBase, 1), int64_t{AdvanceWordBytes} * AdvanceCount);
}

void SetCivName(SaveTables& tables)
{
    for (int c = 0; c < CivNames; ++c)
        tables.CivName[c] = c < KnownCivNames ? KnownNames[c] : "";
}

int32_t FindPlayerRecord(const SaveImage& image, int32_t from)
{
    return findTag(image, from, image.SaveSize - PlayerRecordReach, PlayerTag);
}

void getCityAdd(const SaveImage& image, SaveTables& tables)
{
    int32_t count = 0;
    // A tag at offset 0 is never a city; nor is one whose fields would begin before the file.
    const int32_t first = std::max<int32_t>(1, -CityRecordFirst);
    const int32_t last = std::min<int32_t>(image.SaveSize - static_cast<int32_t>(CityTag.size()),
                                           image.SaveSize - CityRecordEnd);
    for (int32_t q = findTag(image, first, last, CityTag); q >= 0 && count < MaxCities;
         q = findTag(image, q + 1, last, CityTag)) {
        tables.CityPos[count] = q;
        tables.CityOwner[count] = image.SaveBuf[static_cast<size_t>(q + CityOwnerField)];
        const auto* name = reinterpret_cast<const char*>(image.SaveBuf.data()) + q + CityNameField;
        tables.CityName[count].assign(name, strnlen(name, CityNameRoom));  // within the file: q + 144 <= SaveSize
        ++count;
    }
    tables.CityCount = count;
}
