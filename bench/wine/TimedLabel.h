// SPDX-License-Identifier: MIT
#pragma once

#include "LabelControl.h"

#include <windows.h>

#include <string>

// A label of the window, noting when its caption was last set: the file size's label is set as
// soon as the file has been read.
class TimedLabel final : public LabelControl {
public:
    explicit TimedLabel(LabelControl& label) : label_(label) {}

    [[nodiscard]] std::string Caption() const override { return label_.Caption(); }
    void SetCaption(const std::string& text) override
    {
        QueryPerformanceCounter(&setAt_);
        label_.SetCaption(text);
    }
    [[nodiscard]] LONGLONG SetAt() const { return setAt_.QuadPart; }

private:
    LabelControl& label_;
    LARGE_INTEGER setAt_{};
};
