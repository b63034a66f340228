// SPDX-License-Identifier: MIT
#include "KeyRelease.h"

#include "KeyReleaseFilter.h"

bool KeyReleaseCounts(int virtualKey, bool pressedInWindow)
{
    // The window's own loop sees every key that goes down in it; a key it did not see went down in
    // another window, a box's loop for instance. The shared rule decides from there.
    KeyReleaseFilter filter;
    if (!pressedInWindow)
        filter.KeyPressedInAnotherWindow(virtualKey);
    return filter.KeyReleasedInEdit(virtualKey);
}
