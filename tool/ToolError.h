// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

// A command the tool refuses (bad usage, a value out of range, a protected savegame): exit status 1,
// the message on stderr. File errors travel as the document's FileError and give exit status 2.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
