// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The command line of quorvane-save, split into the command, the savegames and what follows them.
struct Arguments {
    std::string command;
    std::vector<std::string> files;     // the savegame; the reports take several, "-" for standard input
    std::vector<std::string> operands;  // the words after FILE that are not options
    bool json = false;
    bool dryRun = false;
    bool force = false;
    bool noHistory = false;
    bool all = false;
    bool none = false;
    std::optional<std::string> owner;
    std::optional<std::string> slot;
    std::optional<std::string> add;
    std::optional<std::string> remove;
    // Set for --help, -h, help [COMMAND] and --version: the text to print instead of running.
    std::optional<std::string> answer;

    [[nodiscard]] const std::string& file() const { return files.front(); }
};

// What the commands are for.
enum class CommandKind { Report, Edit, History };
[[nodiscard]] CommandKind KindOf(std::string_view command);

// Throws ToolError for an unknown command or option (naming the nearest one), an option the
// command does not take or gives twice, or a missing or extra operand. `--` ends the options.
// Options are `-x` and `--xx` only, on Windows too: a word starting with `/` is a path.
[[nodiscard]] Arguments ParseArguments(const std::vector<std::string>& words);

// True when the words ask for JSON (`--json` before any `--`), so that even a command line that
// fails to parse gets its error as JSON.
[[nodiscard]] bool WantsJson(const std::vector<std::string>& words);

// The text of `quorvane-save --help`, from which the manual page is made; no line is wider than
// HelpWidth columns.
inline constexpr size_t HelpWidth = 80;
[[nodiscard]] std::string ToolHelp();

// The commands, and the options one command takes (its --help included), for the completion.
[[nodiscard]] std::vector<std::string_view> CommandNames();
[[nodiscard]] std::vector<std::string_view> OptionNamesOf(std::string_view command);

// A decimal integer from min to max; `what` names the value in the message of the ToolError it
// throws otherwise.
[[nodiscard]] int64_t ParseInteger(std::string_view text, int64_t min, int64_t max, std::string_view what);
