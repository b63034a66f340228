// SPDX-License-Identifier: MIT
#include "Win32Edit.h"
#include "WideText.h"

std::string Win32Edit::Text() const
{
    return WideText::Narrow(WideText::WindowText(window_));
}

void Win32Edit::SetText(const std::string& text)
{
    if (WideText::SetWindowTextIfChanged(window_, WideText::Widen(text)))
        SendMessageW(window_, EM_SETSEL, 0, 0);  // a long text shows from its start
}
