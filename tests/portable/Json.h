// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Malformed JSON text, with the byte offset where the parse stopped.
class JsonError : public std::runtime_error {
public:
    JsonError(const std::string& what, size_t position);
    size_t position() const { return position_; }

private:
    size_t position_;
};

// A parsed JSON value. The accessors are strict: asking a value for what it is not (a key of an
// array, a missing key, an index past the end, the integer of a string or of 1.5) throws, so a
// test reading the wrong shape fails loudly instead of reading a default.
class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };
    using Array = std::vector<JsonValue>;
    using Object = std::vector<std::pair<std::string, JsonValue>>;  // in the order of the text

    JsonValue() = default;
    static JsonValue fromBool(bool value);
    static JsonValue fromNumber(std::string text);  // the number's text as written
    static JsonValue fromString(std::string utf8);
    static JsonValue fromArray(Array items);
    static JsonValue fromObject(Object members);

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    const JsonValue& operator[](std::string_view key) const;
    const JsonValue& operator[](size_t index) const;
    bool contains(std::string_view key) const;
    size_t size() const;  // of an array or an object
    const Array& items() const;
    const Object& members() const;

    int64_t toInt() const;  // a number written as an integer that fits
    double toDouble() const;
    bool toBool() const;
    const std::string& toString() const;

private:
    struct Number {
        std::string text;
    };
    std::variant<std::monostate, bool, Number, std::string, Array, Object> value_;
};

// Parses exactly one JSON value (RFC 8259), with white space around it and nothing else; strings
// come back in UTF-8 with every escape resolved. Throws JsonError.
JsonValue ParseJson(std::string_view text);
