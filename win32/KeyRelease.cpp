// SPDX-License-Identifier: MIT
#include "KeyRelease.h"

bool KeyReleaseCounts(int /*virtualKey*/)
{
    // Every release counts, whatever the key and the modifiers.
    return true;
}
