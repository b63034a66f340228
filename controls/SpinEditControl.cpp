// SPDX-License-Identifier: MIT
#include "SpinEditControl.h"

#include "SpinEditRules.h"

void SpinEditControl::SetRange(int32_t minValue, int32_t maxValue)
{
    // Only stored: the text shown is not checked against the new range until the next SetValue,
    // StepBy or Leave.
    minValue_ = minValue;
    maxValue_ = maxValue;
}

int32_t SpinEditControl::Value() const
{
    return SpinEditRules::ReadValue(Text(), minValue_);
}

void SpinEditControl::SetValue(int32_t value)
{
    SetText(SpinEditRules::TextForValue(value, minValue_, maxValue_));
}

void SpinEditControl::StepBy(int32_t delta)
{
    // Steps from the text as it reads now, so digits typed but not yet left count.
    SetText(SpinEditRules::SteppedText(Text(), delta, minValue_, maxValue_));
}

void SpinEditControl::Leave()
{
    SetText(SpinEditRules::TextAfterLeaving(Text(), minValue_, maxValue_));
}
