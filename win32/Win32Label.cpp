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

namespace {

// The bitmap that measurements draw their texts into: made once, grown as a text needs, and kept
// for the run (each measure would cost a tenth of a millisecond under Wine to make its own).
struct InkCanvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    bool holds(int w, int h)
    {
        if (dc && w <= width && h <= height)
            return true;
        if (!dc && !(dc = CreateCompatibleDC(nullptr)))
            return false;
        w = std::max(w, width);
        h = std::max(h, height);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        const HBITMAP made = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!made)
            return false;
        SelectObject(dc, made);
        if (bitmap)
            DeleteObject(bitmap);
        bitmap = made;
        pixels = static_cast<uint32_t*>(bits);
        width = w;
        height = h;
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        return true;
    }
};

}  // namespace

int Win32Label::InkWidth(HDC like, const std::wstring& text, int advance, int height)
{
    static InkCanvas canvas;
    // Room for glyphs drawn wider than their metrics say: a tenth more and a letter's height.
    const int width = advance + advance / 10 + height;
    if (!canvas.holds(width, height))
        return 0;
    // Black on white: a channel of any pixel the text touched is below full.
    const auto stride = static_cast<size_t>(canvas.width);
    for (int y = 0; y < height; ++y)
        std::fill_n(canvas.pixels + static_cast<size_t>(y) * stride, static_cast<size_t>(width), 0xFFFFFFu);
    // The font goes back out: a font selected into a device context cannot be deleted.
    const HGDIOBJ oldFont = SelectObject(canvas.dc, GetCurrentObject(like, OBJ_FONT));
    TextOutW(canvas.dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
    GdiFlush();
    SelectObject(canvas.dc, oldFont);
    int right = 0;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = canvas.pixels + static_cast<size_t>(y) * stride;
        for (int x = width - 1; x >= right; --x)
            if ((row[x] & 0xFFFFFFu) != 0xFFFFFFu) {
                right = x + 1;
                break;
            }
    }
    return right;
}
