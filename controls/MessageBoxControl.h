// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The modal box for problems the editor finds itself: the text, no icon, one "OK" button that Enter
// and Esc press too, titled with the program file's name. Returns when the box is closed.
class MessageBoxControl {
public:
    virtual ~MessageBoxControl() = default;

    virtual void ShowMessage(const std::string& text) = 0;
};
