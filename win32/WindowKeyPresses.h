// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <bitset>

// The keys that went down in the window and are not up yet, as its message loop saw them. A modal
// box runs a loop of its own, so a key pressed in the box is not among them.
class WindowKeyPresses {
public:
    // Before the message is delivered.
    void Saw(const MSG& message);
    // After it was delivered: a release ends its key's press.
    void Delivered(const MSG& message);
    [[nodiscard]] bool Pressed(WPARAM virtualKey) const { return down_.test(virtualKey & 0xFF); }

private:
    std::bitset<256> down_;
};
