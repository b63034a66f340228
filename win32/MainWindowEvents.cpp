// SPDX-License-Identifier: MIT
#include "MainWindowEvents.h"
#include "Main.h"

Win32MainWindow::Events MainWindowEvents(TfrmMain& f)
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
    // While the user looks at the window: the buffer the next load reads into made resident and,
    // once a load is shown, the hash a save compares with. At start that buffer is the first load's:
    // a read into memory never touched is the slowest part of a first load (under Wine 60 ms
    // against 45 for a read into touched pages of the bare program).
    e.afterShown = [&f] { f.PrepareSaveAndNextLoad(); };
    return e;
}
