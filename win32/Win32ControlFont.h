// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

// The font the window's layout was drawn for ("MS Sans Serif" 8 points, or the system's nearest) at
// this dpi, its letters narrowed where they would not let every label end before the control it
// names; the stock GUI font where none can be made. The caller deletes it.
[[nodiscard]] HFONT CreateWin32ControlFont(int dpi);
