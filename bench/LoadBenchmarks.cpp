// SPDX-License-Identifier: MIT
// The load of the largest savegame, timed against what the machine can do with the same bytes:
// a plain read() of the file and memchr over the image. One binary, one run, so the ratios hold
// on a busy machine. "--peak-memory" measures the peak resident size instead.
#include "ImagePlanting.h"
#include "LargeSave.h"
#include "PeakMemory.h"
#include "RatioReporter.h"

#include "FileHash.h"
#include "Main.h"
#include "QtMainWindow.h"
#include "RecordScan.h"
#include "SaveDocument.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

struct Fixtures {
    QTemporaryDir dir;
    // Two savegames that differ in every shown value, so that each refresh changes every control.
    std::string spread[2];   // the 513 cities spread over the 32 players
    std::string crowded[2];  // all 513 cities owned by the first player
    std::vector<uint8_t> plainBuffer = std::vector<uint8_t>(SaveBufCapacity);
    std::vector<uint8_t> sparePlainBuffer = std::vector<uint8_t>(SaveBufCapacity);
    std::unique_ptr<SaveDocument> scanned = std::make_unique<SaveDocument>();
    std::unique_ptr<SaveDocument> shown = std::make_unique<SaveDocument>();
    std::string packedPlayers;
    // The worst contents, loaded once each: every second byte pair a tag's, and uppercase text.
    std::unique_ptr<SaveDocument> tagPairs = std::make_unique<SaveDocument>();
    std::unique_ptr<SaveDocument> uppercase = std::make_unique<SaveDocument>();
    std::unique_ptr<QtMainWindow> window;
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
    SaveDocument& d = *world->scanned;
    ReadImage(d.Image, world->spread[0]);
    SetCivName(d.Tables);
    getCityAdd(d.Image, d.Tables);
    const bool absent = std::memchr(d.Image.SaveBuf.data(), LargeSave::AbsentByte, size_t(d.Image.SaveSize)) == nullptr;
    bool worstAsPlanned = true;  // no tag, and memchr reads them whole
    for (SaveDocument* worst : {world->tagPairs.get(), world->uppercase.get()}) {
        getCityAdd(worst->Image, worst->Tables);
        worstAsPlanned = worstAsPlanned && worst->Tables.CityCount == 0 && countPlayers(*worst) == 0
                         && !std::memchr(worst->Image.SaveBuf.data(), LargeSave::AbsentByte, SaveBufCapacity);
    }
    return d.Image.SaveSize == SaveBufCapacity && absent && d.Tables.CityCount == LargeSave::Cities
           && countPlayers(d) == LargeSave::Players && worstAsPlanned;
}

bool readWhole(const std::string& fileName, std::vector<uint8_t>& buffer)
{
    const int fd = open(fileName.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    size_t got = 0;
    ssize_t n = 0;
    while (got < buffer.size() && (n = read(fd, buffer.data() + got, buffer.size() - got)) > 0)
        got += size_t(n);
    close(fd);
    return true;
}

void plainRead(benchmark::State& state)
{
    for (auto _ : state) {
        if (!readWhole(world->spread[0], world->plainBuffer)) {
            state.SkipWithError("cannot open the fixture");
            return;
        }
        benchmark::DoNotOptimize(world->plainBuffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SaveBufCapacity);
}

// read() into two buffers in turn, as ReadImage does so that a failed read leaves the open
// document whole: the 20 MiB no longer stay in the caches, which is what ReadImage pays over read().
// With memchr over the bytes just read, it is the bare program's load in one go: unlike
// memchr_absent, which finds the image warm from the run before, that memchr meets the bytes where
// the system's copy left them, as every scan after a read does.
void plainReadTwoBuffers(benchmark::State& state, bool thenMemchr)
{
    std::vector<uint8_t>* buffers[2] = {&world->plainBuffer, &world->sparePlainBuffer};
    int which = 0;
    for (auto _ : state) {
        which ^= 1;
        std::vector<uint8_t>& buffer = *buffers[which];
        if (!readWhole(world->spread[0], buffer)) {
            state.SkipWithError("cannot open the fixture");
            return;
        }
        if (thenMemchr)
            benchmark::DoNotOptimize(std::memchr(buffer.data(), LargeSave::AbsentByte, buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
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

// The load as the window runs it: both scans in one pass.
void documentLoadOnePass(benchmark::State& state)
{
    SaveDocument& d = *world->scanned;
    int players = 0;
    for (auto _ : state) {
        ReadImage(d.Image, world->spread[0]);
        d.Tables.AdvBase = ComputeAdvBase(d.Image);
        SetCivName(d.Tables);
        ScanRecords(d.Image, d.Tables, [&players](int, const std::string&) { ++players; });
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
    benchmark::RegisterBenchmark("baseline/plain_read", plainRead)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("baseline/plain_read_two_buffers", plainReadTwoBuffers, false)->Unit(kMicrosecond);
    SaveDocument* typical = world->scanned.get();
    benchmark::RegisterBenchmark("baseline/memchr_absent", passOver, typical, Pass::Memchr)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("baseline/read_then_memchr", plainReadTwoBuffers, true)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/load", documentLoad)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/load_one_pass", documentLoadOnePass)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/read_image", readImage)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/recheck_bytes", recheckBytes)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/hash_image", hashImage)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/player_scan", passOver, typical, Pass::Players)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/city_scan", passOver, typical, Pass::Cities)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/record_scan", passOver, typical, Pass::OnePass)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("window/load_refresh_spread", windowLoadRefresh, world->spread, false)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("window/load_refresh_crowded", windowLoadRefresh, world->crowded, false)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("window/get_city_info", oneCityShown)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("baseline/plain_read_fresh", plainReadFresh)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("document/first_load_fresh", firstLoadFresh)->Unit(kMicrosecond);
    benchmark::RegisterBenchmark("window/load_refresh_painted", windowLoadRefresh, world->spread, true)->Unit(kMillisecond);
    benchmark::RegisterBenchmark("window/load_packed_players", windowLoadPackedPlayers)->Unit(kMillisecond);
    for (auto [name, document] : {std::pair{"tag_pairs", world->tagPairs.get()}, std::pair{"uppercase", world->uppercase.get()}}) {
        const std::string prefix = std::string("worst/") + name;
        for (auto [pass, what] : {std::pair{Pass::Memchr, "/memchr_absent"}, std::pair{Pass::Players, "/player_scan"},
                                  std::pair{Pass::Cities, "/city_scan"}, std::pair{Pass::OnePass, "/one_pass"}})
            benchmark::RegisterBenchmark((prefix + what).c_str(), passOver, document, pass)->Unit(kMicrosecond);
    }
}

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

void printSummary(const RatioReporter& r)
{
    const char* needed[] = {"baseline/plain_read", "baseline/plain_read_two_buffers", "baseline/memchr_absent",
                            "baseline/read_then_memchr",
                            "document/load", "document/load_one_pass", "document/read_image", "document/recheck_bytes", "document/hash_image",
                            "document/player_scan",
                            "document/city_scan", "document/record_scan", "window/load_refresh_spread",
                            "window/load_refresh_crowded", "window/get_city_info", "baseline/plain_read_fresh",
                            "document/first_load_fresh", "window/load_refresh_painted", "window/load_packed_players",
                            "worst/tag_pairs/memchr_absent", "worst/tag_pairs/player_scan", "worst/tag_pairs/city_scan",
                            "worst/tag_pairs/one_pass", "worst/uppercase/memchr_absent", "worst/uppercase/player_scan",
                            "worst/uppercase/city_scan", "worst/uppercase/one_pass"};
    for (const char* name : needed)
        if (!r.has(name)) {
            std::printf("\n(summary needs every benchmark; run without --benchmark_filter)\n");
            return;
        }
    const double read = r.figure("baseline/plain_read").seconds;
    const double scanAll = r.figure("baseline/memchr_absent").seconds;
    const double memchrRate = r.figure("baseline/memchr_absent").bytesPerSecond;
    const double twoScanLoad = r.figure("document/load").seconds;
    const double load = r.figure("document/load_one_pass").seconds;
    const double recordRate = r.figure("document/record_scan").bytesPerSecond;
    const double readImage = r.figure("document/read_image").seconds;
    const double readTwoBuffers = r.figure("baseline/plain_read_two_buffers").seconds;
    const double playerRate = r.figure("document/player_scan").bytesPerSecond;
    const double cityRate = r.figure("document/city_scan").bytesPerSecond;
    const double spread = r.figure("window/load_refresh_spread").seconds;
    const double crowded = r.figure("window/load_refresh_crowded").seconds;
    const double city = r.figure("window/get_city_info").seconds;
    const double gib = 1024.0 * 1024.0 * 1024.0;

    std::printf("\nSummary (fastest of the repetitions; %d-byte savegame, %d players, %d cities)\n",
                SaveBufCapacity, LargeSave::Players, LargeSave::Cities);
    std::printf("  plain read()            %8.3f ms  %6.2f GiB/s\n", read * 1e3, SaveBufCapacity / read / gib);
    std::printf("  memchr, absent byte     %8.3f ms  %6.2f GiB/s\n", scanAll * 1e3, memchrRate / gib);
    std::printf("  player scan             %6.2f GiB/s = %.2f x memchr   (target >= %.2f): %s\n", playerRate / gib,
                playerRate / memchrRate, ScanShareOfMemchr, verdict(playerRate >= ScanShareOfMemchr * memchrRate));
    std::printf("  city scan               %6.2f GiB/s = %.2f x memchr   (target >= %.2f): %s\n", cityRate / gib,
                cityRate / memchrRate, ScanShareOfMemchr, verdict(cityRate >= ScanShareOfMemchr * memchrRate));
    std::printf("  both in one pass        %6.2f GiB/s = %.2f x memchr\n", recordRate / gib, recordRate / memchrRate);
    std::printf("  document load           %8.3f ms = %.2f x (read + memchr)   (target <= %.2f): %s\n", load * 1e3,
                load / (read + scanAll), LoadOverBaselines, verdict(load <= LoadOverBaselines * (read + scanAll)));
    std::printf("    of which ReadImage     %8.3f ms = %.2f x plain read, %.2f x read() into two buffers in turn\n",
                readImage * 1e3, readImage / read, readImage / readTwoBuffers);
    // Where the load goes over the baselines: the read into the colder of two buffers, the one pass
    // of both scans, and the rest (open, lock, checks, the fixed fields and the names). The hash
    // that the save's check needs comes later, once the load is shown.
    const double hash = r.figure("document/hash_image").seconds;
    const double onePass = r.figure("document/record_scan").seconds;
    std::printf("    split                  read() into two buffers %.3f + one pass %.3f + the rest %.3f ms\n",
                readTwoBuffers * 1e3, onePass * 1e3, (load - readTwoBuffers - onePass) * 1e3);
    const double readThenScan = r.figure("baseline/read_then_memchr").seconds;
    std::printf("    against read() into two buffers then memchr over the bytes just read %.3f ms: %.2f x;"
                " that memchr alone %.3f ms, %.2f x the warm one\n",
                readThenScan * 1e3, load / readThenScan, (readThenScan - readTwoBuffers) * 1e3,
                (readThenScan - readTwoBuffers) / scanAll);
    std::printf("    then, after it is shown, the hash a save compares with %.3f ms (with it %.2f x)\n", hash * 1e3,
                (load + hash) / (read + scanAll));
    const double recheck = r.figure("document/recheck_bytes").seconds;
    std::printf("  save's re-read and hash %8.3f ms = %.2f x plain read   (target <= %.2f): %s\n", recheck * 1e3,
                recheck / read, RecheckOverPlainRead, verdict(recheck <= RecheckOverPlainRead * read));
    std::printf("    with two scans         %8.3f ms = %.2f x (read + memchr)\n", twoScanLoad * 1e3,
                twoScanLoad / (read + scanAll));
    std::printf("  window load refresh     %8.3f ms spread, %.3f ms all cities of one player   (target < %.0f ms): %s\n",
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
                LargeSave::PackedPlayerRecords, packed * 1e3, PackedLoadSeconds * 1e3, verdict(packed <= PackedLoadSeconds));

    const auto rate = [&r](const std::string& name) { return r.figure(name).bytesPerSecond; };
    const double pairsMemchr = rate("worst/tag_pairs/memchr_absent");
    std::printf("  every second pair \"LE\" or \"CI\": player scan %.2f x, city scan %.2f x, one pass %.2f x memchr"
                "   (target >= %.2f): %s\n",
                rate("worst/tag_pairs/player_scan") / pairsMemchr, rate("worst/tag_pairs/city_scan") / pairsMemchr,
                rate("worst/tag_pairs/one_pass") / pairsMemchr, WorstScanShareOfMemchr,
                verdict(std::min({rate("worst/tag_pairs/player_scan"), rate("worst/tag_pairs/city_scan"),
                                  rate("worst/tag_pairs/one_pass")}) >= WorstScanShareOfMemchr * pairsMemchr));
    const double upperTwo = r.figure("worst/uppercase/player_scan").seconds + r.figure("worst/uppercase/city_scan").seconds;
    const double upperOne = r.figure("worst/uppercase/one_pass").seconds;
    std::printf("  uppercase text: one pass %.3f ms = %.2f x the two scans (%.3f ms), %.2f x memchr   "
                "(target <= 1): %s\n",
                upperOne * 1e3, upperOne / upperTwo, upperTwo * 1e3,
                rate("worst/uppercase/one_pass") / rate("worst/uppercase/memchr_absent"), verdict(upperOne <= upperTwo));
    std::printf("  typical content: one pass %.3f ms = %.2f x the two scans\n", r.figure("document/record_scan").seconds * 1e3,
                r.figure("document/record_scan").seconds
                    / (r.figure("document/player_scan").seconds + r.figure("document/city_scan").seconds));
}

} // namespace

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--peak-memory") == 0 || std::strcmp(argv[i], "--peak-memory=packed") == 0)
            return RunPeakMemory(argc, argv, std::strcmp(argv[i], "--peak-memory=packed") == 0);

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
    const QString packed = fixtures.dir.path() + QStringLiteral("/packed.sav");
    WriteFileBytes(packed, LargeSave::PackedPlayers().data());
    fixtures.packedPlayers = packed.toStdString();
    for (auto [document, save] : {std::pair{fixtures.tagPairs.get(), LargeSave::TagPairs()},
                                  std::pair{fixtures.uppercase.get(), LargeSave::UppercaseText()}}) {
        PlantBytes(document->Image, 0, save.data());
        document->Image.SaveSize = SaveBufCapacity;
        SetCivName(document->Tables);
    }
    if (!fixturesAsPlanned()) {
        std::fprintf(stderr, "the fixture savegame is not as planned\n");
        return 2;
    }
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
