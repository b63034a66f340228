// SPDX-License-Identifier: MIT
#pragma once

// Whether the release of a key while the turn edit has the focus runs its key-release handler: only
// a key that was pressed in the edit. The key that closed a message box over the window (Enter,
// Esc) goes up in the edit after the box has gone, and is no key the user typed there. The one
// place that decides it for the Win32 window.
[[nodiscard]] bool KeyReleaseCounts(int virtualKey, bool pressedInEdit);
