// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Static text that resizes itself to what it shows, taken as plain text (no mnemonic, no markup).
class LabelControl {
public:
    virtual ~LabelControl() = default;

    [[nodiscard]] virtual std::string Caption() const = 0;
    // Shows the text (UTF-8) and resizes the label to it.
    virtual void SetCaption(const std::string& text) = 0;
};
