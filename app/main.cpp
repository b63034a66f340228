// SPDX-License-Identifier: MIT
// Starts the editor: the application, the one main window, the event loop.
#include "FileSystem.h"
#include "MainWindow.h"
#include "SaveDocument.h"
#include "ScreenCentring.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

int main(int /*argc*/, char* argv[])
{
    // A file-size limit must fail the write, so the error box can say so, not kill the editor.
    IgnoreFileSizeSignal();

    // The layout is drawn in pixels at 96 dpi. Qt scales those pixels by the screen's factor; fonts
    // must count points at 96 dpi too, or on a system reporting another logical dpi the text would
    // grow or shrink inside controls that do not. Fractional factors (1.25, 1.5) are kept as they
    // are, so that the whole window scales as one instead of jumping to the next whole factor.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // The editor reads no command line, and the toolkit's own options (-style, -reverse, ...) must
    // have no effect either: the application sees the program's name alone.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    // Ties the window to its menu entry (Wayland's app id) and gives it the entry's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvane.editor"));
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/icon-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    frmMain = new MainWindow(theDocument());

    // Centred when first shown; afterwards wherever the user moves it.
    new ScreenCentring(frmMain);
    frmMain->show();
    const int result = app.exec();
    delete frmMain;
    frmMain = nullptr;
    return result;
}
