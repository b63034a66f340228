// SPDX-License-Identifier: MIT
// The scans against a plain byte-by-byte reference, on images made to trip a vector scan: runs of
// the tags' first bytes, uppercase text, random bytes, tags at the first and last offsets.
#include "ImagePlanting.h"
#include "RecordScan.h"
#include "SaveBuilder.h"
#include "SaveImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Yields = std::vector<std::pair<int, std::string>>;

struct ScanResult {
    Yields yields;
    std::unique_ptr<SaveTables> tables = std::make_unique<SaveTables>();
};

bool tagAt(const SaveImage& image, int64_t at, std::string_view tag)
{
    return std::memcmp(image.SaveBuf.data() + at, tag.data(), tag.size()) == 0;
}

// Every offset in turn, as the format describes the scans, with the editor's limits: slots and
// civilizations inside the tables, 256 players listed, 513 cities whose fields lie in the file.
ScanResult referenceScan(const SaveImage& image)
{
    ScanResult r;
    SaveTables& t = *r.tables;
    SetCivName(t);
    const auto& b = image.SaveBuf;
    for (int64_t p = 0; p + PlayerRecordReach <= image.SaveSize; ++p) {
        if (!tagAt(image, p, PlayerTag))
            continue;
        const uint8_t civ = b[size_t(p + PlayerCivField)];
        const uint8_t slot = b[size_t(p + PlayerSlotField)];
        if (civ == CivNotInPlay || civ >= CivNames || slot >= PlayerSlots)
            continue;
        t.Players[slot] = {civ, t.CivName[civ]};
        if (r.yields.size() < size_t(MaxListedPlayers))
            r.yields.emplace_back(slot, t.CivName[civ]);
    }
    int32_t count = 0;
    for (int64_t q = 1; q + int64_t(CityTag.size()) <= image.SaveSize && count < MaxCities; ++q) {
        if (!tagAt(image, q, CityTag) || q + CityRecordFirst < 0 || q + CityRecordEnd > image.SaveSize)
            continue;
        t.CityPos[size_t(count)] = int32_t(q);
        t.CityOwner[size_t(count)] = b[size_t(q + CityOwnerField)];
        std::string name;
        for (int64_t i = q + CityNameField; b[size_t(i)] != 0 && name.size() < size_t(CityNameRoom); ++i)
            name += char(b[size_t(i)]);
        t.CityName[size_t(count++)] = name;
    }
    t.CityCount = count;
    return r;
}

template <typename Scan>
ScanResult run(const SaveImage& image, Scan&& scan)
{
    ScanResult r;
    SetCivName(*r.tables);
    scan(image, *r.tables, [&r](int slot, const std::string& name) { r.yields.emplace_back(slot, name); });
    return r;
}

void expectSame(const ScanResult& expected, const ScanResult& actual, const char* scan)
{
    EXPECT_EQ(actual.yields, expected.yields) << scan;
    for (int s = 0; s < PlayerSlots; ++s) {
        EXPECT_EQ(actual.tables->Players[s].Civ, expected.tables->Players[s].Civ) << scan << ", slot " << s;
        EXPECT_EQ(actual.tables->Players[s].Name, expected.tables->Players[s].Name) << scan << ", slot " << s;
    }
    const int32_t n = expected.tables->CityCount;
    ASSERT_EQ(actual.tables->CityCount, n) << scan;
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(actual.tables->CityPos[i], expected.tables->CityPos[i]) << scan << ", city " << i;
        EXPECT_EQ(actual.tables->CityOwner[i], expected.tables->CityOwner[i]) << scan << ", city " << i;
        EXPECT_EQ(actual.tables->CityName[i], expected.tables->CityName[i]) << scan << ", city " << i;
    }
}

// All three scans equal the reference; returns the reference's counts, so cases can show they
// hold what they claim.
std::pair<size_t, int32_t> expectScansMatchReference(const SaveImage& image)
{
    const ScanResult expected = referenceScan(image);
    expectSame(expected,
               run(image,
                   [](const SaveImage& i, SaveTables& t, auto&& y) {
                       GetPlayer(i, t, y);
                       getCityAdd(i, t);
                   }),
               "player scan then city scan");
    expectSame(expected, run(image, [](const SaveImage& i, SaveTables& t, auto&& y) { ScanRecords(i, t, y); }),
               "one pass");
    return {expected.yields.size(), expected.tables->CityCount};
}

// ---- images ----

using Image = std::vector<uint8_t>;

void plant(Image& image, size_t at, std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size() && at + i < image.size(); ++i)
        image[at + i] = uint8_t(bytes[i]);
}

const std::string Player(PlayerTag);
const std::string City(CityTag);

// Records of both kinds, in play, at random places (some overlapping, some cut by the end).
void plantRecords(Image& image, std::mt19937& random, int records)
{
    for (int i = 0; i < records && !image.empty(); ++i) {
        const size_t at = random() % image.size();
        if (random() % 2) {
            plant(image, at, Player);
            if (at + PlayerRecordReach <= image.size()) {
                image[at + PlayerSlotField] = uint8_t(random() % 34);
                image[at + PlayerCivField] = uint8_t(random() % 20);
            }
        } else {
            plant(image, at, City + std::string("\0\0\0Name\0", 8));
        }
    }
}

Image repeated(size_t size, std::string_view unit)
{
    Image image(size);
    for (size_t at = 0; at < size; at += unit.size())
        plant(image, at, unit);
    return image;
}

Image randomBytes(size_t size, std::mt19937& random)
{
    Image image(size);
    for (auto& b : image)
        b = uint8_t(random());
    return image;
}

// Random bytes in which every second byte pair is "LE" or "CI": the pairs of both tags at every
// fourth position, third bytes that are random.
Image tagPairsEveryFourBytes(size_t size, std::mt19937& random)
{
    Image image = randomBytes(size, random);
    for (size_t at = 0; at + 1 < size; at += 4)
        plant(image, at, random() % 2 ? "LE" : "CI");
    return image;
}

// Runs of random bytes between runs of zeros, both of random lengths, as in a savegame: the one
// pass skips zeros a step at a time and stops testing for them within a run, so a run's end and a
// tag right after it fall at every place of a step.
Image randomRunsAmongZeros(size_t size, std::mt19937& random)
{
    Image image(size);
    for (size_t at = random() % 300; at < size;) {
        const size_t run = 1 + random() % 300;
        for (size_t i = at; i < std::min(size, at + run); ++i)
            image[i] = uint8_t(random());
        at += run + 1 + random() % 300;
    }
    return image;
}

// Uppercase letters, words and spaces: a text in which the tags' pairs and triples are common.
Image uppercaseText(size_t size, std::mt19937& random)
{
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ     LEACIT";
    Image image(size);
    for (auto& b : image)
        b = uint8_t(letters[random() % letters.size()]);
    return image;
}

// Near misses of both tags in random order, each with a random byte where it goes wrong: a tag's
// first three bytes, all but its last, and each tag whole but for one byte. Small bytes follow
// each, so that a player record taken for one by mistake would be in play and show.
Image nearTagsAtRandom(size_t size, std::mt19937& random)
{
    const std::string units[] = {"LEA",  "CIT", Player.substr(0, Player.size() - 1), City.substr(0, City.size() - 1),
                                 "LEAD", "CITY"};
    Image image(size);
    for (size_t at = 0; at < size;) {
        std::string unit = units[random() % std::size(units)];
        const size_t wrong = random() % (unit.size() + 1);
        unit.insert(wrong, 1, char(random() % 2 ? 'x' : 0x20));
        for (int i = 0; i < 8; ++i)
            unit += char(random() % 4);
        plant(image, at, unit);
        at += unit.size();
    }
    return image;
}

struct ImageKind {
    const char* name;
    std::function<Image(size_t, std::mt19937&)> make;
};

void PrintTo(const ImageKind& k, std::ostream* os)
{
    *os << k.name;
}

class ScansEqualReference : public testing::TestWithParam<ImageKind> {};

// Every kind at many sizes (every length modulo a vector step), with records planted at random,
// at the first and last offsets a record may take, and with stale bytes past SaveSize.
TEST_P(ScansEqualReference, OnManySizes)
{
    std::mt19937 random(77);
    const auto image = std::make_unique<SaveImage>();
    for (int round = 0; round < 400 && !HasFailure(); ++round) {
        const size_t size = round < 300 ? size_t(round) * 3 : 1000 + random() % 6000;
        Image bytes = GetParam().make(size, random);
        plantRecords(bytes, random, int(random() % 12));
        if (size >= size_t(CityRecordEnd - CityRecordFirst) && round % 2) {
            plant(bytes, 0, Player + "\0\0\1\0\0\0\2");
            plant(bytes, size - PlayerRecordReach, Player + "\0\0\3\0\0\0\3");
            plant(bytes, size_t(-CityRecordFirst), City + std::string("\0\0\0First\0", 9));
            plant(bytes, size - CityRecordEnd, City + std::string("\0\0\0Last\0", 8));
        }
        PlantBytes(*image, 0, Image(8000));
        PlantBytes(*image, 0, bytes);
        image->SaveSize = int32_t(size) - (round % 5 == 0 ? int32_t(std::min<size_t>(size, random() % 16)) : 0);
        expectScansMatchReference(*image);
        if (HasFailure())
            ADD_FAILURE() << "round " << round << ", " << size << " bytes, SaveSize " << image->SaveSize;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ScansEqualReference,
    testing::Values(ImageKind{"Zeros", [](size_t n, std::mt19937&) { return Image(n); }},
                    ImageKind{"RandomBytes", randomBytes}, ImageKind{"RandomRunsAmongZeros", randomRunsAmongZeros},
                    ImageKind{"TagPairsEveryFourBytes", tagPairsEveryFourBytes},
                    ImageKind{"UppercaseText", uppercaseText},
                    ImageKind{"LELE", [](size_t n, std::mt19937&) { return repeated(n, "LE"); }},
                    ImageKind{"CICI", [](size_t n, std::mt19937&) { return repeated(n, "CI"); }},
                    ImageKind{"ThreeBytesOfEachTag", [](size_t n, std::mt19937&) { return repeated(n, "LEACIT"); }},
                    ImageKind{"TagsWithoutTheirLastByte",
                              [](size_t n, std::mt19937&) {
                                  return repeated(n, "LEAD\x74"
                                                     "CITY");
                              }},
                    ImageKind{"NearTagsAtRandom", nearTagsAtRandom},
                    ImageKind{"WholeTagsBackToBack",
                              [](size_t n, std::mt19937&) { return repeated(n, Player + City); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Tags with one wrong byte, each byte in turn, at every position of a step, are no records.
TEST(ScansEqualReferenceNearTags, EveryWrongByteAtEveryPosition)
{
    const auto image = std::make_unique<SaveImage>();
    const size_t size = 700;
    for (const std::string& tag : {Player, City}) {
        for (size_t wrong = 0; wrong < tag.size(); ++wrong) {
            std::string near = tag;
            near[wrong] = char(near[wrong] ^ 0x20);
            for (size_t at = 360; at + 144 < size && !HasFailure(); ++at) {
                Image bytes = repeated(size, "LECI");
                plant(bytes, at, near + std::string("\0\0\1\0\0\0\1", 7));
                PlantBytes(*image, 0, bytes);
                image->SaveSize = int32_t(size);
                const auto [players, cities] = expectScansMatchReference(*image);
                EXPECT_EQ(players + size_t(cities), 0u) << "near tag at " << at;
            }
        }
    }
}

// A lone record among zeros, which the one pass passes over a step at a time, at every position of
// three steps: found wherever its first byte falls in a step.
TEST(ScansEqualReferenceAmongZeros, ALoneRecordAtEveryPosition)
{
    const auto image = std::make_unique<SaveImage>();
    const size_t size = 1200;
    for (size_t at = 360; at < 360 + 3 * 128 && !HasFailure(); ++at) {
        for (const bool city : {false, true}) {
            Image bytes(size);
            plant(bytes, at, city ? City + std::string("\0\0\0Name\0", 8) : Player + std::string("\0\0\1\0\0\0\2", 7));
            PlantBytes(*image, 0, bytes);
            image->SaveSize = int32_t(size);
            const auto [players, cities] = expectScansMatchReference(*image);
            EXPECT_EQ(city ? size_t(cities) : players, 1u) << (city ? "city" : "player") << " at " << at;
        }
    }
}

// ---- the bound on listed players ----

// More player records than a load lists: the first MaxListedPlayers are yielded in file order,
// every record still stores its slot, so the table ends with the last record of each slot.
TEST(ListedPlayers, RecordsPastTheBoundAreStoredNotYielded)
{
    const int records = MaxListedPlayers + 40;
    SaveBuilder save(size_t(100 + records * 20));
    for (int i = 0; i < records; ++i)
        save.player(100 + i * 20, uint8_t(i % PlayerSlots), uint8_t(i < MaxListedPlayers ? 1 + i % 3 : 9));
    save.player(50, 5, 255);  // not in play: neither stored nor counted
    const auto image = std::make_unique<SaveImage>();
    PlantBytes(*image, 0, save.data());
    image->SaveSize = int32_t(save.size());

    const auto [players, cities] = expectScansMatchReference(*image);
    EXPECT_EQ(players, size_t(MaxListedPlayers));
    const ScanResult r = run(*image, [](const SaveImage& i, SaveTables& t, auto&& y) { ScanRecords(i, t, y); });
    for (int i = 0; i < MaxListedPlayers; ++i)
        ASSERT_EQ(r.yields[size_t(i)], std::make_pair(i % PlayerSlots, r.tables->CivName[size_t(1 + i % 3)])) << i;
    for (int s = 0; s < PlayerSlots; ++s)
        EXPECT_EQ(r.tables->Players[size_t(s)].Name, "Japan") << "slot " << s;  // the records past the bound
}

}  // namespace
