// SPDX-License-Identifier: MIT
#pragma once

// Whether the release of a key while the turn edit has the focus runs its key-release handler. The
// one place that decides it for the Win32 window.
[[nodiscard]] bool KeyReleaseCounts(int virtualKey);
