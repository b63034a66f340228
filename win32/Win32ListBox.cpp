// SPDX-License-Identifier: MIT
#include "Win32ListBox.h"
#include "WideText.h"

void Win32ListBox::Clear()
{
    // The gate stays closed while the list is emptied, so no notification sent then runs the click
    // handler.
    const auto quiet = click_.Close();
    SendMessageW(window_, LB_RESETCONTENT, 0, 0);
}

void Win32ListBox::AddRow(const std::string& text)
{
    const auto quiet = click_.Close();
    // The first row of a fill stops the list drawing; it stays stopped for every later row until
    // ReleaseRedraw, so many rows cost one redraw.
    if (!redrawHeld_) {
        SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
        redrawHeld_ = true;
    }
    const std::wstring wide = WideText::Widen(text);
    SendMessageW(window_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

int Win32ListBox::ItemIndex() const
{
    const LRESULT i = SendMessageW(window_, LB_GETCURSEL, 0, 0);
    return i == LB_ERR ? -1 : static_cast<int>(i);
}

void Win32ListBox::SelectRow(int i)
{
    // A selection ends any fill first, so the list draws again before it is read.
    ReleaseRedraw();
    if (i == ItemIndex())
        return;
    const auto quiet = click_.Close();
    const int rows = static_cast<int>(SendMessageW(window_, LB_GETCOUNT, 0, 0));
    // An index outside the rows clears the selection: i = 5 with 3 rows sends -1.
    SendMessageW(window_, LB_SETCURSEL, static_cast<WPARAM>(i >= 0 && i < rows ? i : -1), 0);
}

void Win32ListBox::Notified(WORD code)
{
    ReleaseRedraw();
    if (code == LBN_SELCHANGE)
        click_.Raise();
}

void Win32ListBox::ReleaseRedraw()
{
    if (!redrawHeld_)
        return;
    redrawHeld_ = false;
    SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
    // Windows draws nothing on its own when drawing is allowed again; the frame holds the scroll bar.
    RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}
