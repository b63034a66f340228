// SPDX-License-Identifier: MIT
#pragma once

#include "LabelControl.h"

class QLabel;

// A toolkit label as the handlers use it: plain text, sized to what it shows.
class QtLabel : public LabelControl {
public:
    explicit QtLabel(QLabel* label);

    [[nodiscard]] std::string Caption() const override;
    void SetCaption(const std::string& text) override;

private:
    QLabel* label_;
};
