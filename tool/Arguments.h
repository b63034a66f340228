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
    // Set for --help, -h, help [COMMAND] and --version: the text to print instead of running.
    std::optional<std::string> answer;
};

// Throws ToolError for an unknown command or option (naming the nearest one), an option the
// command does not take, or a missing or extra operand. `--` ends the options.
[[nodiscard]] Arguments ParseArguments(const std::vector<std::string>& words);

// True when the words ask for JSON (`--json` before any `--`), so that even a command line that
// fails to parse gets its error as JSON.
[[nodiscard]] bool WantsJson(const std::vector<std::string>& words);

// The text of `quorvane-save --help`, from which the manual page is made.
[[nodiscard]] std::string ToolHelp();

// A decimal integer from min to max; `what` names the value in the message of the ToolError it
// throws otherwise.
[[nodiscard]] int64_t ParseInteger(std::string_view text, int64_t min, int64_t max, std::string_view what);
