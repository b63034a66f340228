// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The rules of the integer spin edit, on its text (UTF-8) alone, for every toolkit.
namespace SpinEditRules {

// The integer a text spells: leading blanks, then an optional sign and decimal digits within
// -2147483648..2147483647, or "$" and hexadecimal digits within 32 bits (taken as a signed bit
// pattern); nothing may follow. Anything else spells no integer.
[[nodiscard]] std::optional<int32_t> ParseInteger(std::string_view text);

// Reading the value: the integer the text spells, or minValue; never clamped.
[[nodiscard]] int32_t ReadValue(std::string_view text, int32_t minValue);

// Setting the value: clamped into minValue..maxValue only when the two differ; the decimal form.
[[nodiscard]] std::string TextForValue(int32_t value, int32_t minValue, int32_t maxValue);

// Stepping by delta (the buttons, Up and Down): the value read plus delta in wrapping 32-bit
// arithmetic, set as above.
[[nodiscard]] std::string SteppedText(std::string_view text, int32_t delta, int32_t minValue, int32_t maxValue);

// Leaving for another control of the window: the text the edit shows afterwards. Only a value read
// outside a real range changes it.
[[nodiscard]] std::string TextAfterLeaving(std::string_view text, int32_t minValue, int32_t maxValue);

// Typing: whether a typed character gets into the text. Digits, "+", "-", the system's decimal
// separator and control characters other than Enter (CR or LF) do; anything else is refused.
[[nodiscard]] bool AcceptsCharacter(char32_t character, char32_t decimalSeparator);

}  // namespace SpinEditRules
