// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

// Writes one JSON value to a stream, placing the commas. Strings are taken as Latin-1, as the
// savegame's names are, and every byte outside printable ASCII is written as a \u escape.
class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out);

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);
    JsonWriter& value(int64_t number);
    JsonWriter& value(bool flag);
    JsonWriter& value(std::string_view latin1);
    // Without these an int or a string literal would pick the bool overload.
    JsonWriter& value(int number) { return value(int64_t{number}); }
    JsonWriter& value(const char* latin1) { return value(std::string_view(latin1)); }

    // key(name).value(v) in one call.
    template <typename T>
    JsonWriter& field(std::string_view name, const T& v) { return key(name).value(v); }

private:
    void beforeValue();
    JsonWriter& open(char bracket);
    JsonWriter& close(char bracket);
    void writeString(std::string_view latin1);

    std::ostream& out_;
    std::vector<bool> needComma_;  // one entry per open object or array
    bool afterKey_ = false;
};
