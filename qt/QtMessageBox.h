// SPDX-License-Identifier: MIT
#pragma once

#include "MessageBoxControl.h"

class QWidget;

// The message box, over the window it belongs to.
class QtMessageBox : public MessageBoxControl {
public:
    explicit QtMessageBox(QWidget* parent);

    void ShowMessage(const std::string& text) override;

private:
    QWidget* parent_;
};
