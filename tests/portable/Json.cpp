// SPDX-License-Identifier: MIT
#include "Json.h"

#include <charconv>
#include <cstdlib>

// The message carries the offset as text, and the same offset stays readable through position()
// for a caller that wants the number.
JsonError::JsonError(const std::string& what, size_t position)
    : std::runtime_error("JSON: " + what + " at offset " + std::to_string(position))
    , position_(position)
{
}

// Each factory starts from a default value, which holds std::monostate and so reads as null, then
// sets one variant alternative; kind() reads that alternative's index, so the variant's order must
// stay the order of Kind.
JsonValue JsonValue::fromBool(bool value)
{
    JsonValue v;
    v.value_ = value;
    return v;
}

JsonValue JsonValue::fromNumber(std::string text)
{
    JsonValue v;
    v.value_ = Number{std::move(text)};
    return v;
}

JsonValue JsonValue::fromString(std::string utf8)
{
    JsonValue v;
    v.value_ = std::move(utf8);
    return v;
}

JsonValue JsonValue::fromArray(Array items)
{
    JsonValue v;
    v.value_ = std::move(items);
    return v;
}

JsonValue JsonValue::fromObject(Object members)
{
    JsonValue v;
    v.value_ = std::move(members);
    return v;
}

namespace {

// Indexed by the Kind value, so this table must list the kinds in the enum's order.
const char* kindName(JsonValue::Kind kind)
{
    constexpr const char* names[] = {"null", "a boolean", "a number", "a string", "an array", "an object"};
    return names[static_cast<size_t>(kind)];
}

} // namespace

// A value of the wrong kind throws std::logic_error rather than JsonError, since the text itself
// parsed fine and only the reading is wrong.
const JsonValue::Array& JsonValue::items() const
{
    if (const auto* array = std::get_if<Array>(&value_))
        return *array;
    throw std::logic_error(std::string("JSON value is ") + kindName(kind()) + ", not an array");
}

const JsonValue::Object& JsonValue::members() const
{
    if (const auto* object = std::get_if<Object>(&value_))
        return *object;
    throw std::logic_error(std::string("JSON value is ") + kindName(kind()) + ", not an object");
}

// A linear scan in text order; the parser rejects duplicate keys, so in a parsed object the first
// match is the only one.
const JsonValue& JsonValue::operator[](std::string_view key) const
{
    for (const auto& [name, value] : members())
        if (name == key)
            return value;
    throw std::out_of_range("JSON object has no key \"" + std::string(key) + "\"");
}

const JsonValue& JsonValue::operator[](size_t index) const
{
    const Array& array = items();
    if (index >= array.size())
        throw std::out_of_range("JSON array has " + std::to_string(array.size()) + " items, no item "
                                + std::to_string(index));
    return array[index];
}

bool JsonValue::contains(std::string_view key) const
{
    for (const auto& member : members())
        if (member.first == key)
            return true;
    return false;
}

// Anything but an object goes to items(), so size() of null, a boolean, a number or a string
// throws.
size_t JsonValue::size() const
{
    if (kind() == Kind::Object)
        return members().size();
    return items().size();
}

// from_chars must use the whole text: "1.5" stops at '.' and "1e3" at 'e', so both throw, as does
// a value outside int64_t.
int64_t JsonValue::toInt() const
{
    const auto* number = std::get_if<Number>(&value_);
    if (!number)
        throw std::logic_error(std::string("JSON value is ") + kindName(kind()) + ", not a number");
    int64_t value = 0;
    const char* end = number->text.data() + number->text.size();
    const auto [stop, error] = std::from_chars(number->text.data(), end, value);
    if (error != std::errc{} || stop != end)
        throw std::logic_error("JSON number " + number->text + " is not a 64-bit integer");
    return value;
}

// The text has already passed the JSON number grammar, which strtod accepts in full, so its end
// pointer is not needed.
double JsonValue::toDouble() const
{
    const auto* number = std::get_if<Number>(&value_);
    if (!number)
        throw std::logic_error(std::string("JSON value is ") + kindName(kind()) + ", not a number");
    return std::strtod(number->text.c_str(), nullptr);
}

bool JsonValue::toBool() const
{
    if (const bool* flag = std::get_if<bool>(&value_))
        return *flag;
    throw std::logic_error(std::string("JSON value is ") + kindName(kind()) + ", not a boolean");
}

const std::string& JsonValue::toString() const
{
    if (const auto* text = std::get_if<std::string>(&value_))
        return *text;
    throw std::logic_error(std::string("JSON value is ") + kindName(kind()) + ", not a string");
}

namespace {

// A recursive-descent parser over a borrowed string_view, with at_ as its byte cursor; fail()
// reports at_, so several paths rewind at_ first to make the error point at the start of the bad
// token.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // After the one value only white space may remain, so "1 2" fails at the '2'.
    JsonValue document()
    {
        JsonValue value = parseValue(0);
        skipSpace();
        if (at_ != text_.size())
            fail("text after the value");
        return value;
    }

private:
    // Each nested array or object adds one to depth, and a value deeper than this fails before
    // recursing again, which bounds the stack on hostile input.
    static constexpr int MaxDepth = 512;

    [[noreturn]] void fail(const std::string& what) const { throw JsonError(what, at_); }

    bool atEnd() const { return at_ >= text_.size(); }
    // Returns '\0' at the end so callers can compare without their own bounds check.
    char peek() const { return atEnd() ? '\0' : text_[at_]; }

    // Only the four white-space characters JSON allows; others are left to fail as unexpected.
    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++at_;
    }

    bool consume(char c)
    {
        if (atEnd() || peek() != c)
            return false;
        ++at_;
        return true;
    }

    void expect(char c)
    {
        if (!consume(c))
            fail(std::string("expected '") + c + "'");
    }

    // After an item of an array or object: true at its closing bracket, false after a comma.
    bool endsWith(char close)
    {
        skipSpace();
        if (consume(','))
            return false;
        if (consume(close))
            return true;
        fail(std::string("expected ',' or '") + close + "'");
    }

    // substr clamps at the end of the text, so a truncated word such as "tru" compares unequal and
    // fails.
    void literal(std::string_view word)
    {
        if (text_.substr(at_, word.size()) != word)
            fail("unknown literal");
        at_ += word.size();
    }

    // Any first character not matched below goes to parseNumber, which reports "expected a value"
    // when it cannot start a number.
    JsonValue parseValue(int depth)
    {
        if (depth > MaxDepth)
            fail("nesting too deep");
        skipSpace();
        if (atEnd())
            fail("expected a value");
        switch (peek()) {
        case '{':
            return parseObject(depth);
        case '[':
            return parseArray(depth);
        case '"':
            return JsonValue::fromString(parseString());
        case 't':
            literal("true");
            return JsonValue::fromBool(true);
        case 'f':
            literal("false");
            return JsonValue::fromBool(false);
        case 'n':
            literal("null");
            return {};
        default:
            return parseNumber();
        }
    }

    JsonValue parseObject(int depth)
    {
        expect('{');
        JsonValue::Object members;
        skipSpace();
        if (consume('}'))
            return JsonValue::fromObject(std::move(members));
        do {
            skipSpace();
            // Kept so a duplicate-key error points at the opening quote of the second key, not
            // past it.
            const size_t keyAt = at_;
            if (atEnd() || peek() != '"')
                fail("expected a key in quotes");
            std::string key = parseString();
            // A linear search per key, so an object of n members costs about n squared
            // comparisons.
            for (const auto& member : members)
                if (member.first == key) {
                    at_ = keyAt;
                    fail("duplicate key \"" + key + "\"");
                }
            skipSpace();
            expect(':');
            JsonValue value = parseValue(depth + 1);
            members.emplace_back(std::move(key), std::move(value));
        } while (!endsWith('}'));
        return JsonValue::fromObject(std::move(members));
    }

    JsonValue parseArray(int depth)
    {
        expect('[');
        JsonValue::Array items;
        skipSpace();
        if (consume(']'))
            return JsonValue::fromArray(std::move(items));
        do
            items.push_back(parseValue(depth + 1));
        while (!endsWith(']'));
        return JsonValue::fromArray(std::move(items));
    }

    // Grammar: an optional minus, then a lone 0 or a run of digits, then an optional fraction and
    // exponent. "-" alone and "+1" both rewind to the start and fail.
    JsonValue parseNumber()
    {
        const size_t start = at_;
        const auto digits = [&] {
            const size_t from = at_;
            while (!atEnd() && peek() >= '0' && peek() <= '9')
                ++at_;
            return at_ - from;
        };
        consume('-');
        // The || short-circuits: after a leading 0 no more digits are read, so in "012" the number
        // ends after "0" and the caller then fails on the '1'.
        if (!consume('0') && digits() == 0) {
            at_ = start;
            fail("expected a value");
        }
        if (consume('.')) {
            if (digits() == 0)
                fail("expected a digit after the decimal point");
        }
        if (consume('e') || consume('E')) {
            if (!consume('+'))
                consume('-');
            if (digits() == 0)
                fail("expected a digit in the exponent");
        }
        // The exact slice of the text, for instance "-0.50e+2", is stored without normalising.
        return JsonValue::fromNumber(std::string(text_.substr(start, at_ - start)));
    }

    // Reads four characters, moving at_ past each; for example "00e9" gives 0xE9.
    uint32_t hex4()
    {
        uint32_t value = 0;
        for (int k = 0; k < 4; ++k, ++at_) {
            const char c = peek();
            value <<= 4;
            if (atEnd())
                fail("\\u needs four hex digits");
            if (c >= '0' && c <= '9')
                value |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<uint32_t>(c - 'A' + 10);
            else
                fail("\\u needs four hex digits");
        }
        return value;
    }

    // Encodes one code point in one to four bytes by range; 0xE9 becomes 0xC3 0xA9.
    static void appendUtf8(std::string& out, uint32_t code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    uint32_t escapedCodePoint()
    {
        const size_t escapeAt = at_ - 2;
        const uint32_t first = hex4();
        if (first >= 0xDC00 && first <= 0xDFFF) {
            at_ = escapeAt;
            fail("low surrogate without a high one");
        }
        if (first < 0xD800 || first > 0xDBFF)
            return first;
        if (text_.substr(at_, 2) != "\\u") {
            at_ = escapeAt;
            fail("high surrogate without a low one");
        }
        at_ += 2;
        const uint32_t second = hex4();
        if (second < 0xDC00 || second > 0xDFFF) {
            at_ = escapeAt;
            fail("high surrogate without a low one");
        }
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    // One UTF-8 sequence copied as it is, after checking it is well-formed (no overlong form, no
    // surrogate, nothing past U+10FFFF).
    void copyUtf8(std::string& out)
    {
        // The lead ranges exclude 0xC0 and 0xC1, which can only start overlong two-byte forms, and
        // bytes above 0xF4, as well as a stray continuation byte; min rejects overlong three- and
        // four-byte forms.
        const auto byte = [&](size_t k) { return static_cast<uint8_t>(text_[at_ + k]); };
        const uint8_t lead = byte(0);
        size_t length = 0;
        uint32_t min = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, min = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, min = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, min = 0x10000;
        else
            fail("not UTF-8");
        // Checked before any continuation byte is read, so a sequence cut off by the end of the
        // text fails instead of reading past it.
        if (at_ + length > text_.size())
            fail("not UTF-8");
        // Keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. E2 82
        // AC builds 2, then 0x82, then 0x20AC.
        uint32_t code = lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            if ((byte(k) & 0xC0) != 0x80)
                fail("not UTF-8");
            code = code << 6 | (byte(k) & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            fail("not UTF-8");
        out.append(text_.substr(at_, length));
        at_ += length;
    }

    // Raw bytes below 0x20 are rejected and bytes of 0x80 and above are checked as UTF-8, so the
    // result is UTF-8 in every case.
    std::string parseString()
    {
        expect('"');
        std::string out;
        while (true) {
            if (atEnd())
                fail("unterminated string");
            const auto c = static_cast<uint8_t>(peek());
            if (c == '"') {
                ++at_;
                return out;
            }
            if (c < 0x20)
                fail("control character in a string");
            if (c >= 0x80) {
                copyUtf8(out);
                continue;
            }
            ++at_;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            const char e = peek();
            if (atEnd())
                fail("unterminated string");
            ++at_;
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': appendUtf8(out, escapedCodePoint()); break;
            default:
                // Rewinds to the backslash so the error offset points at the start of the bad
                // escape.
                at_ -= 2;
                fail("unknown escape");
            }
        }
    }

    std::string_view text_;
    size_t at_ = 0;
};

} // namespace

// A new Parser per call, so no state carries over from one text to the next.
JsonValue ParseJson(std::string_view text)
{
    return Parser(text).document();
}
