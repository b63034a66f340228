// SPDX-License-Identifier: MIT
#pragma once

#include "ErrorBoxControl.h"

class QWidget;

// The error box, over the window it belongs to (or none).
class QtErrorBox : public ErrorBoxControl {
public:
    explicit QtErrorBox(QWidget* parent);

    void ShowErrorText(const std::string& text) override;

private:
    QWidget* parent_;
};
