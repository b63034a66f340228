// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// A one-line text edit, as the handlers use it.
class EditControl {
public:
    virtual ~EditControl() = default;

    [[nodiscard]] virtual std::string Text() const = 0;
    // Replaces the text (UTF-8); an equal text changes nothing, the caret and selection included.
    // A changed text shows from its start.
    virtual void SetText(const std::string& text) = 0;
};
