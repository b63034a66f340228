#include "PeakMemory.h"

#include "LargeSave.h"
#include "Main.h"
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

// Builds the fixture in a child process, so that its builder's bytes never count in our peak.
bool writeFixtureInChild(const QString& path)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        WriteFileBytes(path, LargeSave::Build().data());
        _exit(0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void showEveryPage(TfrmMain& window)
{
    for (int page = 0; page < window.TabbedNotebook1->count(); ++page) {
        window.TabbedNotebook1->setCurrentIndex(page);
        QApplication::processEvents();
    }
    window.TabbedNotebook1->setCurrentIndex(0);
    QApplication::processEvents();
}

} // namespace

int RunPeakMemory(int argc, char* argv[])
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/largest.sav");
    if (!dir.isValid() || !writeFixtureInChild(path)) {
        std::fprintf(stderr, "cannot write the fixture savegame\n");
        return 2;
    }

    QApplication app(argc, argv);
    // The program's own document: static storage, untouched until a load, as in the editor.
    TfrmMain window(theDocument());
    window.show();
    showEveryPage(window);
    const long idle = statusKiB("VmHWM");
    const long idleNow = statusKiB("VmRSS");

    ReadImage(theDocument().Image, path.toStdString());
    window.ShowLoadedDocument(path);
    showEveryPage(window);
    const long loaded = statusKiB("VmHWM");
    const long loadedNow = statusKiB("VmRSS");

    const long imageKiB = SaveBufCapacity / 1024;
    const long growth = loaded - idle;
    const bool within = growth <= imageKiB + AllowanceKiB;
    std::printf("idle window:                 peak resident %7ld KiB, resident now %7ld KiB\n", idle, idleNow);
    std::printf("after a %d-byte load: peak resident %7ld KiB, resident now %7ld KiB\n", SaveBufCapacity, loaded,
                loadedNow);
    std::printf("peak growth %ld KiB = image %ld KiB %+ld KiB   (target <= image + %ld KiB): %s\n", growth, imageKiB,
                growth - imageKiB, AllowanceKiB, within ? "met" : "MISSED");
    return within ? 0 : 1;
}
