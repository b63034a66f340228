// SPDX-License-Identifier: MIT
#include "Win32Label.h"
#include "WideText.h"

#include <algorithm>
#include <cstdint>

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
    else
        r.right = std::max<LONG>(r.right, InkWidth(dc, text, r.right, r.bottom));
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return SIZE{r.right, r.bottom};
}

int Win32Label::InkWidth(HDC like, const std::wstring& text, int advance, int height)
{
    // Room for glyphs drawn wider than their metrics say: a tenth more and a letter's height.
    const int width = advance + advance / 10 + height;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(like);
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    int right = 0;
    if (bitmap) {
        // Black on white: a channel of any pixel the text touched is below full.
        const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        const HGDIOBJ oldFont = SelectObject(dc, GetCurrentObject(like, OBJ_FONT));
        std::fill_n(static_cast<uint32_t*>(bits), static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFFu);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
        GdiFlush();
        const auto* pixels = static_cast<const uint32_t*>(bits);
        for (int y = 0; y < height; ++y)
            for (int x = width - 1; x >= right; --x)
                if ((pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFFu) !=
                    0xFFFFFFu) {
                    right = x + 1;
                    break;
                }
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
    }
    if (dc)
        DeleteDC(dc);
    return right;
}
