// SPDX-License-Identifier: MIT
#include "ControlFont.h"

#include <cwchar>

HFONT CreateControlFont(int dpi)
{
    constexpr int FontPoints = 8;
    constexpr int PointsPerInch = 72;
    LOGFONTW lf{};
    // A negative height asks for the character height, not the cell; MulDiv rounds, so 8 points at
    // 96 dpi give -11 and at 144 dpi -16.
    lf.lfHeight = -MulDiv(FontPoints, dpi, PointsPerInch);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    wcscpy_s(lf.lfFaceName, L"MS Sans Serif");
    HFONT font = CreateFontIndirectW(&lf);
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}
