// SPDX-License-Identifier: MIT
#include "JsonWriter.h"

#include <cstdio>

JsonWriter::JsonWriter(std::ostream& out)
    : out_(out)
{
}

void JsonWriter::beforeValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!needComma_.empty()) {
        if (needComma_.back())
            out_ << ',';
        needComma_.back() = true;
    }
}

void JsonWriter::writeString(std::string_view latin1)
{
    out_ << '"';
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            out_ << '\\' << c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out_ << c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out_ << escape;
        }
    }
    out_ << '"';
}

JsonWriter& JsonWriter::open(char bracket)
{
    beforeValue();
    out_ << bracket;
    // A new container starts with no comma pending.
    needComma_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::close(char bracket)
{
    // This pops the entry that open() pushed, so every close must pair with an open.
    needComma_.pop_back();
    out_ << bracket;
    return *this;
}

JsonWriter& JsonWriter::beginObject() { return open('{'); }
JsonWriter& JsonWriter::endObject() { return close('}'); }
JsonWriter& JsonWriter::beginArray() { return open('['); }
JsonWriter& JsonWriter::endArray() { return close(']'); }

JsonWriter& JsonWriter::key(std::string_view name)
{
    beforeValue();
    writeString(name);
    out_ << ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(int64_t number)
{
    beforeValue();
    out_ << number;
    return *this;
}

JsonWriter& JsonWriter::value(bool flag)
{
    beforeValue();
    out_ << (flag ? "true" : "false");
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view latin1)
{
    beforeValue();
    writeString(latin1);
    return *this;
}
