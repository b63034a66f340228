// SPDX-License-Identifier: MIT
#include "PeakMemory.h"

#include "LargeSave.h"
#include "Main.h"
#include "QtMainWindow.h"
#include "SaveDocument.h"
#include "SavegameFile.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr long AllowanceKiB = 30 * 1024;      // what a load of a large savegame may add besides the image
constexpr long SmallAllowanceKiB = 5 * 1024;  // what two loads of a small savegame may add in all
constexpr int64_t SmallBytes = 64 * 1024;
constexpr int SmallCities = 100;

// A field of /proc/self/status in KiB: VmHWM is the peak resident size so far, VmRSS the current one.
long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string key = std::string(field) + ':';
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

// A savegame of 64 KiB: its 32 players and 100 cities, and a run of bytes in every 4 KiB.
SaveBuilder smallSave(uint32_t variant)
{
    SaveBuilder save(SmallBytes, 0);
    for (int64_t page = 0; page < SmallBytes; page += 4096)
        for (int64_t i = 0; i < 512; ++i)
            save.byte(page + 2048 + i, static_cast<uint8_t>((i * 37 + variant) % LargeSave::AbsentByte));
    save.flags(0).turn(static_cast<int16_t>(100 + variant)).year(1500).advCount(10);
    for (int slot = 0; slot < LargeSave::Players; ++slot)
        save.player(1200 + 16 * slot, static_cast<uint8_t>(slot), static_cast<uint8_t>(slot % KnownCivNames));
    for (int k = 0; k < SmallCities; ++k) {
        CityFixture city;
        city.owner = static_cast<uint8_t>(k % LargeSave::Players);
        city.name = "Town " + std::to_string(k + 10 * static_cast<int>(variant));
        save.city(2048 + 600 * k, city);
    }
    return save;
}

// Builds the fixtures in a child process, so that the builder's bytes never count in our peak.
bool writeFixturesInChild(const QString& first, const QString& second, const QString& packed, const QString& small,
                          const QString& smallSecond)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        WriteFileBytes(first, LargeSave::Build().data());
        WriteFileBytes(second, LargeSave::Build({false, 1}).data());
        WriteFileBytes(packed, LargeSave::PackedPlayers().data());
        WriteFileBytes(small, smallSave(0).data());
        WriteFileBytes(smallSecond, smallSave(1).data());
        _exit(0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void showEveryPage(QtMainWindow& window)
{
    auto* notebook = window.Control<QTabWidget>("TabbedNotebook1");
    for (int page = 0; page < notebook->count(); ++page) {
        notebook->setCurrentIndex(page);
        QApplication::processEvents();
    }
    notebook->setCurrentIndex(0);
    QApplication::processEvents();
}

}  // namespace

int RunPeakMemory(int argc, char* argv[], PeakMemoryLoads which)
{
    QTemporaryDir dir;
    const QString first = dir.path() + QStringLiteral("/largest.sav");
    const QString second = dir.path() + QStringLiteral("/largest2.sav");
    const QString packed = dir.path() + QStringLiteral("/packed.sav");
    const QString small = dir.path() + QStringLiteral("/small.sav");
    const QString smallSecond = dir.path() + QStringLiteral("/small2.sav");
    if (!dir.isValid() || !writeFixturesInChild(first, second, packed, small, smallSecond)) {
        std::fprintf(stderr, "cannot write the fixture savegames\n");
        return 2;
    }

    QApplication app(argc, argv);
    // The program's own document: static storage, untouched until a load, as in the editor.
    QtMainWindow window(theDocument());
    window.show();
    showEveryPage(window);
    const long idle = statusKiB("VmHWM");
    std::printf("idle window:              peak resident %7ld KiB, resident now %7ld KiB\n", idle, statusKiB("VmRSS"));

    // Two loads fill both image buffers: the second reads into the spare one. After each, what the
    // window does once it has shown a load (the hash, the spare buffer made resident) is done too.
    const QString largest[2] = {first, second};
    const QString smallest[2] = {small, smallSecond};
    const QString* loads = which == PeakMemoryLoads::Small ? smallest : largest;
    if (which == PeakMemoryLoads::Packed)
        loads = &packed;
    const char* what = which == PeakMemoryLoads::Packed  ? "packed with player records"
                       : which == PeakMemoryLoads::Small ? "a 64 KiB savegame"
                                                         : "largest savegame";
    long loaded = idle;
    for (int i = 0; i < (which == PeakMemoryLoads::Packed ? 1 : 2); ++i) {
        if (LoadSavegame(theDocument(), loads[i].toStdString()) != LoadResult::Loaded) {
            std::fprintf(stderr, "the fixture savegame is protected\n");
            return 2;
        }
        window.handlers().ShowLoadedDocument(loads[i].toStdString());
        showEveryPage(window);
        while (window.handlers().PrepareSaveAndNextLoad()) {}
        loaded = statusKiB("VmHWM");
        std::printf("after load %d (%s): peak resident %7ld KiB, resident now %7ld KiB\n", i + 1, what, loaded,
                    statusKiB("VmRSS"));
    }

    const long growth = loaded - idle;
    if (which == PeakMemoryLoads::Small) {
        const bool within = growth <= SmallAllowanceKiB;
        std::printf("peak growth %ld KiB   (target <= %ld KiB): %s\n", growth, SmallAllowanceKiB,
                    within ? "met" : "MISSED");
        return within ? 0 : 1;
    }
    // The second load's spare buffer counts against the allowance like anything else.
    const long imageKiB = SaveBufCapacity / 1024;
    const bool within = growth <= imageKiB + AllowanceKiB;
    std::printf("peak growth %ld KiB = image %ld KiB %+ld KiB   (target <= image + %ld KiB): %s\n", growth, imageKiB,
                growth - imageKiB, AllowanceKiB, within ? "met" : "MISSED");
    return within ? 0 : 1;
}
