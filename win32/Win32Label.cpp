// SPDX-License-Identifier: MIT
#include "Win32Label.h"
#include "WideText.h"

std::string Win32Label::Caption() const
{
    return WideText::Narrow(WideText::WindowText(window_));
}

void Win32Label::SetCaption(const std::string& text)
{
    if (WideText::SetWindowTextIfChanged(window_, WideText::Widen(text)))
        FitToText();
}

void Win32Label::FitToText()
{
    const std::wstring text = WideText::WindowText(window_);
    HDC dc = GetDC(window_);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window_, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    // An empty text still has a line's height.
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    if (text.empty())
        r.right = 0;
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    SetWindowPos(window_, nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, TRUE);
}
