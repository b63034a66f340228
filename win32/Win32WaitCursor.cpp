// SPDX-License-Identifier: MIT
#include "Win32WaitCursor.h"

void Win32WaitCursor::ShowWaiting()
{
    if (shown_)
        return;
    shown_ = true;
    // No message is taken while the command waits, so nothing sets the pointer back meanwhile.
    before_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void Win32WaitCursor::ShowNormal()
{
    if (!shown_)
        return;
    shown_ = false;
    SetCursor(before_ ? before_ : LoadCursorW(nullptr, IDC_ARROW));
}
