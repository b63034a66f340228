// SPDX-License-Identifier: MIT
#include "Win32ComboBox.h"
#include "ComboBoxRules.h"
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

void Win32ComboBox::selectTypedText()
{
    const std::wstring typed = WideText::WindowText(window_);
    std::vector<std::string> items;
    items.reserve(items_.size());
    for (const std::wstring& item : items_)
        items.push_back(WideText::Narrow(item));
    const int match = ComboBoxRules::ItemForTypedText(items, WideText::Narrow(typed));
    if (match == ItemIndex())
        return;
    // Selecting shows the item's text with all of it selected, and no item empties the field: the
    // user's text, caret and selection stay as typed.
    DWORD start = 0, end = 0;
    SendMessageW(window_, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    showInField(match, typed);
    SendMessageW(window_, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
}

void Win32ComboBox::showInField(int item, const std::wstring& text)
{
    // The list's own selection, not CB_SETCURSEL: that would put the item's text into the field, or
    // empty it. The text goes first, since a text put into the field of an open list selects the
    // first item it begins.
    const auto quiet = change_.Close();
    WideText::SetWindowTextIfChanged(window_, text);
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (GetComboBoxInfo(window_, &info) && info.hwndList)
        SendMessageW(info.hwndList, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
}

void Win32ComboBox::raisePick(int item)
{
    // The box shows a picked item only after its notification returns; the handler must find it
    // shown already.
    if (item >= 0) {
        const auto quiet = change_.Close();
        WideText::SetWindowTextIfChanged(window_, WideText::Widen(ItemText(item)));
    }
    change_.Raise();
}

void Win32ComboBox::keepShown()
{
    indexBeforeOpening_ = ItemIndex();
    textBeforeOpening_ = WideText::WindowText(window_);
}

void Win32ComboBox::Notified(WORD code)
{
    if (!change_.Open())
        return;
    switch (code) {
    case CBN_DROPDOWN:
        open_ = true;
        keepShown();
        picked_ = -1;
        break;
    case CBN_SELENDOK:
        // Enter or a click in the open list: the user's pick. With the list closed the selection
        // change itself is the pick.
        if (open_) {
            picked_ = ItemIndex();
            raisePick(picked_);
        }
        break;
    case CBN_SELENDCANCEL:
        // Esc, or the list closed without a pick (the focus gone elsewhere): the arrow keys that
        // browsed it picked nothing. It comes on every loss of the focus, the list closed too.
        if (open_)
            showInField(indexBeforeOpening_, textBeforeOpening_);
        break;
    case CBN_CLOSEUP:
        open_ = false;
        break;
    case CBN_SELCHANGE: {
        if (open_)
            break;  // browsing the open list
        const int i = ItemIndex();
        const bool samePick = i >= 0 && i == picked_;  // a pick in the open list, raised already
        picked_ = -1;
        if (!samePick)
            raisePick(i);  // Up or Down with the list closed
        break;
    }
    case CBN_EDITCHANGE:
        picked_ = -1;
        selectTypedText();
        if (open_)
            keepShown();  // what the user typed is no browsing: closing the list keeps it
        change_.Raise();
        break;
    default:
        break;
    }
}
