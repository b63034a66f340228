// SPDX-License-Identifier: MIT
#pragma once

#include "MainControls.h"

// Where the Windows window keeps its file and starts the open dialog: the remembered-folder file in
// the user's roaming application data (%APPDATA%\quorvane-editor\savedir.ini; the root of drive C
// takes no file from a normal user), the user's profile folder as the home folder.
[[nodiscard]] MainEnvironment Win32Environment();
