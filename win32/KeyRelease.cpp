// SPDX-License-Identifier: MIT
#include "KeyRelease.h"

bool KeyReleaseCounts(int /*virtualKey*/, bool pressedInEdit)
{
    // Whatever the key and the modifiers.
    return pressedInEdit;
}
