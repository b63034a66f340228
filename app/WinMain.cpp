// SPDX-License-Identifier: MIT
// Starts the editor on Windows: the one main window, its handlers and its message loop. No command
// line is read.
#include "Main.h"
#include "SaveDocument.h"
#include "WideText.h"
#include "Win32Environment.h"
#include "Win32MainWindow.h"

#include <windows.h>

namespace {

Win32MainWindow::Events handlersOf(TfrmMain& f)
{
    Win32MainWindow::Events e;
    e.btnLoadClick = [&f] { f.btnLoadClick(); };
    e.btnSaveClick = [&f] { f.btnSaveClick(); };
    e.btnResetDateClick = [&f] { f.btnResetDateClick(); };
    e.seTurnKeyUp = [&f](int key, unsigned shift) { f.seTurnKeyUp(key, shift); };
    e.lbCitiesClick = [&f] { f.lbCitiesClick(); };
    e.cbPlayer2Change = [&f] { f.cbPlayer2Change(); };
    e.btnSetCityInfoClick = [&f] { f.btnSetCityInfoClick(); };
    e.btnSumTotalClick = [&f] { f.btnSumTotalClick(); };
    e.cbPlayerChange = [&f] { f.cbPlayerChange(); };
    e.btnUpdateAdvClick = [&f] { f.btnUpdateAdvClick(); };
    e.btnClearAllClick = [&f] { f.btnClearAllClick(); };
    e.btnSelectAllClick = [&f] { f.btnSelectAllClick(); };
    return e;
}

} // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int showCommand)
{
    try {
        Win32MainWindow window;
        TfrmMain frmMain(theDocument(), window.Controls(), Win32Environment());
        window.SetEvents(handlersOf(frmMain));
        window.Show(showCommand);
        return window.RunMessageLoop();
    } catch (const std::exception& e) {
        MessageBoxW(nullptr, WideText::Widen(e.what()).c_str(), Win32MessageBox::ApplicationTitle().c_str(),
                    MB_OK | MB_ICONERROR);
        return 1;
    }
}
