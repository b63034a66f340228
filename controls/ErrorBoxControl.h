// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

// The error box: an exception's message with the error icon and one OK button, titled with the
// program file's name. A toolkit shows ErrorBoxText(message) in its box.
class ErrorBoxControl {
public:
    virtual ~ErrorBoxControl() = default;

    // Shows the text as it is; returns when the box is closed.
    virtual void ShowErrorText(const std::string& text) = 0;

    // The message with a full stop added when it does not end in one, shown in the box.
    void ShowError(const std::string& message);
};

// The message as the error box shows it: a full stop added when it does not end in one.
[[nodiscard]] std::string ErrorBoxText(const std::string& message);

// Runs an event handler so that an exception leaving it ends only that handler: its message goes
// to the error box and the program goes on. Nothing crosses into the toolkit's event dispatch.
// Memory run out shows "Out of memory: the command was stopped" from a reserve kept for it.
void RunHandler(ErrorBoxControl& errors, const std::function<void()>& handler);
