// SPDX-License-Identifier: MIT
#pragma once

#include "CheckBoxControl.h"

class QCheckBox;

// A toolkit check box as the handlers use it.
class QtCheckBox : public CheckBoxControl {
public:
    explicit QtCheckBox(QCheckBox* box);

    [[nodiscard]] bool Checked() const override;
    void SetChecked(bool checked) override;

private:
    QCheckBox* box_;
};
