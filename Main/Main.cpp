// SPDX-License-Identifier: MIT
#include "Main.h"

#include "WaitCursorControl.h"

TfrmMain::TfrmMain(SaveDocument& document, const MainControls& controls, const MainEnvironment& environment)
    : doc_(document)
    , c_(controls)
    , env_(environment)
    , waitShown_(controls.waitCursor)
{
}

void TfrmMain::CursorDuringWait::WaitBegins()
{
    if (cursor_)
        cursor_->ShowWaiting();
}

void TfrmMain::CursorDuringWait::WaitEnds()
{
    if (cursor_)
        cursor_->ShowNormal();
}
