// SPDX-License-Identifier: MIT
#pragma once

#include "CheckBoxControl.h"
#include "ComboBoxControl.h"
#include "EditControl.h"
#include "LabelControl.h"
#include "ListBoxControl.h"
#include "SpinEditControl.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

// A control a window made for one row of the layout, as the operations the handlers may use on it;
// nothing for one they never read or change (a button, a frame, a page).
class MadeControl {
public:
    MadeControl() = default;
    MadeControl(LabelControl* control) : control_(control) {}
    MadeControl(SpinEditControl* control) : control_(control) {}
    MadeControl(EditControl* control) : control_(control) {}
    MadeControl(ListBoxControl* control) : control_(control) {}
    MadeControl(ComboBoxControl* control) : control_(control) {}
    MadeControl(CheckBoxControl* control) : control_(control) {}

    // The control as the operations of this kind. A window that made another kind, or none, for a
    // row whose control the handlers use is a fault of the program: std::logic_error naming it.
    template <typename Control>
    [[nodiscard]] Control* As(std::string_view name) const
    {
        Control* const* control = std::get_if<Control*>(&control_);
        if (!control || !*control)
            throw std::logic_error("The window made no control of the kind the handlers use for " + std::string(name));
        return *control;
    }

private:
    std::variant<std::monostate, LabelControl*, SpinEditControl*, EditControl*, ListBoxControl*, ComboBoxControl*,
                 CheckBoxControl*>
        control_;
};
