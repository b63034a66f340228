// SPDX-License-Identifier: MIT
// Starts the editor on Windows: the one main window, which owns its handlers, and its message loop.
// No command line is read.
#include "SaveDocument.h"
#include "WideText.h"
#include "Win32Environment.h"
#include "Win32MainWindow.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int showCommand)
{
    try {
        Win32MainWindow window(theDocument(), Win32Environment());
        window.Show(showCommand);
        return window.RunMessageLoop();
    } catch (const std::exception& e) {
        MessageBoxW(nullptr, WideText::Widen(e.what()).c_str(), Win32MessageBox::ApplicationTitle().c_str(),
                    MB_OK | MB_ICONERROR);
        return 1;
    }
}
