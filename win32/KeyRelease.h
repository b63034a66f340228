// SPDX-License-Identifier: MIT
#pragma once

// Whether the release of a key while the turn edit has the focus runs its key-release handler:
// every release, whatever the key and the modifiers (Tab's from the control before it included),
// except that of a key pressed outside the window. The Enter or Esc that closed a message box over
// the window goes up in the edit after the box has gone, and is no key the user typed there. The one
// place that decides it for the Win32 window.
[[nodiscard]] bool KeyReleaseCounts(int virtualKey, bool pressedInWindow);
