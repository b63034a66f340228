// SPDX-License-Identifier: MIT
#include "Win32ListBox.h"
#include "WideText.h"

void Win32ListBox::Clear()
{
    const auto quiet = click_.Close();
    SendMessageW(window_, LB_RESETCONTENT, 0, 0);
}

void Win32ListBox::AddRow(const std::string& text)
{
    const auto quiet = click_.Close();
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
    if (i == ItemIndex())
        return;
    const auto quiet = click_.Close();
    const int rows = static_cast<int>(SendMessageW(window_, LB_GETCOUNT, 0, 0));
    SendMessageW(window_, LB_SETCURSEL, static_cast<WPARAM>(i >= 0 && i < rows ? i : -1), 0);
}

void Win32ListBox::Notified(WORD code)
{
    if (code == LBN_SELCHANGE)
        click_.Raise();
}
