// SPDX-License-Identifier: MIT
#include "Main.h"

#include "MainLayout.h"
#include "SaveDocument.h"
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

void TfrmMain::Raise(const UserEvent& event)
{
    const LayoutControl& control = MainLayout().at(static_cast<size_t>(event.control));
    if (control.onKeyUp)
        (this->*control.onKeyUp)(event.key, event.shift);
    else if (control.onEvent)
        (this->*control.onEvent)();
}

bool TfrmMain::SaveAndNextLoadUnprepared() const
{
    return !doc_.LoadedFile.empty() && doc_.Image.LoadedHashPending();
}

bool TfrmMain::PrepareSaveAndNextLoad()
{
    SaveImage& image = doc_.Image;
    // At start no file tells how far the first load reaches.
    if (doc_.LoadedFile.empty())
        return image.PrepareSpareStep(SaveBufCapacity);
    image.LoadedHash();
    return image.PrepareSpareStep(image.LikelyNextLoad());
}
