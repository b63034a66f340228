// SPDX-License-Identifier: MIT
// libFuzzer target: a savegame and a script of what a user does with it, in any order: advance
// updates for any player, city updates, turn and year changes, saves and reloads. After every step
// the image's file bytes, and after every save the bytes on disk, must be what the same steps give
// on a model: a plain copy of the file's bytes that applies the editing rules by hand.
#include "FuzzChecks.h"
#include "ImageTransfer.h"
#include "RecordScan.h"
#include "SaveDocument.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The cut comes after the script bytes are taken, so it never changes the steps.
constexpr size_t LargestFile = 256 * 1024;  // larger inputs are cut: the edits are what is explored

// Index k here matches figures[k] in updateCity; the word at CityProductEffField + 4 is absent, so
// it must stay as loaded.
constexpr std::array<int, 12> CityFigureFields{CityCultureField,      CityFoodTotalField,  CityProductTotalField,
                                               CityCommTotalField,    CityFoodUseField,    CityFoodStoreField,
                                               CityProductWasteField, CityProductEffField, CityCorruptField,
                                               CityHappyField,        CityResearchField,   CityIncomeField};

// Named by the process id so that fuzzing processes sharing a temporary directory do not overwrite
// each other's file; built once on first use.
const std::filesystem::path& scratchFile()
{
    static const std::filesystem::path path = [] {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp.
        return std::filesystem::path(tmp && *tmp ? tmp : "/tmp")
               / ("quorvane-fuzz-edits-" + std::to_string(getpid()) + ".sav");
    }();
    return path;
}

Bytes fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The model's own little-endian stores: only bytes inside the file count, as only they are saved.
void putByte(Bytes& model, int64_t at, uint8_t value)
{
    // Offsets before 0 or at the end and past it are dropped, so a word partly outside the file
    // changes only its inside bytes.
    if (at >= 0 && at < int64_t(model.size()))
        model[size_t(at)] = value;
}

void putLong(Bytes& model, int64_t at, int32_t value)
{
    // Low byte first: 0x11223344 at `at` gives 44 33 22 11.
    const auto bits = static_cast<uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        putByte(model, at + k, static_cast<uint8_t>(bits >> (8 * k)));
}

int32_t getLong(const Bytes& model, int64_t at)
{
    uint32_t bits = 0;
    // Rebuilds from the high byte down; unlike putByte it checks no bounds, so at to at + 3 must
    // lie inside the model.
    for (int k = 3; k >= 0; --k)
        bits = bits << 8 | model[size_t(at + k)];
    return static_cast<int32_t>(bits);
}

// The editor's document beside the byte model it must equal, with the identity of the last load
// that a save passes on.
struct Session {
    SaveDocument& d;
    Bytes model;
    std::optional<FileIdentity> identity;
    std::optional<int64_t> advBase;  // the model's, fixed at the load as the editor's is

    void placeAdvances()
    {
        advBase.reset();
        // The count lies at 1058 to 1061, so a model shorter than 1062 bytes gets no base and
        // updateAdvances does nothing.
        if (model.size() >= size_t(AdvListOffset))
            advBase = static_cast<int32_t>(4u * static_cast<uint32_t>(getLong(model, AdvCountOffset))
                                           + uint32_t(AdvListOffset));
    }

    void load()
    {
        identity = ReadImage(d.Image, scratchFile());
        // Follows ReadLoadedSavegame without its yield, so CityPos and CityCount are current for
        // updateCity.
        d.CurTurn = static_cast<int16_t>(d.Image.ByteToInt(TurnOffset));
        d.CurYear = static_cast<int16_t>(d.Image.ByteToInt(YearOffset));
        d.Tables.AdvBase = ComputeAdvBase(d.Image);
        SetCivName(d.Tables);
        ScanRecords(d.Image, d.Tables, [](int, const std::string&) {});
    }

    void matches(const char* what) const
    {
        // Only the first SaveSize bytes count; the buffer past the file is no part of the model.
        check(d.Image.SaveSize == int32_t(model.size()), what);
        // memcmp is skipped for an empty model, whose data() may be null.
        check(model.empty() || std::memcmp(d.Image.SaveBuf.data(), model.data(), model.size()) == 0, what);
    }

    void updateAdvances(int slot, uint64_t ticksLow, uint32_t ticksHigh)
    {
        // The model's own advance table: only where the count lay inside the file at the load.
        if (!advBase)
            return;
        const int64_t base = *advBase;
        // Words 1 to 82 occupy base + 4 up to base + 332; with base 1070 the file needs at least
        // 1402 bytes.
        const bool inFile = base + 4 >= 0 && base + 4 * AdvanceCount + 4 <= int64_t(model.size());
        // The model's range and AdvancesInFile must agree on whether the table fits, or the two
        // placements differ.
        check(inFile == AdvancesInFile(d.Image, d.Tables.AdvBase), "advance table placed differently");
        if (!inFile)
            return;
        // slot is 0 to 31; shifting unsigned lets slot 31 give the sign bit without overflow.
        const int32_t mask = static_cast<int32_t>(uint32_t{1} << slot);
        for (int i = 1; i <= AdvanceCount; ++i) {
            // Advances 1 to 64 take ticksLow, 65 to 82 the low 18 bits of ticksHigh; its higher
            // bits are never read.
            const bool ticked = i <= 64 ? (ticksLow >> (i - 1)) & 1 : (ticksHigh >> (i - 65)) & 1;
            // The image is edited at the editor's offsets and the model at its own base, so any
            // difference shows in matches.
            const auto at = static_cast<Offset>(AdvWordOffset(d.Tables.AdvBase, i));
            const int32_t word = d.Image.ByteToLong(at);
            d.Image.LongToByte(at, ticked ? word | mask : word & ~mask);
            const int32_t modelWord = getLong(model, base + 4 * i);
            putLong(model, base + 4 * i, ticked ? modelWord | mask : modelWord & ~mask);
        }
    }

    void updateCity(int city, uint8_t owner, const std::array<int32_t, 12>& figures)
    {
        // city lies in 0 to CityCount - 1, so this is a position the last load found.
        const Offset q = d.Tables.CityPos[size_t(city)];
        // Every field from tag - 360 up to tag + 144 must be inside the file for the writes below.
        check(q + CityRecordFirst >= 0 && q + CityRecordEnd <= d.Image.SaveSize, "a city's fields outside the file");
        d.Image.SetByteAt(q + CityOwnerField, owner);
        putByte(model, q + CityOwnerField, owner);
        for (size_t k = 0; k < figures.size(); ++k) {
            d.Image.LongToByte(q + CityFigureFields[k], figures[k]);
            putLong(model, q + CityFigureFields[k], figures[k]);
        }
    }

    void save()
    {
        // Stamps by hand as StampForSave does, so the model's rules are checked against the image.
        d.Image.SetByteAt(FlagsOffset, d.Image.ByteAt(FlagsOffset) | EditedFlag);
        d.Image.IntToByte(TurnOffset, static_cast<int16_t>(d.CurTurn));
        d.Image.IntToByte(YearOffset, static_cast<int16_t>(d.CurYear));
        // Passes the identity from the last load, so the write can tell whether the file changed
        // on disk since.
        WriteImage(d.Image, scratchFile(), identity);
        // A file of 777 bytes or fewer has no flags byte, so the model leaves it unchanged.
        if (model.size() > size_t(FlagsOffset))
            model[FlagsOffset] |= EditedFlag;
        // Low byte first: a year of -4000 (0xF060) gives 60 F0, and a byte past the file is
        // dropped.
        for (const auto& [at, value] : {std::pair{TurnOffset, d.CurTurn}, std::pair{YearOffset, d.CurYear}}) {
            putByte(model, at, static_cast<uint8_t>(value));
            putByte(model, at + 1, static_cast<uint8_t>(value >> 8));
        }
        // The disk, not only the image, must equal the model after every save.
        check(fileBytes(scratchFile()) == model, "the saved file differs from the model");
    }
};

void run(const uint8_t* data, size_t size)
{
    // Created once per process and never destroyed; each input reuses it, and load refreshes what
    // the steps use.
    static SaveDocument& d = *new SaveDocument;
    FuzzedDataProvider script(data, size);
    // At most 64 choice bytes per step are taken first; the rest of the input is the savegame.
    const int steps = script.ConsumeIntegralInRange(0, 12);
    std::vector<uint8_t> choices = script.ConsumeBytes<uint8_t>(size_t(steps) * 64);
    Bytes file = script.ConsumeRemainingBytes<uint8_t>();
    if (file.size() > LargestFile)
        file.resize(LargestFile);
    {
        // Scoped so the stream is flushed and closed before load reads the file.
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }

    Session s{d, file, std::nullopt, std::nullopt};
    s.load();
    // Fixed here, as the editor's AdvBase is at the load, and placed again only on a reload.
    s.placeAdvances();
    s.matches("the load differs from the file");
    FuzzedDataProvider steer(choices.data(), choices.size());
    for (int step = 0; step < steps; ++step) {
        // 0 advances, 1 a city, 2 turn and year, 3 save, 4 reload.
        switch (steer.ConsumeIntegralInRange(0, 4)) {
        case 0:
            s.updateAdvances(steer.ConsumeIntegralInRange(0, 31), steer.ConsumeIntegral<uint64_t>(),
                             steer.ConsumeIntegral<uint32_t>());
            break;
        case 1:
            // Skipped without cities, as a range of 0 to -1 is not allowed.
            if (d.Tables.CityCount > 0) {
                const int city = steer.ConsumeIntegralInRange(0, d.Tables.CityCount - 1);
                const auto owner = steer.ConsumeIntegral<uint8_t>();
                std::array<int32_t, 12> figures{};
                for (int32_t& figure : figures)
                    figure = steer.ConsumeIntegral<int32_t>();
                s.updateCity(city, owner, figures);
            }
            break;
        case 2:
            // Only the document changes; the image gets turn and year at the next save, so matches
            // still holds.
            d.CurTurn = steer.ConsumeIntegralInRange(0, 539);
            d.CurYear = steer.ConsumeIntegral<int16_t>();
            break;
        case 3:
            s.save();
            break;
        default:
            s.load();
            // Unsaved edits are dropped on both sides: the image is reloaded from disk and the
            // model reread from it.
            s.model = fileBytes(scratchFile());
            s.placeAdvances();
            break;
        }
        s.matches("the image differs from the model");
    }
    // A final save compares the disk with the model even when the script held none.
    s.save();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return RunFuzzInput([&] { run(data, size); });
}
