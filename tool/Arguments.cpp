// SPDX-License-Identifier: MIT
#include "Arguments.h"

#include "ToolError.h"
#include "Version.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>

namespace {

constexpr std::string_view EndOfOptions = "--";

// One option: its name as typed, what it does, and the member of Arguments it sets: a flag, or
// a text for an option that takes a value.
struct OptionText {
    std::string_view name;
    std::string_view value;  // the value's name, empty for a flag
    std::string_view help;
    bool Arguments::*flag = nullptr;
    std::optional<std::string> Arguments::*text = nullptr;
};

constexpr std::array<OptionText, 8> Options{{
    {"--json", "", "print the result as JSON (a failure too, on stderr)", &Arguments::json},
    {"--dry-run", "", "on an edit: list what it would change, write nothing", &Arguments::dryRun},
    {"--owner", "SLOT", "only the cities of this owner", nullptr, &Arguments::owner},
    {"--slot", "SLOT", "the player slot, 0 to 31", nullptr, &Arguments::slot},
    {"--all", "", "every advance but 21, 43, 64 and 82, as \"Select All Advances\" does", &Arguments::all},
    {"--none", "", "no advance", &Arguments::none},
    {"--add", "LIST", "these advances: numbers or captions, comma-separated", nullptr, &Arguments::add},
    {"--remove", "LIST", "not these advances", nullptr, &Arguments::remove},
}};

// One command: what it takes and what it is for, with examples for its own --help.
struct CommandText {
    std::string_view name;
    std::string_view synopsis;  // its operands and options, as the help shows them
    std::vector<std::pair<std::string_view, std::string_view>> operands;  // name and help; "..." takes the rest
    std::vector<std::string_view> options;
    std::string_view summary;
    std::vector<std::string_view> examples;
};

const std::vector<CommandText>& commands()
{
    static const std::vector<CommandText> table{
        {"info", "FILE [--json]", {}, {"--json"},
         "size, flags, turn, year, AdvBase, players and the number of cities",
         {"quorvane-save info game.sav", "quorvane-save info game.sav --json"}},
        {"cities", "FILE [--owner SLOT] [--json]", {}, {"--json", "--owner"},
         "every city (or one owner's): index, offset, owner, name and the twelve figures",
         {"quorvane-save cities game.sav --owner=1"}},
        {"advances", "FILE --slot SLOT [--json]", {}, {"--json", "--slot"},
         "the 82 advances and whether that slot knows them",
         {"quorvane-save advances game.sav --slot 1"}},
        {"set-turn", "FILE TURN [--dry-run] [--json]", {{"TURN", "0 to 539"}}, {"--json", "--dry-run"},
         "sets the turn, 0 to 539, and its calendar year",
         {"quorvane-save set-turn game.sav 200", "quorvane-save set-turn game.sav 200 --dry-run"}},
        {"set-year", "FILE YEAR [--dry-run] [--json]", {{"YEAR", "-32768 to 32767; below 0 is B.C."}}, {"--json", "--dry-run"},
         "sets the year, -32768 to 32767",
         {"quorvane-save set-year game.sav 1850", "quorvane-save set-year game.sav -- -3000"}},
        {"set-advances", "FILE --slot SLOT (--all | --none | --add LIST | --remove LIST) [--dry-run] [--json]", {},
         {"--json", "--dry-run", "--slot", "--all", "--none", "--add", "--remove"},
         "sets which advances a player knows",
         {"quorvane-save set-advances game.sav --slot 1 --add \"Alphabet,Writing\"",
          "quorvane-save set-advances game.sav --slot=2 --remove 3,21"}},
        {"set-city", "FILE INDEX FIELD=VALUE... [--dry-run] [--json]",
         {{"INDEX", "the city's index, as cities lists it"},
          {"FIELD=VALUE...", "owner (0 to 255) or a figure (32 bits): culture, food_use, food_store, food_total, "
                             "production_waste, production_eff, production_total, corruption, happiness, "
                             "research, income, commerce_total"}},
         {"--json", "--dry-run"},
         "sets a city's owner and figures",
         {"quorvane-save set-city game.sav 0 culture=500 owner=2", "quorvane-save set-city game.sav 3 income=-20 --json"}},
    };
    return table;
}

const OptionText& optionText(std::string_view name)
{
    return *std::find_if(Options.begin(), Options.end(), [&](const OptionText& o) { return o.name == name; });
}

// Edits needed to turn one word into the other (insert, delete, replace one letter).
size_t editDistance(std::string_view a, std::string_view b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// " (did you mean 'x'?)" for the nearest candidate a typo could have come from, or nothing.
template <typename Names>
std::string nearest(std::string_view word, const Names& candidates)
{
    // A third of the word's letters may be wrong: enough for a typo, too few to suggest at random.
    const size_t allowed = std::max<size_t>(1, word.size() / 3);
    std::string_view best;
    size_t bestDistance = allowed + 1;
    for (const std::string_view candidate : candidates) {
        const size_t distance = editDistance(word, candidate);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best.empty() ? std::string() : " (did you mean '" + std::string(best) + "'?)";
}

std::vector<std::string_view> commandNames()
{
    std::vector<std::string_view> names;
    for (const CommandText& c : commands())
        names.push_back(c.name);
    names.push_back("help");
    return names;
}

const CommandText* findCommand(std::string_view name)
{
    for (const CommandText& c : commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

const CommandText& knownCommand(const std::string& name)
{
    const CommandText* c = findCommand(name);
    if (c == nullptr)
        throw ToolError("unknown command '" + name + "'" + nearest(name, commandNames()) + " (see quorvane-save --help)");
    return *c;
}

std::string commandHelp(const CommandText& c, const std::string& optionsHelp)
{
    std::string text = "Usage: quorvane-save " + std::string(c.name) + " " + std::string(c.synopsis) + "\n"
                       + std::string(c.summary) + "\n\n" + optionsHelp + "\nExamples:\n";
    for (const std::string_view example : c.examples)
        text += "  " + std::string(example) + "\n";
    return text;
}

// The parser of one command, its options and operands bound to `args`.
struct CommandParser {
    CLI::App app;
    std::string index;  // set-city's first operand, or the one operand of set-turn and set-year
    std::vector<std::string> rest;

    CommandParser(const CommandText& c, Arguments& args)
        : app(std::string(c.summary), std::string(c.name))
    {
        app.set_help_flag("-h,--help", "show this help");
        app.add_option("FILE", args.file, "the savegame")->required()->type_name("");
        for (const auto& [operand, help] : c.operands) {
            const std::string name(operand.substr(0, operand.find("...")));
            if (operand.ends_with("..."))
                app.add_option(name, rest, std::string(help))->required()->expected(1, CLI::detail::expected_max_vector_size)->type_name("");
            else
                app.add_option(name, index, std::string(help))->required()->type_name("");
        }
        for (const std::string_view option : c.options) {
            const OptionText& o = optionText(option);
            const std::string name(o.name);
            const std::string help(o.help);
            if (o.text != nullptr) {
                std::optional<std::string>& value = args.*o.text;
                app.add_option_function<std::string>(name, [&value](const std::string& v) { value = v; }, help)
                    ->type_name(std::string(o.value));
            } else {
                app.add_flag(name, args.*o.flag, help);
            }
        }
    }

    [[nodiscard]] std::string help() const
    {
        // CLI11's own usage line and description are replaced by ours; its option list stays.
        const std::string full = app.help("", CLI::AppFormatMode::Normal);
        const size_t options = full.find("Positionals:");
        return options == std::string::npos ? full : full.substr(options);
    }
};

std::vector<std::string_view> optionNames(const CommandText& c)
{
    std::vector<std::string_view> names(c.options.begin(), c.options.end());
    names.push_back("--help");
    return names;
}

bool looksLikeOption(const std::string& word)
{
    return word.size() > 1 && word.front() == '-';
}

// The first word the parser could not place, as a message: an unknown option (and the nearest
// one) or an operand too many.
std::optional<std::string> leftOver(const CommandText& c, const std::vector<std::string>& left)
{
    std::vector<std::string> unplaced;
    // CLI11 lists the `--` it took among the words left over.
    std::copy_if(left.begin(), left.end(), std::back_inserter(unplaced), [](const std::string& w) { return w != EndOfOptions; });
    for (const std::string& word : unplaced) {
        if (looksLikeOption(word)) {
            const std::string name = word.substr(0, word.find('='));
            std::string hint = nearest(name, optionNames(c));
            if (hint.empty()) {
                std::string takers;
                for (const CommandText& other : commands())
                    if (std::find(other.options.begin(), other.options.end(), name) != other.options.end())
                        takers += (takers.empty() ? "" : ", ") + std::string(other.name);
                if (!takers.empty())
                    hint = " (" + takers + " take it)";
            }
            return std::string(c.name) + " takes no option " + name + hint;
        }
    }
    if (!unplaced.empty())
        return std::string(c.name) + " takes no operand '" + unplaced.front() + "'";
    return std::nullopt;
}

std::string operandNames(const CommandText& c)
{
    std::string names = "FILE";
    for (const auto& operand : c.operands)
        names += " " + std::string(operand.first);
    return names;
}

Arguments parseCommand(const CommandText& c, std::vector<std::string> words)
{
    Arguments args;
    args.command = c.name;
    CommandParser parser(c, args);
    std::reverse(words.begin(), words.end());  // CLI11 takes the words last first
    try {
        parser.app.parse(words);
    } catch (const CLI::CallForHelp&) {
        args.answer = commandHelp(c, parser.help());
        return args;
    } catch (const CLI::ParseError& e) {
        if (const auto message = leftOver(c, parser.app.remaining()))
            throw ToolError(*message);
        if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr
            || dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr)
            throw ToolError(std::string(c.name) + " needs " + operandNames(c) + " (see quorvane-save "
                            + std::string(c.name) + " --help)");
        throw ToolError(std::string(c.name) + ": " + e.what());
    }
    if (const auto message = leftOver(c, parser.app.remaining()))
        throw ToolError(*message);
    if (!c.operands.empty())
        args.operands.push_back(parser.index);
    args.operands.insert(args.operands.end(), parser.rest.begin(), parser.rest.end());
    return args;
}

} // namespace

std::string ToolHelp()
{
    // The layout help2man reads: "Usage:" and "or:" lines, then two columns (a word, two spaces,
    // what it does) under each heading.
    constexpr size_t Column = 18;
    const auto row = [Column](std::string_view name, std::string_view help) {
        std::string line = "  " + std::string(name);
        line.resize(std::max(Column, line.size() + 2), ' ');
        return line + std::string(help) + "\n";
    };
    std::string text;
    for (const CommandText& c : commands())
        text += std::string(text.empty() ? "Usage: " : "  or:  ") + "quorvane-save " + std::string(c.name) + " "
              + std::string(c.synopsis) + "\n";
    text += "  or:  quorvane-save help [COMMAND]\n"
            "Reads and edits savegames of the strategy game Quorvane with the editor's own rules. A report only\n"
            "reads the file; an edit sets the saved-by-editor bit as the editor's save does and writes the file\n"
            "atomically.\n\nCommands:\n";
    for (const CommandText& c : commands())
        text += row(c.name, c.summary);
    text += row("help", "this help, or with COMMAND that command's help and examples") + "\n";
    for (const CommandText& c : commands())
        for (const auto& [operand, help] : c.operands)
            if (operand.ends_with("..."))
                text += std::string(c.name) + "'s " + std::string(operand.substr(0, operand.find('='))) + " is "
                      + std::string(help) + ".\n";
    text += "\nOptions:\n";
    for (const OptionText& o : Options)
        text += row(std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value)), o.help);
    text += row("-h, --help", "show this help; after a command, that command's help")
          + row("--version", "show the version")
          + row("--", "end the options: what follows is an operand even if it begins with -")
          + "\nOptions go before or after the operands; --slot=1 is --slot 1.\n"
            "Exit status: 0 success, 1 refusal or bad usage, 2 file error; a failed command writes nothing\n"
            "to the savegame.\n\nExamples:\n";
    for (const CommandText& c : commands())
        text += "  " + std::string(c.examples.front()) + "\n";
    return text;
}

bool WantsJson(const std::vector<std::string>& words)
{
    const auto end = std::find(words.begin(), words.end(), EndOfOptions);
    return std::find(words.begin(), end, "--json") != end;
}

Arguments ParseArguments(const std::vector<std::string>& words)
{
    Arguments args;
    const auto first = std::find_if(words.begin(), words.end(), [](const std::string& w) { return !looksLikeOption(w); });
    const auto asked = [&](std::string_view option) {
        return std::find(words.begin(), first, option) != first;
    };
    if (asked("--version")) {
        args.answer = std::string("quorvane-save ").append(ProgramVersion).append("\n");
        return args;
    }
    if (asked("--help") || asked("-h") || (first != words.end() && *first == "help" && first + 1 == words.end())) {
        args.answer = ToolHelp();
        return args;
    }
    if (first != words.begin())
        throw ToolError("the command comes first: quorvane-save COMMAND FILE ... (see quorvane-save --help)");
    if (words.empty())
        throw ToolError("no command given (see quorvane-save --help)");
    if (words[0] == "help")
        return parseCommand(knownCommand(words[1]), {"--help"});
    return parseCommand(knownCommand(words[0]), {words.begin() + 1, words.end()});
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
