// SPDX-License-Identifier: MIT
#pragma once

#include "WaitCursorControl.h"

// The busy pointer over every window of the program, as Qt's application override cursor.
class QtWaitCursor : public WaitCursorControl {
public:
    ~QtWaitCursor() override;
    void ShowWaiting() override;
    void ShowNormal() override;

private:
    bool shown_ = false;
};
