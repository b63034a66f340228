// SPDX-License-Identifier: MIT
#pragma once

#include "CheckBoxControl.h"

class QCheckBox;

// A toolkit check box as the handlers use it.
class CheckBoxAdapter : public CheckBoxControl {
public:
    explicit CheckBoxAdapter(QCheckBox* box);

    [[nodiscard]] bool Checked() const override;
    void SetChecked(bool checked) override;

private:
    QCheckBox* box_;
};
