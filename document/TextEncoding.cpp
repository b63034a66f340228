// SPDX-License-Identifier: MIT
#include "TextEncoding.h"

std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string text;
    text.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            // Bytes 0x80 to 0xFF become two bytes, the top two bits after 110 and the low six
            // after 10; 0xE9 gives C3 A9.
            text += static_cast<char>(0xC0 | byte >> 6);
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

std::filesystem::path PathFromUtf8(std::string_view utf8)
{
    // A char8_t string makes the path take the bytes as UTF-8.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
