// SPDX-License-Identifier: MIT
#pragma once

#include "Win32MainWindow.h"

class TfrmMain;

// The window's events bound to the form's handlers: the editor's and the benchmark's window alike.
[[nodiscard]] Win32MainWindow::Events MainWindowEvents(TfrmMain& f);
