// SPDX-License-Identifier: MIT
#include "NameText.h"

#include <cstdio>

namespace {

constexpr unsigned char FirstPrintable = 0x20;
constexpr unsigned char Delete = 0x7F;
constexpr unsigned char LastC1Control = 0x9F;

void appendUtf8(std::string& text, unsigned char byte)
{
    constexpr unsigned char Ascii = 0x80;
    if (byte < Ascii) {
        text += static_cast<char>(byte);
        return;
    }
    text += static_cast<char>(0xC0 | byte >> 6);
    text += static_cast<char>(0x80 | (byte & 0x3F));
}

} // namespace

std::string Utf8FromLatin1(std::string_view latin1)
{
    std::string text;
    for (const char c : latin1)
        appendUtf8(text, static_cast<unsigned char>(c));
    return text;
}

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
            appendUtf8(text, byte);
        }
    }
    return text;
}
