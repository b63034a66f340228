// SPDX-License-Identifier: MIT
#include "Win32ComboBox.h"
#include "WideText.h"

int Win32ComboBox::count() const
{
    return static_cast<int>(SendMessageW(window_, CB_GETCOUNT, 0, 0));
}

void Win32ComboBox::Clear()
{
    const auto quiet = change_.Close();
    SendMessageW(window_, CB_RESETCONTENT, 0, 0);
    items_.clear();
    WideText::SetWindowTextIfChanged(window_, L"");
}

void Win32ComboBox::AddItem(const std::string& text)
{
    const auto quiet = change_.Close();
    std::wstring wide = WideText::Widen(text);
    SendMessageW(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    items_.push_back(std::move(wide));
}

void Win32ComboBox::SetItems(const std::vector<std::string>& items)
{
    // As Clear() leaves it, keeping the items that read as before: each message to the box costs
    // about a tenth of a millisecond under Wine.
    const auto quiet = change_.Close();
    SelectItem(-1);
    while (items_.size() > items.size()) {
        SendMessageW(window_, CB_DELETESTRING, items_.size() - 1, 0);
        items_.pop_back();
    }
    for (size_t i = 0; i < items.size(); ++i) {
        std::wstring wide = WideText::Widen(items[i]);
        if (i == items_.size()) {
            SendMessageW(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
            items_.push_back(std::move(wide));
        } else if (items_[i] != wide) {
            SendMessageW(window_, CB_DELETESTRING, i, 0);
            SendMessageW(window_, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(wide.c_str()));
            items_[i] = std::move(wide);
        }
    }
}

int Win32ComboBox::ItemIndex() const
{
    const LRESULT i = SendMessageW(window_, CB_GETCURSEL, 0, 0);
    return i == CB_ERR ? -1 : static_cast<int>(i);
}

void Win32ComboBox::SelectItem(int i)
{
    const auto quiet = change_.Close();
    if (i < 0 || i >= count()) {
        SendMessageW(window_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        WideText::SetWindowTextIfChanged(window_, L"");
        return;
    }
    if (ItemIndex() != i)
        SendMessageW(window_, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    // The item may be selected while the field shows another text typed since.
    WideText::SetWindowTextIfChanged(window_, WideText::Widen(ItemText(i)));
}

std::string Win32ComboBox::ItemText(int i) const
{
    if (i < 0 || i >= count())
        return {};
    const LRESULT length = SendMessageW(window_, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length == CB_ERR)
        return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(window_, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return WideText::Narrow(text);
}

std::string Win32ComboBox::Text() const
{
    return WideText::Narrow(WideText::WindowText(window_));
}

void Win32ComboBox::SetText(const std::string& text)
{
    const auto quiet = change_.Close();
    WideText::SetWindowTextIfChanged(window_, WideText::Widen(text));
}

void Win32ComboBox::Notified(WORD code)
{
    if (!change_.Open())
        return;
    if (code == CBN_SELCHANGE) {
        // The box shows the picked item only after this notification returns; the handler must
        // find it shown already.
        const int i = ItemIndex();
        if (i >= 0) {
            const auto quiet = change_.Close();
            WideText::SetWindowTextIfChanged(window_, WideText::Widen(ItemText(i)));
        }
        change_.Raise();
    } else if (code == CBN_EDITCHANGE) {
        change_.Raise();
    }
}
