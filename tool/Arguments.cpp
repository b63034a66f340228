// SPDX-License-Identifier: MIT
#include "Arguments.h"

#include "ToolError.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

struct CommandRule {
    std::string_view name;
    std::string_view options;  // the options it takes, each between spaces
    size_t minOperands;
    size_t maxOperands;
    std::string_view operands;  // their names, for the message when they are missing
};

constexpr std::array<CommandRule, 7> Commands{{
    {"info", " --json ", 0, 0, ""},
    {"cities", " --json --owner ", 0, 0, ""},
    {"advances", " --json --slot ", 0, 0, ""},
    {"set-turn", " --dry-run ", 1, 1, "TURN"},
    {"set-year", " --dry-run ", 1, 1, "YEAR"},
    {"set-advances", " --dry-run --slot --all --none --add --remove ", 0, 0, ""},
    {"set-city", " --dry-run ", 2, SIZE_MAX, "INDEX FIELD=VALUE..."},
}};

const CommandRule& findCommand(const std::string& name)
{
    for (const CommandRule& rule : Commands)
        if (rule.name == name)
            return rule;
    throw ToolError("unknown command '" + name + "' (see quorvane-save --help)");
}

bool takesOption(const CommandRule& rule, std::string_view option)
{
    return rule.options.find(" " + std::string(option) + " ") != std::string_view::npos;
}

} // namespace

Arguments ParseArguments(const std::vector<std::string>& words)
{
    if (words.empty())
        throw ToolError("no command given (see quorvane-save --help)");
    Arguments args;
    args.command = words[0];
    const CommandRule& rule = findCommand(args.command);

    std::vector<std::string> positional;
    for (size_t w = 1; w < words.size(); ++w) {
        const std::string& word = words[w];
        if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
            positional.push_back(word);
            continue;
        }
        if (!takesOption(rule, word))
            throw ToolError(args.command + " takes no option " + word);
        const auto valueOf = [&]() {
            if (w + 1 >= words.size())
                throw ToolError(word + " needs a value");
            return words[++w];
        };
        if (word == "--json")
            args.json = true;
        else if (word == "--dry-run")
            args.dryRun = true;
        else if (word == "--all")
            args.all = true;
        else if (word == "--none")
            args.none = true;
        else if (word == "--owner")
            args.owner = valueOf();
        else if (word == "--slot")
            args.slot = valueOf();
        else if (word == "--add")
            args.add = valueOf();
        else if (word == "--remove")
            args.remove = valueOf();
    }

    if (positional.empty())
        throw ToolError(args.command + " needs the savegame FILE");
    args.file = positional[0];
    args.operands.assign(positional.begin() + 1, positional.end());
    if (args.operands.size() < rule.minOperands)
        throw ToolError(args.command + " needs FILE " + std::string(rule.operands));
    if (args.operands.size() > rule.maxOperands)
        throw ToolError(args.command + " takes no operand '" + args.operands[rule.maxOperands] + "'");
    return args;
}

int64_t ParseInteger(std::string_view text, int64_t min, int64_t max, std::string_view what)
{
    const std::string range = std::to_string(min) + " to " + std::to_string(max);
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const bool number = !digits.empty() && digits.front() != '+' && end == digits.data() + digits.size();
    if (!number || error == std::errc::invalid_argument)
        throw ToolError(std::string(what) + " must be a whole number from " + range + ", not '" + std::string(text) + "'");
    if (error == std::errc::result_out_of_range || value < min || value > max)
        throw ToolError(std::string(what) + " " + std::string(text) + " is outside " + range);
    return value;
}
