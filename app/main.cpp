// Starts the editor: the application, the one main window, the event loop.
#include "Main.h"
#include "SaveDocument.h"

#include <QApplication>
#include <QScreen>

#include <csignal>

int main(int argc, char* argv[])
{
    // A file-size limit must fail the write, so the error box can say so, not kill the editor.
    std::signal(SIGXFSZ, SIG_IGN);

    QApplication app(argc, argv);
    frmMain = new TfrmMain(theDocument());

    // Centred when first shown; afterwards wherever the user moves it.
    if (const QScreen* screen = frmMain->screen()) {
        const QRect area = screen->availableGeometry();
        frmMain->move(area.center() - QPoint(frmMain->width() / 2, frmMain->height() / 2));
    }
    frmMain->show();
    const int result = app.exec();
    delete frmMain;
    frmMain = nullptr;
    return result;
}
