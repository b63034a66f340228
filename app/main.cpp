// SPDX-License-Identifier: MIT
// Starts the editor: the application, the one main window, the event loop.
#include "AfterPaint.h"
#include "ConfigurationFolder.h"
#include "FileSystem.h"
#include "FirstPaintTrace.h"
#include "LayoutScaling.h"
#include "QtMainWindow.h"
#include "SaveDocument.h"
#include "ScreenCentring.h"
#include "StageTrace.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

int main(int /*argc*/, char* argv[])
{
    StageTrace::Mark("main");
    // A file-size limit must fail the write, so the error box can say so, not kill the editor.
    IgnoreFileSizeSignal();
    // Ended during a save, the editor leaves no temporary copy of the savegame beside it.
    RemoveTemporaryOnSignals();

    UseLayoutScaling();
    ShareConfigurationFolder(UserConfigurationFolder());
    // The editor reads no command line, and the toolkit's own options (-style, -reverse, ...) must
    // have no effect either: the application sees the program's name alone.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    StageTrace::Mark("application");
    // Ties the window to its menu entry (Wayland's app id) and gives it the entry's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvane.editor"));
    frmMain = new QtMainWindow(theDocument());
    StageTrace::Mark("window");

    // Centred when first shown; afterwards wherever the user moves it.
    new ScreenCentring(frmMain);
    frmMain->show();
    StageTrace::Mark("shown");
    FirstPaintTrace::Watch(frmMain);
    // Decoding the seven icon sizes takes a tenth of start-up; the window manager takes the icon as
    // well once the window has been mapped and painted.
    AfterPaint::Run(frmMain, [] {
        QIcon icon;
        for (const int size : {16, 24, 32, 48, 64, 128, 256})
            icon.addFile(QStringLiteral(":/icons/icon-%1.png").arg(size), QSize(size, size));
        QApplication::setWindowIcon(icon);
        StageTrace::Mark("icons");
    });
    const int result = app.exec();
    delete frmMain;
    frmMain = nullptr;
    return result;
}
