// SPDX-License-Identifier: MIT
#pragma once

// The mouse pointer over the program's windows while a command waits for another program (a load
// or a save that meets the game's lock): the system's busy pointer from ShowWaiting to ShowNormal.
class WaitCursorControl {
public:
    virtual ~WaitCursorControl() = default;

    virtual void ShowWaiting() = 0;
    virtual void ShowNormal() = 0;
};
