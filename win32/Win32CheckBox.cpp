// SPDX-License-Identifier: MIT
#include "Win32CheckBox.h"

bool Win32CheckBox::Checked() const
{
    return SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32CheckBox::SetChecked(bool checked)
{
    // Compares first, so setting the state the box already shows sends only the BM_GETCHECK read.
    if (Checked() != checked)
        SendMessageW(window_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}
