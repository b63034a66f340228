// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The command line of quorvane-save, split into the command, the savegame and what follows it.
struct Arguments {
    std::string command;
    std::string file;
    std::vector<std::string> operands;  // the words after FILE that are not options
    bool json = false;
    bool dryRun = false;
    bool all = false;
    bool none = false;
    std::optional<std::string> owner;
    std::optional<std::string> slot;
    std::optional<std::string> add;
    std::optional<std::string> remove;
};

// Throws ToolError for an unknown option, an option the command does not take, or a missing operand.
Arguments ParseArguments(const std::vector<std::string>& words);

// A decimal integer from min to max; `what` names the value in the message of the ToolError it
// throws otherwise.
int64_t ParseInteger(std::string_view text, int64_t min, int64_t max, std::string_view what);
