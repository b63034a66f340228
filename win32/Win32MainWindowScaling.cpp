// SPDX-License-Identifier: MIT
// The Windows window at the monitor's dpi: each control's scaled frame and what it needs besides
// (item heights, the notebook's shape, the spin edits' margins), the font, and the scroll bars and
// the wheel of a window smaller than its layout.
#include "Win32MainWindow.h"

#include "MainLayout.h"
#include "Win32ControlFont.h"
#include "Win32Dpi.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// At 96 dpi.
constexpr POINT PageOrigin{NotebookPageLeft, NotebookPageTop};
constexpr int RowHeight = 13;
constexpr int ComboListRows = 8;
constexpr int SpinTextMargin = 1;  // between a spin edit's frame and its text, either side
constexpr int ScrollLine = 16;

}  // namespace

void Win32MainWindow::updateFont()
{
    HFONT old = font_;
    font_ = CreateWin32ControlFont(dpi_);
    for (const Placed& p : placed_)
        SendMessageW(p.window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (old)
        DeleteObject(old);
}

RECT Win32MainWindow::scaledFrame(const RECT& at, Kind kind) const
{
    RECT frame{scale(at.left), scale(at.top), scale(at.right), scale(at.bottom)};
    // The window's height is the field's and the open list's together.
    if (kind == Kind::Combo)
        frame.bottom += scale(RowHeight * ComboListRows + 2);
    return frame;
}

void Win32MainWindow::settle(const Placed& p)
{
    switch (p.kind) {
    case Kind::Combo: {
        const int h = scale(p.at.bottom - p.at.top);
        // The field's height, without the box's own border of three pixels above and below.
        SendMessageW(p.window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), h - 6);
        SendMessageW(p.window, CB_SETITEMHEIGHT, 0, scale(RowHeight));
        SendMessageW(p.window, CB_SETMINVISIBLE, ComboListRows, 0);
        break;
    }
    case Kind::List:
        SendMessageW(p.window, LB_SETITEMHEIGHT, 0, scale(RowHeight));
        break;
    case Kind::Notebook: {
        const int w = scale(p.at.right - p.at.left), h = scale(p.at.bottom - p.at.top);
        // The tabs draw their frame and row only: the pages lie under the notebook in the window
        // order (it comes before them in the tab order) and must show through it.
        HRGN shape = CreateRectRgn(0, 0, w, h);
        HRGN hole =
            CreateRectRgn(scale(PageOrigin.x), scale(PageOrigin.y), w - scale(PageOrigin.x), h - scale(PageOrigin.x));
        CombineRgn(shape, shape, hole, RGN_DIFF);
        DeleteObject(hole);
        SetWindowRgn(p.window, shape, TRUE);
        break;
    }
    case Kind::Spin: {
        // The edit's own margins take three or four of the few pixels a figure has: one is enough.
        const WORD margin = static_cast<WORD>(scale(SpinTextMargin));
        SendMessageW(p.window, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, margin));
        // The edit's right frame lies under its up-down: the edit shows all but that strip, so the
        // up-down shows whole whichever of the two draws last.
        RECT edit{};
        GetWindowRect(p.window, &edit);
        SetWindowRgn(p.window, CreateRectRgn(0, 0, edit.right - edit.left - scale(EditFrame), edit.bottom - edit.top),
                     TRUE);
        break;
    }
    case Kind::Plain:
    case Kind::Label:
        break;
    }
}

void Win32MainWindow::applyLayout()
{
    for (const Placed& p : placed_) {
        const RECT frame = scaledFrame(p.at, p.kind);
        if (p.kind == Kind::Spin)
            p.spin->Place(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, scale(UpDownWidth),
                          scale(EditFrame));
        else if (p.kind == Kind::Label)
            SetWindowPos(p.window, nullptr, frame.left, frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        else
            SetWindowPos(p.window, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        settle(p);
    }
    for (const Placed& p : placed_)
        if (p.kind == Kind::Label)
            Win32Label(p.window).FitToText();
}

void Win32MainWindow::updateScrollBars()
{
    // The client area as it would be without bars; a bar takes room from the other direction.
    RECT client{};
    GetClientRect(window_, &client);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    const int barWidth = Win32Dpi::SystemMetric(SM_CXVSCROLL, dpi_);
    const int barHeight = Win32Dpi::SystemMetric(SM_CYHSCROLL, dpi_);
    int width = client.right + ((style & WS_VSCROLL) ? barWidth : 0);
    int height = client.bottom + ((style & WS_HSCROLL) ? barHeight : 0);
    const SIZE extent{scale(ClientExtent.cx), scale(ClientExtent.cy)};
    bool horizontal = width < extent.cx;
    bool vertical = height < extent.cy;
    if (horizontal && !vertical)
        vertical = height - barHeight < extent.cy;
    if (vertical && !horizontal)
        horizontal = width - barWidth < extent.cx;
    if (horizontal)
        height -= barHeight;
    if (vertical)
        width -= barWidth;
    const auto set = [this](int bar, bool shown, int range, int page) {
        SCROLLINFO info{
            sizeof(info), SIF_RANGE | SIF_PAGE, 0, shown ? range - 1 : 0, static_cast<UINT>(shown ? page : 0), 0, 0};
        SetScrollInfo(window_, bar, &info, TRUE);
        ShowScrollBar(window_, bar, shown);
    };
    set(SB_HORZ, horizontal, extent.cx, width);
    set(SB_VERT, vertical, extent.cy, height);
    const int maxX = horizontal ? static_cast<int>(extent.cx - width) : 0;
    const int maxY = vertical ? static_cast<int>(extent.cy - height) : 0;
    scrollTo(std::clamp(scrollX_, 0, std::max(0, maxX)), std::clamp(scrollY_, 0, std::max(0, maxY)));
}

void Win32MainWindow::scrollTo(int x, int y)
{
    scrollX_ = x;
    scrollY_ = y;
    SetScrollPos(window_, SB_HORZ, x, TRUE);
    SetScrollPos(window_, SB_VERT, y, TRUE);
    SetWindowPos(client_, nullptr, -x, -y, scale(ClientExtent.cx), scale(ClientExtent.cy),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32MainWindow::scrolled(int bar, WORD request)
{
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(window_, bar, &info);
    int pos = info.nPos;
    const int page = static_cast<int>(info.nPage);
    switch (request) {
    case SB_LINEUP:
        pos -= scale(ScrollLine);
        break;
    case SB_LINEDOWN:
        pos += scale(ScrollLine);
        break;
    case SB_PAGEUP:
        pos -= page;
        break;
    case SB_PAGEDOWN:
        pos += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        pos = info.nTrackPos;
        break;
    case SB_TOP:
        pos = info.nMin;
        break;
    case SB_BOTTOM:
        pos = info.nMax;
        break;
    default:
        return;
    }
    pos = std::clamp(pos, 0, std::max(0, info.nMax + 1 - page));
    if (bar == SB_HORZ)
        scrollTo(pos, scrollY_);
    else
        scrollTo(scrollX_, pos);
}

void Win32MainWindow::wheeled(int bar, int delta)
{
    // A wheel over any control that does not scroll itself reaches the window, which scrolls as a
    // page does: the vertical bar, or the horizontal one when only it shows.
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    if (bar == SB_VERT && !(style & WS_VSCROLL))
        bar = SB_HORZ;
    if (!(style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)))
        return;
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    wheelRest_ += delta;
    const int notches = wheelRest_ / WHEEL_DELTA;
    wheelRest_ %= WHEEL_DELTA;
    if (notches == 0)
        return;
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(window_, bar, &info);
    const int page = static_cast<int>(info.nPage);
    const int step = lines == WHEEL_PAGESCROLL ? page : static_cast<int>(lines) * scale(ScrollLine);
    const int pos = std::clamp(info.nPos - notches * step, 0, std::max(0, info.nMax + 1 - page));
    if (bar == SB_HORZ)
        scrollTo(pos, scrollY_);
    else
        scrollTo(scrollX_, pos);
}
