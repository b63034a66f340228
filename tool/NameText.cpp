// SPDX-License-Identifier: MIT
#include "NameText.h"

#include "TextEncoding.h"

#include <cstdio>

namespace {

// Code points below 0x20 and from 0x7F through 0x9F (DEL and the C1 controls) are escaped;
// everything else is shown as it is.
constexpr unsigned char FirstPrintable = 0x20;
constexpr unsigned char Delete = 0x7F;
constexpr unsigned char LastC1Control = 0x9F;

void escapeCode(std::string& text, uint32_t code)
{
    char escape[16];
    // %04x sets a minimum width of four hex digits.
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
    text += escape;
}

// The length of the valid UTF-8 sequence at the start of `rest` (shortest form, no surrogates,
// at most U+10FFFF) and its code point; 0 when it is none.
size_t utf8Sequence(std::string_view rest, uint32_t& code)
{
    const auto lead = static_cast<unsigned char>(rest[0]);
    // Continuation bytes 0x80-0xBF, the leads 0xC0 and 0xC1, which could only start overlong
    // forms, and 0xF5-0xFF, which go past U+10FFFF, all give length 0.
    const size_t length = lead < 0x80                    ? 1
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0 || rest.size() < length)
        return 0;
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three and 0x07 for
    // four. For example, C2 A9 gives 0x02, then 0x02 << 6 | 0x29 = 0xA9.
    code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(rest[k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3F);
    }
    constexpr uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Anything below the smallest code point of its length is an overlong form; for example, E0 80
    // 80 decodes to 0, below 0x800, and is refused.
    if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

std::string ShownText(std::string_view utf8)
{
    std::string text;
    for (size_t at = 0; at < utf8.size();) {
        uint32_t code = 0;
        const size_t length = utf8Sequence(utf8.substr(at), code);
        // A byte that starts no valid sequence is shown as \xNN, and decoding resumes at the next
        // byte.
        if (length == 0) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(utf8[at]));
            text += escape;
            ++at;
            continue;
        }
#ifndef _WIN32
        // Outside Windows a backslash is doubled so it cannot be mistaken for one of the escapes
        // written here. On Windows, where the backslash separates paths, it is left single.
        if (code == '\\') {
            text += "\\\\";
            ++at;
            continue;
        }
#endif
        if (code < FirstPrintable || (code >= Delete && code <= LastC1Control))
            escapeCode(text, code);
        else
            text.append(utf8.substr(at, length));
        at += length;
    }
    return text;
}

std::string TerminalText(std::string_view latin1)
{
    std::string text;
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        // Unlike ShownText, this doubles the backslash on every platform.
        if (byte == '\\') {
            text += "\\\\";
        } else if (byte < FirstPrintable || (byte >= Delete && byte <= LastC1Control)) {
            escapeCode(text, byte);
        } else {
            // Each remaining byte is converted from Latin-1 on its own, so a byte from 0xA0 up
            // becomes two UTF-8 bytes.
            text += Latin1ToUtf8(std::string_view(&c, 1));
        }
    }
    return text;
}
