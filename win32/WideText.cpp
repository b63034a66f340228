// SPDX-License-Identifier: MIT
#include "WideText.h"

#include <iterator>

namespace WideText {

std::wstring Widen(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string Narrow(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::wstring WindowText(HWND window)
{
    // Most texts fit a small buffer, read with one message; each costs about a tenth of a
    // millisecond under Wine. A text that fills it is asked for its length and read again.
    wchar_t small[128];
    const int got = GetWindowTextW(window, small, static_cast<int>(std::size(small)));
    if (got >= 0 && got < static_cast<int>(std::size(small)) - 1)
        return std::wstring(small, static_cast<size_t>(got));
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

bool SetWindowTextIfChanged(HWND window, const std::wstring& text)
{
    if (WindowText(window) == text)
        return false;
    SetWindowTextW(window, text.c_str());
    return true;
}

}  // namespace WideText
