// SPDX-License-Identifier: MIT
#include "PeakMemory.h"

#include "LargeSave.h"
#include "Main.h"
#include "QtMainWindow.h"
#include "SaveDocument.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr long AllowanceKiB = 30 * 1024;  // what a load may add besides the image itself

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

// Builds the fixtures in a child process, so that the builder's bytes never count in our peak.
bool writeFixturesInChild(const QString& first, const QString& second, const QString& packed)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        WriteFileBytes(first, LargeSave::Build().data());
        WriteFileBytes(second, LargeSave::Build({false, 1}).data());
        WriteFileBytes(packed, LargeSave::PackedPlayers().data());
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

} // namespace

int RunPeakMemory(int argc, char* argv[], bool packedPlayers)
{
    QTemporaryDir dir;
    const QString first = dir.path() + QStringLiteral("/largest.sav");
    const QString second = dir.path() + QStringLiteral("/largest2.sav");
    const QString packed = dir.path() + QStringLiteral("/packed.sav");
    if (!dir.isValid() || !writeFixturesInChild(first, second, packed)) {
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

    // Two loads fill both image buffers: the second reads into the spare one.
    const QString loads[2] = {packedPlayers ? packed : first, second};
    long loaded = idle;
    for (int i = 0; i < (packedPlayers ? 1 : 2); ++i) {
        ReadImage(theDocument().Image, loads[i].toStdString());
        window.handlers().ShowLoadedDocument(loads[i].toStdString());
        showEveryPage(window);
        loaded = statusKiB("VmHWM");
        std::printf("after load %d (%s): peak resident %7ld KiB, resident now %7ld KiB\n", i + 1,
                    packedPlayers ? "packed with player records" : "largest savegame", loaded, statusKiB("VmRSS"));
    }

    // The second load's spare buffer counts against the allowance like anything else.
    const long imageKiB = SaveBufCapacity / 1024;
    const long growth = loaded - idle;
    const bool within = growth <= imageKiB + AllowanceKiB;
    std::printf("peak growth %ld KiB = image %ld KiB %+ld KiB   (target <= image + %ld KiB): %s\n", growth, imageKiB,
                growth - imageKiB, AllowanceKiB, within ? "met" : "MISSED");
    return within ? 0 : 1;
}
