// SPDX-License-Identifier: MIT
#pragma once

// One user event of a control of the layout, as a window raises it: which control (its index in
// MainLayout), and for a key release the key and the modifiers, as the toolkit gives them.
struct UserEvent {
    int control = -1;
    int key = 0;
    unsigned shift = 0;
};

// Where a window sends its controls' user events: TfrmMain, which runs the handler the layout gives
// each (a test can stand in for it).
class UserEventSink {
public:
    virtual void Raise(const UserEvent& event) = 0;

protected:
    ~UserEventSink() = default;
};
