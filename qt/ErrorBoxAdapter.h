// SPDX-License-Identifier: MIT
#pragma once

#include "ErrorBoxControl.h"

class QWidget;

// The error box, over the window it belongs to (or none).
class ErrorBoxAdapter : public ErrorBoxControl {
public:
    explicit ErrorBoxAdapter(QWidget* parent);

    void ShowErrorText(const std::string& text) override;

private:
    QWidget* parent_;
};
