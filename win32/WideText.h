// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// The handlers speak UTF-8; the W calls speak UTF-16.
namespace WideText {

[[nodiscard]] std::wstring Widen(std::string_view utf8);
[[nodiscard]] std::string Narrow(std::wstring_view wide);
// The window's text as UTF-16, whatever its length.
[[nodiscard]] std::wstring WindowText(HWND window);
// Sets the text only when it differs, so that an equal text keeps the caret and the selection and
// raises no change notification. True when the text changed.
bool SetWindowTextIfChanged(HWND window, const std::wstring& text);

}  // namespace WideText
