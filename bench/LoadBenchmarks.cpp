// SPDX-License-Identifier: MIT
// The load of the largest savegame, timed against what the machine can do with the same bytes:
// a plain read() of the file, into the fastest of a few places, and memchr over the image. One
// binary, one run, so the ratios hold on a busy machine. "--peak-memory" measures the peak
// resident size instead.
#include "ImagePlanting.h"
#include "LargeSave.h"
#include "PeakMemory.h"
#include "RatioReporter.h"
#include "ReadPlaces.h"

#include "FileHash.h"
#include "Main.h"
#include "QtMainWindow.h"
#include "RecordScan.h"
#include "SaveDocument.h"
#include "SavegameFile.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Targets, as fractions or as seconds.
constexpr double ScanShareOfMemchr = 0.5;
constexpr double LoadOverBaselines = 1.5;
constexpr double RefreshSeconds = 0.020;
constexpr double CitySeconds = 0.001;
constexpr double WorstScanShareOfMemchr = 0.2;
constexpr double PackedLoadSeconds = 0.020;
constexpr double RecheckOverPlainRead = 1.5;

// A content made to defeat the scans, loaded once.
struct WorstContent {
    const char* name;
    const char* description;
    std::unique_ptr<SaveDocument> document = std::make_unique<SaveDocument>();
};

// The savegames whose loads are set against the read baselines.
enum class Kind { Typical, Dense };
constexpr Kind Kinds[] = {Kind::Typical, Kind::Dense};
const char* nameOf(Kind kind)
{
    return kind == Kind::Typical ? "typical" : "dense";
}

struct Fixtures {
    QTemporaryDir dir;
    // Two savegames that differ in every shown value, so that each refresh changes every control.
    std::string spread[2];   // the 513 cities spread over the 32 players
    std::string crowded[2];  // all 513 cities owned by the first player
    std::string dense;       // 32 players and 513 cities among pseudo-random bytes, no zeros
    ReadPlaces places;
    const ReadPlaces::Place* fastest = nullptr;  // of the typical file, found before the benchmarks
    std::unique_ptr<SaveDocument> scanned = std::make_unique<SaveDocument>();
    std::unique_ptr<SaveDocument> scannedDense = std::make_unique<SaveDocument>();
    std::unique_ptr<SaveDocument> shown = std::make_unique<SaveDocument>();
    std::string packedPlayers;
    std::vector<WorstContent> worst;
    // Written through between the iterations of the cold benchmarks: more than the caches hold.
    std::vector<uint8_t> cacheSweep = std::vector<uint8_t>(size_t{64} << 20, 1);
    std::unique_ptr<QtMainWindow> window;

    const std::string& file(Kind kind) const { return kind == Kind::Typical ? spread[0] : dense; }
    SaveDocument& document(Kind kind) const { return kind == Kind::Typical ? *scanned : *scannedDense; }
};

Fixtures* world = nullptr;

std::string writeFixture(const char* name, const LargeSaveOptions& options)
{
    const QString path = world->dir.path() + u'/' + QString::fromLatin1(name);
    WriteFileBytes(path, LargeSave::Build(options).data());
    return path.toStdString();
}

int countPlayers(const SaveDocument& document)
{
    int players = 0;
    SaveTables tables = document.Tables;
    GetPlayer(document.Image, tables, [&players](int, const std::string&) { ++players; });
    return players;
}

// The numbers the benchmarks rely on; a fixture that fails them would time something else.
bool fixturesAsPlanned()
{
    bool asPlanned = true;  // every record found, and memchr reads the image whole
    for (const Kind kind : Kinds) {
        SaveDocument& d = world->document(kind);
        ReadImage(d.Image, world->file(kind));
        SetCivName(d.Tables);
        getCityAdd(d.Image, d.Tables);
        asPlanned = asPlanned && d.Image.SaveSize == SaveBufCapacity && d.Tables.CityCount == LargeSave::Cities
                    && countPlayers(d) == LargeSave::Players
                    && !std::memchr(d.Image.SaveBuf.data(), LargeSave::AbsentByte, size_t(d.Image.SaveSize));
    }
    for (const WorstContent& worst : world->worst) {  // no tag
        SaveDocument& d = *worst.document;
        getCityAdd(d.Image, d.Tables);
        asPlanned = asPlanned && d.Tables.CityCount == 0 && countPlayers(d) == 0
                    && !std::memchr(d.Image.SaveBuf.data(), LargeSave::AbsentByte, SaveBufCapacity);
    }
    return asPlanned;
}

std::string readName(Kind kind, const ReadPlaces::Place& place)
{
    return std::string("baseline/read/") + nameOf(kind) + "/" + place.name;
}

// read() of the whole file into one place, again and again.
void plainRead(benchmark::State& state, Kind kind, const ReadPlaces::Place* place)
{
    for (auto _ : state) {
        if (!ReadWhole(world->file(kind), place->buffers[0], SaveBufCapacity)) {
            state.SkipWithError("cannot open the fixture");
            return;
        }
        benchmark::DoNotOptimize(place->buffers[0]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SaveBufCapacity);
}

// read() into two buffers in turn, as ReadImage does so that a failed read leaves the open
// document whole, at the fastest place: the 20 MiB no longer stay in the caches, which is what
// ReadImage pays over read(). With memchr over the bytes just read, it is the bare program's load
// in one go: unlike memchr_absent, which finds the image warm from the run before, that memchr
// meets the bytes where the system's copy left them, as every scan after a read does.
void plainReadTwoBuffers(benchmark::State& state, bool thenMemchr)
{
    int which = 0;
    for (auto _ : state) {
        which ^= 1;
        uint8_t* buffer = world->fastest->buffers[which];
        if (!ReadWhole(world->spread[0], buffer, SaveBufCapacity)) {
            state.SkipWithError("cannot open the fixture");
            return;
        }
        if (thenMemchr)
            benchmark::DoNotOptimize(std::memchr(buffer, LargeSave::AbsentByte, SaveBufCapacity));
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SaveBufCapacity);
}

// Pushes the image, the file's cached pages and every buffer out of the caches, as a user's pause
// between two loads does: outside the timing.
void sweepCaches(benchmark::State& state)
{
    state.PauseTiming();
    std::vector<uint8_t>& sweep = world->cacheSweep;
    for (size_t at = 0; at < sweep.size(); at += 64)
        sweep[at] = static_cast<uint8_t>(sweep[at] + 1);
    benchmark::ClobberMemory();
    state.ResumeTiming();
}

// The bare program's load with cold caches: read() into one buffer at the fastest place, then
// memchr over the bytes just read.
void coldReadThenMemchr(benchmark::State& state, Kind kind)
{
    uint8_t* buffer = world->fastest->buffers[0];
    for (auto _ : state) {
        sweepCaches(state);
        if (!ReadWhole(world->file(kind), buffer, SaveBufCapacity)) {
            state.SkipWithError("cannot open the fixture");
            return;
        }
        benchmark::DoNotOptimize(std::memchr(buffer, LargeSave::AbsentByte, SaveBufCapacity));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SaveBufCapacity);
}

// The load with the two scans one after the other, for comparison with the one-pass load.
void documentLoad(benchmark::State& state)
{
    SaveDocument& d = *world->scanned;
    int players = 0;
    for (auto _ : state) {
        ReadImage(d.Image, world->spread[0]);
        d.Tables.AdvBase = ComputeAdvBase(d.Image);
        SetCivName(d.Tables);
        GetPlayer(d.Image, d.Tables, [&players](int, const std::string&) { ++players; });
        getCityAdd(d.Image, d.Tables);
        benchmark::DoNotOptimize(players);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SaveBufCapacity);
}

// The load as the window runs it: the protect test, the read, then the fixed fields, the names
// and both scans in one pass.
void documentLoadOnePass(benchmark::State& state, Kind kind, bool cold)
{
    SaveDocument& d = world->document(kind);
    const std::filesystem::path file = world->file(kind);
    int players = 0;
    for (auto _ : state) {
        if (cold)
            sweepCaches(state);
        LoadSavegame(d, file);
        ReadLoadedSavegame(d, [&players](int, const std::string&) { ++players; });
        benchmark::DoNotOptimize(players);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SaveBufCapacity);
}

// The whole-file read alone, to tell the read from the scans in the load's figure.
void readImage(benchmark::State& state)
{
    SaveDocument& d = *world->scanned;
    for (auto _ : state) {
        ReadImage(d.Image, world->spread[0]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SaveBufCapacity);
}

// The hash of the loaded bytes alone (XXH3, 64 bits), which a load leaves to idle time after the
// window has shown it (or to the first edit): the work a load no longer waits for.
void hashImage(benchmark::State& state)
{
    SaveDocument& d = *world->scanned;
    ReadImage(d.Image, world->spread[0]);
    const std::span<const uint8_t> bytes = d.Image.SaveBuf.first(static_cast<size_t>(d.Image.SaveSize));
    for (auto _ : state)
        benchmark::DoNotOptimize(HashOf(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * SaveBufCapacity);
}

// What a save does under its lock before the old bytes go: the file opened, read again piece by
// piece and hashed, the hash compared with the one of the load.
void recheckBytes(benchmark::State& state)
{
    SaveDocument& d = *world->scanned;
    const FileIdentity loaded = ReadImage(d.Image, world->spread[0]);
    const uint64_t loadedHash = d.Image.LoadedHash();
    std::vector<uint8_t> scratch(static_cast<size_t>(HashPieceSize));
    for (auto _ : state) {
        OpenFile file = OpenFile::Open(world->spread[0], OpenFile::Access::ReadWrite);
        const HashedRead read = ReadHashedThrough(file, loaded.size, scratch);
        if (read.got != loaded.size || read.hash != loadedHash) {
            state.SkipWithError("the bytes read again differ from the loaded ones");
            return;
        }
        file.Close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SaveBufCapacity);
}

// The window's part of a load, from the image just read to every page refreshed; when `painted`,
// also the events that paint the window and the window drawn into a pixmap, so that every
// control's painting counts. The files alternate outside the timing, so that every refresh has new
// values to show.
void windowLoadRefresh(benchmark::State& state, const std::string* files, bool painted)
{
    QtMainWindow& window = *world->window;
    SaveDocument& d = window.document();
    int which = 0;
    for (auto _ : state) {
        state.PauseTiming();
        which ^= 1;
        ReadImage(d.Image, files[which]);
        state.ResumeTiming();
        window.handlers().ShowLoadedDocument(files[which]);
        if (painted) {
            QApplication::processEvents();
            const QPixmap shot = window.grab();
            benchmark::DoNotOptimize(shot.cacheKey());
        }
    }
}

// One city shown in the panel, alternating between two cities of the first player.
void oneCityShown(benchmark::State& state)
{
    QtMainWindow& window = *world->window;
    SaveDocument& d = window.document();
    ReadImage(d.Image, world->spread[0]);
    window.handlers().ShowLoadedDocument(world->spread[0]);
    const int cities[2] = {d.CityRow[0], d.CityRow[1]};
    int which = 0;
    for (auto _ : state) {
        which ^= 1;
        window.handlers().GetCityInfo(cities[which]);
    }
}

// read() into memory never touched before, as a program's first read into a static buffer: the
// page faults are part of the figure. The mapping is made and dropped outside the timing.
void plainReadFresh(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        void* map = mmap(nullptr, SaveBufCapacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            state.SkipWithError("cannot map a buffer");
            return;
        }
        state.ResumeTiming();
        const int fd = open(world->spread[0].c_str(), O_RDONLY);
        size_t got = 0;
        ssize_t n = 0;
        while (fd >= 0 && got < size_t(SaveBufCapacity)
               && (n = read(fd, static_cast<uint8_t*>(map) + got, size_t(SaveBufCapacity) - got)) > 0)
            got += size_t(n);
        if (fd >= 0)
            close(fd);
        benchmark::DoNotOptimize(got);
        state.PauseTiming();
        munmap(map, SaveBufCapacity);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SaveBufCapacity);
}

// The editor's first load: ReadImage into an image just made, whose buffers no load has touched.
void firstLoadFresh(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto image = std::make_unique<SaveImage>();
        state.ResumeTiming();
        ReadImage(*image, world->spread[0]);
        benchmark::DoNotOptimize(image->SaveSize);
        state.PauseTiming();
        image.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SaveBufCapacity);
}

// One pass over a loaded image per iteration: memchr for the absent byte, or one of the scans.
enum class Pass { Memchr, Players, Cities, OnePass };

void passOver(benchmark::State& state, SaveDocument* document, Pass pass)
{
    SaveImage& image = document->Image;
    SaveTables& tables = document->Tables;
    int players = 0;
    const auto count = [&players](int, const std::string&) { ++players; };
    for (auto _ : state) {
        switch (pass) {
        case Pass::Memchr:
            benchmark::DoNotOptimize(std::memchr(image.SaveBuf.data(), LargeSave::AbsentByte, size_t(image.SaveSize)));
            break;
        case Pass::Players:
            GetPlayer(image, tables, count);
            break;
        case Pass::Cities:
            getCityAdd(image, tables);
            break;
        case Pass::OnePass:
            ScanRecords(image, tables, count);
            break;
        }
        benchmark::DoNotOptimize(players);
        benchmark::DoNotOptimize(tables.CityCount);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * image.SaveSize);
}

// The whole load of a file packed with player records, from the read to the window refreshed.
void windowLoadPackedPlayers(benchmark::State& state)
{
    QtMainWindow& window = *world->window;
    SaveDocument& d = window.document();
    for (auto _ : state) {
        ReadImage(d.Image, world->packedPlayers);
        window.handlers().ShowLoadedDocument(world->packedPlayers);
        QApplication::processEvents();
    }
}

void registerBenchmarks()
{
    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    for (const Kind kind : Kinds)
        for (const ReadPlaces::Place& place : world->places.all())
            benchmark::RegisterBenchmark(readName(kind, place).c_str(), plainRead, kind, &place)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("baseline/plain_read_two_buffers", plainReadTwoBuffers, false)->Unit(kMicrosecond);
    for (const Kind kind : Kinds)
        benchmark::RegisterBenchmark((std::string("baseline/memchr_absent/") + nameOf(kind)).c_str(), passOver,
                                     &world->document(kind), Pass::Memchr)
            ->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("baseline/read_then_memchr", plainReadTwoBuffers, true)->Unit(kMicrosecond);
    SaveDocument* typical = world->scanned.get();
    benchmark::RegisterBenchmark("document/load", documentLoad)->Unit(kMicrosecond);
    for (const Kind kind : Kinds) {
        benchmark::RegisterBenchmark((std::string("document/load_one_pass/") + nameOf(kind)).c_str(),
                                     documentLoadOnePass, kind, false)
            ->Unit(kMicrosecond);
        benchmark::RegisterBenchmark((std::string("document/load_one_pass_cold/") + nameOf(kind)).c_str(),
                                     documentLoadOnePass, kind, true)
            ->Unit(kMicrosecond);
        benchmark::RegisterBenchmark((std::string("baseline/read_then_memchr_cold/") + nameOf(kind)).c_str(),
                                     coldReadThenMemchr, kind)
            ->Unit(kMicrosecond);
    }
    benchmark::RegisterBenchmark("document/read_image", readImage)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/recheck_bytes", recheckBytes)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/hash_image", hashImage)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/player_scan", passOver, typical, Pass::Players)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/city_scan", passOver, typical, Pass::Cities)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/record_scan", passOver, typical, Pass::OnePass)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/record_scan_dense", passOver, world->scannedDense.get(), Pass::OnePass)
        ->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("window/load_refresh_spread", windowLoadRefresh, world->spread, false)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("window/load_refresh_crowded", windowLoadRefresh, world->crowded, false)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("window/get_city_info", oneCityShown)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("baseline/plain_read_fresh", plainReadFresh)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/first_load_fresh", firstLoadFresh)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("window/load_refresh_painted", windowLoadRefresh, world->spread, true)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("window/load_packed_players", windowLoadPackedPlayers)->Unit(kMillisecond);
    for (const WorstContent& worst : world->worst) {
        const std::string prefix = std::string("worst/") + worst.name;
        for (auto [pass, what] : {std::pair{Pass::Memchr, "/memchr_absent"}, std::pair{Pass::Players, "/player_scan"},
                                  std::pair{Pass::Cities, "/city_scan"}, std::pair{Pass::OnePass, "/one_pass"}})
            benchmark::RegisterBenchmark((prefix + what).c_str(), passOver, worst.document.get(), pass)
                ->Unit(kMicrosecond);
    }
}

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// The read baselines of one file, place by place, and the fastest of them in seconds.
double printReadPlaces(const RatioReporter& r, Kind kind)
{
    std::printf("  read() of the %s file into each place (ms):", nameOf(kind));
    double best = 1e9;
    std::string bestName;
    bool hugeBefore = true;
    for (const ReadPlaces::Place& place : world->places.all()) {
        if (place.hugePages != hugeBefore)
            std::printf("\n    %-11s", place.hugePages ? "huge pages" : "small pages");
        hugeBefore = place.hugePages;
        const double seconds = r.figure(readName(kind, place)).seconds;
        std::printf("  +%-4zu %.3f", place.offset, seconds * 1e3);
        if (seconds < best) {
            best = seconds;
            bestName = place.name;
        }
    }
    std::printf("\n    fastest: %s, %.3f ms; the baselines below read into it\n", bestName.c_str(), best * 1e3);
    return best;
}

void printSummary(const RatioReporter& r)
{
    std::vector<std::string> needed = {"baseline/plain_read_two_buffers",
                                       "baseline/read_then_memchr",
                                       "document/load",
                                       "document/read_image",
                                       "document/recheck_bytes",
                                       "document/hash_image",
                                       "document/player_scan",
                                       "document/city_scan",
                                       "document/record_scan",
                                       "document/record_scan_dense",
                                       "window/load_refresh_spread",
                                       "window/load_refresh_crowded",
                                       "window/get_city_info",
                                       "baseline/plain_read_fresh",
                                       "document/first_load_fresh",
                                       "window/load_refresh_painted",
                                       "window/load_packed_players"};
    for (const Kind kind : Kinds) {
        for (const ReadPlaces::Place& place : world->places.all())
            needed.push_back(readName(kind, place));
        needed.push_back(std::string("baseline/memchr_absent/") + nameOf(kind));
        needed.push_back(std::string("document/load_one_pass/") + nameOf(kind));
        needed.push_back(std::string("document/load_one_pass_cold/") + nameOf(kind));
        needed.push_back(std::string("baseline/read_then_memchr_cold/") + nameOf(kind));
    }
    for (const WorstContent& worst : world->worst)
        for (const char* what : {"/memchr_absent", "/player_scan", "/city_scan", "/one_pass"})
            needed.push_back(std::string("worst/") + worst.name + what);
    for (const std::string& name : needed)
        if (!r.has(name)) {
            std::printf("\n(summary needs every benchmark; run without --benchmark_filter)\n");
            return;
        }
    const double gib = 1024.0 * 1024.0 * 1024.0;

    std::printf("\nSummary (fastest of the repetitions; %d-byte savegames, %d players, %d cities)\n", SaveBufCapacity,
                LargeSave::Players, LargeSave::Cities);
    std::printf("  huge pages granted to the baselines' huge-page buffers: %ld KiB\n", world->places.hugePageKiB());
    double read = 0;
    double scanAll = 0;
    for (const Kind kind : Kinds) {
        const double bestRead = printReadPlaces(r, kind);
        const double memchrAll = r.figure(std::string("baseline/memchr_absent/") + nameOf(kind)).seconds;
        const double load = r.figure(std::string("document/load_one_pass/") + nameOf(kind)).seconds;
        std::printf(
            "  document load, %-7s  %8.3f ms = %.2f x (fastest read %.3f + memchr %.3f ms)   (target <= %.2f): %s\n",
            nameOf(kind), load * 1e3, load / (bestRead + memchrAll), bestRead * 1e3, memchrAll * 1e3, LoadOverBaselines,
            verdict(load <= LoadOverBaselines * (bestRead + memchrAll)));
        const double coldLoad = r.figure(std::string("document/load_one_pass_cold/") + nameOf(kind)).seconds;
        const double coldBare = r.figure(std::string("baseline/read_then_memchr_cold/") + nameOf(kind)).seconds;
        std::printf(
            "    with cold caches, as after a user's pause: %.3f ms = %.2f x the bare load, read() into one buffer"
            " then memchr (%.3f ms)\n",
            coldLoad * 1e3, coldLoad / coldBare, coldBare * 1e3);
        if (kind == Kind::Typical) {
            read = bestRead;
            scanAll = memchrAll;
        }
    }
    const double memchrRate = SaveBufCapacity / scanAll;
    const double twoScanLoad = r.figure("document/load").seconds;
    const double load = r.figure("document/load_one_pass/typical").seconds;
    const double readImage = r.figure("document/read_image").seconds;
    const double readTwoBuffers = r.figure("baseline/plain_read_two_buffers").seconds;
    const double playerRate = r.figure("document/player_scan").bytesPerSecond;
    const double cityRate = r.figure("document/city_scan").bytesPerSecond;
    const double recordRate = r.figure("document/record_scan").bytesPerSecond;
    std::printf("  on the typical file:\n");
    std::printf("    memchr, absent byte   %8.3f ms  %6.2f GiB/s\n", scanAll * 1e3, memchrRate / gib);
    std::printf("    player scan           %6.2f GiB/s = %.2f x memchr   (target >= %.2f): %s\n", playerRate / gib,
                playerRate / memchrRate, ScanShareOfMemchr, verdict(playerRate >= ScanShareOfMemchr * memchrRate));
    std::printf("    city scan             %6.2f GiB/s = %.2f x memchr   (target >= %.2f): %s\n", cityRate / gib,
                cityRate / memchrRate, ScanShareOfMemchr, verdict(cityRate >= ScanShareOfMemchr * memchrRate));
    std::printf(
        "    both in one pass      %6.2f GiB/s = %.2f x memchr, %.2f x the two scans; on the dense file %.3f ms\n",
        recordRate / gib, recordRate / memchrRate,
        r.figure("document/record_scan").seconds
            / (r.figure("document/player_scan").seconds + r.figure("document/city_scan").seconds),
        r.figure("document/record_scan_dense").seconds * 1e3);
    std::printf(
        "    of the load, ReadImage %7.3f ms = %.2f x the fastest read, %.2f x read() into two buffers in turn\n",
        readImage * 1e3, readImage / read, readImage / readTwoBuffers);
    // Where the load goes over the baselines: the read into the colder of two buffers, the one pass
    // of both scans, and the rest (open, lock, checks, the fixed fields and the names). The hash
    // that the save's check needs comes later, once the load is shown.
    const double hash = r.figure("document/hash_image").seconds;
    const double onePass = r.figure("document/record_scan").seconds;
    std::printf("    split                 read() into two buffers %.3f + one pass %.3f + the rest %.3f ms\n",
                readTwoBuffers * 1e3, onePass * 1e3, (load - readTwoBuffers - onePass) * 1e3);
    const double readThenScan = r.figure("baseline/read_then_memchr").seconds;
    std::printf("    against read() into two buffers then memchr over the bytes just read %.3f ms: %.2f x;"
                " that memchr alone %.3f ms, %.2f x the warm one\n",
                readThenScan * 1e3, load / readThenScan, (readThenScan - readTwoBuffers) * 1e3,
                (readThenScan - readTwoBuffers) / scanAll);
    // The floor of any load that keeps the open savegame whole through a failed read: the bare
    // load itself, once it reads into two buffers in turn.
    std::printf("    read() into two buffers then memchr, the bare load that keeps the open savegame whole:"
                " %.2f x (fastest read + memchr)\n",
                readThenScan / (read + scanAll));
    std::printf("    then, after it is shown, the hash a save compares with %.3f ms (with it %.2f x)\n", hash * 1e3,
                (load + hash) / (read + scanAll));
    std::printf("    with two scans        %8.3f ms = %.2f x (read + memchr)\n", twoScanLoad * 1e3,
                twoScanLoad / (read + scanAll));
    const double recheck = r.figure("document/recheck_bytes").seconds;
    std::printf("  save's re-read and hash %8.3f ms = %.2f x the fastest read   (target <= %.2f): %s\n", recheck * 1e3,
                recheck / read, RecheckOverPlainRead, verdict(recheck <= RecheckOverPlainRead * read));

    const double spread = r.figure("window/load_refresh_spread").seconds;
    const double crowded = r.figure("window/load_refresh_crowded").seconds;
    const double city = r.figure("window/get_city_info").seconds;
    std::printf(
        "  window load refresh     %8.3f ms spread, %.3f ms all cities of one player   (target < %.0f ms): %s\n",
        spread * 1e3, crowded * 1e3, RefreshSeconds * 1e3, verdict(std::max(spread, crowded) < RefreshSeconds));
    std::printf("  one city shown          %8.3f ms   (target < %.0f ms): %s\n", city * 1e3, CitySeconds * 1e3,
                verdict(city < CitySeconds));

    const double freshRead = r.figure("baseline/plain_read_fresh").seconds;
    const double firstLoad = r.figure("document/first_load_fresh").seconds;
    const double painted = r.figure("window/load_refresh_painted").seconds;
    const double packed = r.figure("window/load_packed_players").seconds;
    std::printf("  first load, fresh memory %7.3f ms = %.2f x read() into fresh memory (%.3f ms)\n", firstLoad * 1e3,
                firstLoad / freshRead, freshRead * 1e3);
    std::printf("  window refresh, painted %8.3f ms   (target < %.0f ms): %s\n", painted * 1e3, RefreshSeconds * 1e3,
                verdict(painted < RefreshSeconds));
    std::printf("  %d player records, read to window refreshed %.3f ms   (target <= %.0f ms): %s\n",
                LargeSave::PackedPlayerRecords, packed * 1e3, PackedLoadSeconds * 1e3,
                verdict(packed <= PackedLoadSeconds));

    // Each content made to defeat the scans, against memchr over the same bytes.
    const auto rate = [&r](const std::string& name) { return r.figure(name).bytesPerSecond; };
    std::printf("  contents made to defeat the scans, multiples of memchr over them   (target >= %.2f each):\n",
                WorstScanShareOfMemchr);
    for (const WorstContent& worst : world->worst) {
        const std::string at = std::string("worst/") + worst.name;
        const double memchrHere = rate(at + "/memchr_absent");
        const double player = rate(at + "/player_scan") / memchrHere;
        const double cities = rate(at + "/city_scan") / memchrHere;
        const double one = rate(at + "/one_pass") / memchrHere;
        std::printf("    %-40s player %.2f, city %.2f, one pass %.2f: %s\n", worst.description, player, cities, one,
                    verdict(std::min({player, cities, one}) >= WorstScanShareOfMemchr));
    }
    const double upperTwo =
        r.figure("worst/uppercase/player_scan").seconds + r.figure("worst/uppercase/city_scan").seconds;
    const double upperOne = r.figure("worst/uppercase/one_pass").seconds;
    std::printf("  uppercase text: one pass %.3f ms = %.2f x the two scans (%.3f ms)   (target <= 1): %s\n",
                upperOne * 1e3, upperOne / upperTwo, upperTwo * 1e3, verdict(upperOne <= upperTwo));
}

}  // namespace

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--peak-memory")
            return RunPeakMemory(argc, argv, PeakMemoryLoads::Largest);
        if (option == "--peak-memory=packed")
            return RunPeakMemory(argc, argv, PeakMemoryLoads::Packed);
        if (option == "--peak-memory=small")
            return RunPeakMemory(argc, argv, PeakMemoryLoads::Small);
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);

    Fixtures fixtures;
    world = &fixtures;
    for (uint32_t v = 0; v < 2; ++v) {
        fixtures.spread[v] = writeFixture(v == 0 ? "spread0.sav" : "spread1.sav", {false, v});
        fixtures.crowded[v] = writeFixture(v == 0 ? "crowded0.sav" : "crowded1.sav", {true, v});
    }
    LargeSaveOptions dense;
    dense.dense = true;
    fixtures.dense = writeFixture("dense.sav", dense);
    const QString packed = fixtures.dir.path() + QStringLiteral("/packed.sav");
    WriteFileBytes(packed, LargeSave::PackedPlayers().data());
    fixtures.packedPlayers = packed.toStdString();
    using Near = LargeSave::NearMiss;
    const auto nearMisses = [](Near kind) { return [kind] { return LargeSave::NearMisses(kind); }; };
    const struct {
        const char* name;
        const char* description;
        std::function<SaveBuilder()> build;
    } worst[] = {
        {"tag_pairs", "every second byte pair \"LE\" or \"CI\"", LargeSave::TagPairs},
        {"uppercase", "uppercase text", LargeSave::UppercaseText},
        {"lea_x", "\"LEA\" and a wrong byte, repeated", nearMisses(Near::LeaX)},
        {"lead_wrong_tail", "the player tag with a wrong last byte", nearMisses(Near::LeadWrongTail)},
        {"city_wrong_fifth", "\"CITY\" with a wrong fifth byte", nearMisses(Near::CityWrongFifth)},
        {"lea_x_or_cit_x", "\"LEAx\" and \"CITx\" mixed at random", nearMisses(Near::LeaXOrCitX)},
    };
    for (const auto& content : worst) {
        WorstContent& loaded = fixtures.worst.emplace_back(WorstContent{content.name, content.description});
        PlantBytes(loaded.document->Image, 0, content.build().data());
        loaded.document->Image.SaveSize = SaveBufCapacity;
        SetCivName(loaded.document->Tables);
    }
    if (!fixturesAsPlanned()) {
        std::fprintf(stderr, "the fixture savegame is not as planned\n");
        return 2;
    }
    fixtures.fastest = &fixtures.places.fastest(fixtures.spread[0]);
    fixtures.window = std::make_unique<QtMainWindow>(*fixtures.shown);
    fixtures.window->show();
    QApplication::processEvents();

    registerBenchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    world = nullptr;
    return 0;
}
