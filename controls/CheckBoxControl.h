// SPDX-License-Identifier: MIT
#pragma once

// A two-state check box, as the handlers use it. Its events are not handled.
class CheckBoxControl {
public:
    virtual ~CheckBoxControl() = default;

    [[nodiscard]] virtual bool Checked() const = 0;
    // Ticks or unticks the box; it changes only when its state differs.
    virtual void SetChecked(bool checked) = 0;
};
