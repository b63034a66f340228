// SPDX-License-Identifier: MIT
#include "Win32ControlFont.h"
#include "MainLayout.h"
#include "WideText.h"
#include "Win32Label.h"

#include <cwchar>

namespace {

constexpr int FontPoints = 8;
constexpr int PointsPerInch = 72;

// Whether every label that names a control to its right ends before it, in this font at this dpi.
bool captionsEndBeforeTheirControls(HFONT font, int dpi)
{
    const std::vector<LayoutControl>& layout = MainLayout();
    for (const LayoutControl& label : layout) {
        if (label.kind != LayoutControl::Kind::Label || label.buddy == LayoutControl::None)
            continue;
        const LayoutControl& named = layout[static_cast<size_t>(label.buddy)];
        const bool onItsRow = named.y < label.y + named.height && label.y < named.y + named.height;
        if (named.parent != label.parent || named.x <= label.x || !onItsRow)
            continue;
        const SIZE size = Win32Label::TextSize(nullptr, font, WideText::Widen(label.caption));
        if (size.cx >= MulDiv(named.x - label.x, dpi, 96))
            return false;
    }
    return true;
}

}  // namespace

HFONT CreateWin32ControlFont(int dpi)
{
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(FontPoints, dpi, PointsPerInch);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    wcscpy_s(lf.lfFaceName, L"MS Sans Serif");
    HFONT font = CreateFontIndirectW(&lf);
    if (!font)
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // The layout was drawn for a face whose letters are narrower than those of the faces that
    // stand in for it on most systems: where a caption would run under the control it names
    // ("Production (Waste) :"), the letters are made narrower, a pixel of average width at a time,
    // until every caption ends before its control. A bitmap face takes no other width and stays.
    HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    if (!(metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR)))
        return font;
    for (lf.lfWidth = metrics.tmAveCharWidth - 1; lf.lfWidth > 0 && !captionsEndBeforeTheirControls(font, dpi);
         --lf.lfWidth) {
        HFONT narrower = CreateFontIndirectW(&lf);
        if (!narrower)
            break;
        DeleteObject(font);
        font = narrower;
    }
    return font;
}
