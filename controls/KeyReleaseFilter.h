// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <set>

// Which key releases in an edit run its key-release handler. Every release does, whatever the key
// and wherever in the window it was pressed: a Tab pressed on another control that moved the focus
// into the edit counts when it goes up there. The exceptions are keys that belong to another
// window, such as a message box over this one: a key that went down in it (the Enter or Esc that
// closed it), and a key that was still down in the edit when it opened (typed on, overlapping the
// key whose release opened it). Their releases, arriving in the edit once the box has gone, are
// dropped.
class KeyReleaseFilter {
public:
    // The physical key, as the toolkit names it (a scan code, or a key code where it has none).
    using Key = int64_t;

    void KeyPressedInEdit(Key key);
    void KeyPressedInAnotherWindow(Key key);
    void KeyReleasedInAnotherWindow(Key key);
    // Another window of the program took the keys while the edit had the focus.
    void AnotherWindowTookTheKeys();
    // The key went up while the edit had the focus; true when the release runs the handler.
    [[nodiscard]] bool KeyReleasedInEdit(Key key);

private:
    std::set<Key> downInEdit_;
    std::set<Key> downInAnotherWindow_;
};
