// SPDX-License-Identifier: MIT
#include "KeyRelease.h"

bool KeyReleaseCounts(int /*virtualKey*/, bool pressedInWindow)
{
    return pressedInWindow;
}
