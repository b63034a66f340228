// SPDX-License-Identifier: MIT
#include "SpinEditRules.h"

namespace SpinEditRules {

namespace {

// Maps one ASCII hexadecimal digit to 0..15, either case, so 'b' and 'B' both give 11; any other
// character gives -1, which ParseInteger takes as "no integer".
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Clamps into minValue..maxValue. Example: bounds 1 and 10 turn 15 into 10 and -3 into 1, while
// bounds 0 and 0 leave 15 as 15.
int32_t clamped(int32_t value, int32_t minValue, int32_t maxValue)
{
    if (minValue == maxValue)
        return value;  // equal bounds mean no range
    if (value < minValue)
        return minValue;
    if (value > maxValue)
        return maxValue;
    return value;
}

}  // namespace

std::optional<int32_t> ParseInteger(std::string_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    // Only spaces and tabs are skipped, and only in front; a trailing blank fails the digit loops
    // below.
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i == n)
        return std::nullopt;

    // The hex form takes no sign, and leading zeros are harmless because the value stays small.
    if (text[i] == '$') {
        ++i;
        if (i == n)
            return std::nullopt;
        uint64_t value = 0;
        for (; i < n; ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0)
                return std::nullopt;
            value = value * 16 + static_cast<uint64_t>(d);
            // Checked after every digit, so the total stops at nine digits and never wraps the
            // 64-bit accumulator.
            if (value > 0xFFFFFFFFull)
                return std::nullopt;
        }
        // The 32 bits are reused as a signed pattern: "$FFFFFFFF" gives -1 and "$80000000" gives
        // -2147483648.
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n)
        return std::nullopt;
    int64_t value = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // The limit is one past INT32_MAX so that "-2147483648" survives until the sign is
        // applied; "+2147483648" passes here but fails the check after negation.
        if (value > int64_t{INT32_MAX} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

int32_t ReadValue(std::string_view text, int32_t minValue)
{
    return ParseInteger(text).value_or(minValue);
}

std::string TextForValue(int32_t value, int32_t minValue, int32_t maxValue)
{
    return std::to_string(clamped(value, minValue, maxValue));
}

std::string SteppedText(std::string_view text, int32_t delta, int32_t minValue, int32_t maxValue)
{
    // Added as unsigned to wrap without signed overflow: 2147483647 plus 1 becomes -2147483648 and
    // is then clamped.
    const auto sum = static_cast<uint32_t>(ReadValue(text, minValue)) + static_cast<uint32_t>(delta);
    return TextForValue(static_cast<int32_t>(sum), minValue, maxValue);
}

std::string TextAfterLeaving(std::string_view text, int32_t minValue, int32_t maxValue)
{
    const int32_t value = ReadValue(text, minValue);
    // Unreadable text reads as minValue, which is in range when the bounds differ, so such text is
    // kept as typed; equal bounds keep any text.
    if (clamped(value, minValue, maxValue) == value)
        return std::string(text);
    return TextForValue(value, minValue, maxValue);
}

bool AcceptsCharacter(char32_t character, char32_t decimalSeparator)
{
    // Tested before the Enter test, so a separator equal to CR or LF is still accepted.
    if (character == decimalSeparator)
        return true;
    if (character == U'\r' || character == U'\n')
        return false;
    // Control characters such as backspace (0x08), tab and DEL pass so that editing keys reach the
    // edit.
    const bool control = character < 0x20 || character == 0x7f;
    const bool digit = character >= U'0' && character <= U'9';
    return control || digit || character == U'+' || character == U'-';
}

}  // namespace SpinEditRules
