// SPDX-License-Identifier: MIT
#include "NameText.h"

#include "TextEncoding.h"

#include <cstdio>

namespace {

constexpr unsigned char FirstPrintable = 0x20;
constexpr unsigned char Delete = 0x7F;
constexpr unsigned char LastC1Control = 0x9F;

} // namespace

std::string TerminalText(std::string_view latin1)
{
    std::string text;
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            text += "\\\\";
        } else if (byte < FirstPrintable || (byte >= Delete && byte <= LastC1Control)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            text += escape;
        } else {
            text += Latin1ToUtf8(std::string_view(&c, 1));
        }
    }
    return text;
}
