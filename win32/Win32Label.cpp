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
    const SIZE size = TextSize(window_, reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0)),
                               WideText::WindowText(window_));
    SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, TRUE);
}

SIZE Win32Label::TextSize(HWND window, HFONT font, const std::wstring& text)
{
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    // An empty text still has a line's height.
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    if (text.empty())
        r.right = 0;
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return SIZE{r.right, r.bottom};
}
