// SPDX-License-Identifier: MIT
#include "WindowKeyPresses.h"

void WindowKeyPresses::Saw(const MSG& message)
{
    // System presses (with Alt held, or F10) count too; the low byte keeps the index within the
    // 256 bits.
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)
        down_.set(message.wParam & 0xFF);
}

void WindowKeyPresses::Delivered(const MSG& message)
{
    // Cleared only now, so the release's own handler still finds its key pressed.
    if (message.message == WM_KEYUP || message.message == WM_SYSKEYUP)
        down_.reset(message.wParam & 0xFF);
}
