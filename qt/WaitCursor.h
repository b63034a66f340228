// SPDX-License-Identifier: MIT
#pragma once

#include "WaitCursorControl.h"

// The busy pointer over every window of the program, as Qt's application override cursor.
class WaitCursor : public WaitCursorControl {
public:
    ~WaitCursor() override;
    void ShowWaiting() override;
    void ShowNormal() override;

private:
    bool shown_ = false;
};
