// SPDX-License-Identifier: MIT
#pragma once

#include "EditControl.h"

class QLineEdit;

// A toolkit one-line edit as the handlers use it.
class QtEdit : public EditControl {
public:
    explicit QtEdit(QLineEdit* edit);

    [[nodiscard]] std::string Text() const override;
    void SetText(const std::string& text) override;

private:
    QLineEdit* edit_;
};
