// SPDX-License-Identifier: MIT
#pragma once

// One user event of a control of the layout, as a window raises it: which control (its index in
// MainLayout), and for a key release the key and the modifiers, as the toolkit gives them.
struct UserEvent {
    int control = -1;
    int key = 0;
    unsigned shift = 0;
};

// Where a window sends its controls' user events, and whose idle work it runs while the user looks
// at it: TfrmMain, which runs the handler the layout gives each (a test can stand in for it).
class UserEventSink {
public:
    virtual void Raise(const UserEvent& event) = 0;
    // One piece of the idle work; true while pieces are left (TfrmMain::PrepareSaveAndNextLoad).
    virtual bool PrepareSaveAndNextLoad() = 0;
    // True when an event has left idle work that begins anew once the window has painted.
    [[nodiscard]] virtual bool SaveAndNextLoadUnprepared() const = 0;

protected:
    ~UserEventSink() = default;
};
