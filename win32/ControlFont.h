// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

// The font the window's layout was drawn for ("MS Sans Serif" 8 points, or the system's nearest) at
// this dpi; the stock GUI font where none can be made. The caller deletes it.
[[nodiscard]] HFONT CreateControlFont(int dpi);
