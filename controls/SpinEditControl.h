// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

// The integer spin edit as the handlers use it. A toolkit supplies the text (UTF-8) and calls
// StepBy, Leave and SpinEditRules::AcceptsCharacter from its buttons, focus and key events; the
// value's rules are here, once.
class SpinEditControl {
public:
    virtual ~SpinEditControl() = default;

    [[nodiscard]] virtual std::string Text() const = 0;
    // Replaces the text; a text equal to the current one changes nothing (no event, the caret and
    // the selection stay). A changed text shows from its start.
    virtual void SetText(const std::string& text) = 0;

    void SetRange(int32_t minValue, int32_t maxValue);
    [[nodiscard]] int32_t MinValue() const { return minValue_; }
    [[nodiscard]] int32_t MaxValue() const { return maxValue_; }

    // The text read as a signed 32-bit integer, or MinValue; never clamped.
    [[nodiscard]] int32_t Value() const;
    // Clamped into MinValue..MaxValue when the two differ; the text becomes its decimal form.
    void SetValue(int32_t value);
    // The value read plus delta, wrapping in 32 bits, set as SetValue does.
    void StepBy(int32_t delta);
    // The focus moved to another control of the window: a value outside a real range is clamped.
    void Leave();

private:
    int32_t minValue_ = 0;
    int32_t maxValue_ = 0;
};
