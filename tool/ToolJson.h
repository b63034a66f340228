// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The tool's JSON: members in the order they are set, as the man page lists them.
using Json = nlohmann::ordered_json;

// Every JSON document the tool prints carries this under "format"; it grows when a member changes
// its meaning or goes away, not when one is added.
inline constexpr int JsonFormatVersion = 1;

// An object holding only the format version, for a command to add its members to.
[[nodiscard]] Json NewJsonDocument();

// The document on one line and in ASCII (every other character as a \u escape), ended by a newline.
// Bytes of its strings that are not valid UTF-8 are replaced by U+FFFD.
[[nodiscard]] std::string JsonText(const Json& document);
