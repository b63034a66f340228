// SPDX-License-Identifier: MIT
#include "Arguments.h"

#include "CityFigures.h"
#include "ToolError.h"
#include "Version.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <string>

namespace {

// Words after -- are operands even if they begin with -. WantsJson stops looking at it, and
// leftOver drops it from the words the parser left over.
constexpr std::string_view EndOfOptions = "--";

// One option: its name as typed, what it does, and the member of Arguments it sets: a flag, or
// a text for an option that takes a value.
struct OptionText {
    std::string_view name;
    // A non-empty value name is also shown after the option in the help, as in "--slot SLOT".
    std::string_view value;  // the value's name, empty for a flag
    std::string_view help;
    // In each entry of Options exactly one of flag and text is set. CommandParser binds a text
    // option when text is set and a flag otherwise.
    bool Arguments::*flag = nullptr;
    std::optional<std::string> Arguments::*text = nullptr;
};

// ToolHelp lists the options in this order. Every name in a command's options appears here, which
// optionText relies on.
constexpr std::array<OptionText, 10> Options{{
    {"--json", "", "print the result as JSON (a failure too, on stderr)", &Arguments::json},
    {"--dry-run", "", "on an edit: list what it would change, write nothing", &Arguments::dryRun},
    {"--force", "", "edit a file in which no player record is found", &Arguments::force},
    {"--no-history", "", "on an edit: keep no copy of the bytes it replaces", &Arguments::noHistory},
    {"--owner", "SLOT", "only the cities of this owner", nullptr, &Arguments::owner},
    {"--slot", "SLOT", "the player slot, 0 to 31", nullptr, &Arguments::slot},
    {"--all", "", "every advance but 21, 43, 64 and 82, as \"Select All Advances\" does", &Arguments::all},
    {"--none", "", "no advance", &Arguments::none},
    {"--add", "LIST", "these advances: numbers or captions, comma-separated", nullptr, &Arguments::add},
    {"--remove", "LIST", "not these advances", nullptr, &Arguments::remove},
}};

// What every edit takes, and then its own options.
std::vector<std::string_view> editOptions(std::initializer_list<std::string_view> own = {})
{
    // The four options every edit shares come first, followed by the command's own.
    std::vector<std::string_view> options{"--json", "--dry-run", "--force", "--no-history"};
    options.insert(options.end(), own);
    return options;
}

struct Example {
    std::string_view command;
    std::string_view says;
};

// One command: what it takes and what it is for, with examples for its own --help.
struct CommandText {
    std::string_view name;
    CommandKind kind;
    // Shown after "Usage: quorvane-save NAME", both in the command's own help and in the tool's
    // list.
    std::string_view synopsis;  // its operands and options, as the help shows them
    // Name and help; "..." takes the rest, "[X]" may be left out.
    std::vector<std::pair<std::string_view, std::string_view>> operands;
    std::vector<std::string_view> options;
    std::string_view summary;
    // ToolHelp shows the front example of each command, so every command here has at least one.
    std::vector<Example> examples;
    std::string_view note = {};  // a paragraph of its own help, after the options
};

constexpr std::string_view FileHelp = "the savegame";
constexpr std::string_view FilesHelp = "the savegames; - reads one from standard input";

// What set-city's FIELD may be: the owner, and every figure of the city table.
std::string_view cityFieldsHelp()
{
    // Built once, on first call. The returned view points into this static string, so it stays
    // valid for the commands table that holds it. The text is CityOwnerName, then every
    // CityFigures field joined by commas.
    static const std::string text = [] {
        std::string help = std::string(CityOwnerName) + " (0 to 255) or a figure (32 bits): ";
        for (size_t f = 0; f < CityFigures.size(); ++f)
            help += (f == 0 ? "" : ", ") + std::string(CityFigures[f].field);
        return help + "; each field once";
    }();
    return text;
}

const std::vector<CommandText>& commands()
{
    // A static table, so the views handed out by findCommand and knownCommand stay valid for the
    // program's life. Its order is the order of the usage lines, the command list and the examples
    // in ToolHelp.
    static const std::vector<CommandText> table{
        {"info",
         CommandKind::Report,
         "FILE... [--json]",
         {{"FILE...", FilesHelp}},
         {"--json"},
         "size, flags, turn, year, AdvBase, players, number of cities",
         {{"quorvane-save info game.sav", "what the savegame holds"},
          {"quorvane-save info *.sav --json", "one JSON document for several savegames"}}},
        {"cities",
         CommandKind::Report,
         "FILE... [--owner SLOT] [--json]",
         {{"FILE...", FilesHelp}},
         {"--json", "--owner"},
         "every city (or one owner's) with its owner, name and figures",
         {{"quorvane-save cities game.sav --owner=1", "the cities of player 1"}}},
        {"advances",
         CommandKind::Report,
         "FILE... --slot SLOT [--json]",
         {{"FILE...", FilesHelp}},
         {"--json", "--slot"},
         "the 82 advances and whether that slot knows them",
         {{"quorvane-save advances game.sav --slot 1", "what player 1 knows"}}},
        {"set-turn",
         CommandKind::Edit,
         "FILE TURN [OPTION]...",
         {{"FILE", FileHelp}, {"TURN", "0 to 539"}},
         editOptions(),
         "sets the turn, 0 to 539, and its calendar year",
         {{"quorvane-save set-turn game.sav 200", "turn 200, in 850 A.D."},
          {"quorvane-save set-turn game.sav 200 --dry-run", "what it would change"}}},
        {"set-year",
         CommandKind::Edit,
         "FILE YEAR [OPTION]...",
         {{"FILE", FileHelp}, {"YEAR", "-32768 to 32767; below 0 is B.C."}},
         editOptions(),
         "sets the year, -32768 to 32767",
         {{"quorvane-save set-year game.sav 1850", "the year 1850 A.D."},
          {"quorvane-save set-year game.sav -- -3000", "a negative year after --"}}},
        {"set-advances",
         CommandKind::Edit,
         "FILE --slot SLOT MODE [OPTION]...",
         {{"FILE", FileHelp}},
         editOptions({"--slot", "--all", "--none", "--add", "--remove"}),
         "sets which advances a player knows",
         {{"quorvane-save set-advances game.sav --slot 1 --add Alphabet,Writing", "teaches player 1 two advances"},
          {"quorvane-save set-advances game.sav --slot=2 --remove 3,21", "player 2 forgets two"}},
         "MODE is one of --all, --none, --add LIST and --remove LIST."},
        {"set-city",
         CommandKind::Edit,
         "FILE INDEX FIELD=VALUE... [OPTION]...",
         {{"FILE", FileHelp}, {"INDEX", "the city's index, as cities lists it"}, {"FIELD=VALUE...", cityFieldsHelp()}},
         editOptions(),
         "sets a city's owner and figures",
         {{"quorvane-save set-city game.sav 0 culture=500 owner=2", "city 0's culture and owner"},
          {"quorvane-save set-city game.sav 3 income=-20 --json", "and list the changes as JSON"}}},
        {"apply",
         CommandKind::Edit,
         "FILE EDITS.json [OPTION]...",
         {{"FILE", FileHelp},
          {"EDITS.json", "the changes, as an edit's --json lists them; - reads them from standard input"}},
         editOptions(),
         "makes several edits in one load and one save, all or none",
         {{"quorvane-save apply game.sav edits.json", "every change in edits.json, or none"}},
         "EDITS.json holds an array of changes (or an edit's --json output, whose \"changes\" it takes), "
         "each an object with \"field\" and \"new\", and \"city\" or \"slot\" and \"advance\" where the field "
         "needs them: {\"field\": \"culture\", \"city\": 0, \"new\": 500}. \"old\" and \"offset\", where given, must "
         "match the file."},
        {"history",
         CommandKind::History,
         "FILE [--json]",
         {{"FILE", FileHelp}},
         {"--json"},
         "the kept versions of the savegame, newest first",
         {{"quorvane-save history game.sav", "what every save of it replaced"}}},
        {"restore",
         CommandKind::History,
         "FILE [VERSION] [--json]",
         {{"FILE", FileHelp},
          {"[VERSION]", "a number as history lists it, or a version's name; 1, the newest, if not given"}},
         {"--json"},
         "puts a kept version back; what it replaces is kept too",
         {{"quorvane-save restore game.sav", "undoes the last save"},
          {"quorvane-save restore game.sav 3", "puts back the third newest version"}}},
    };
    return table;
}

const OptionText& optionText(std::string_view name)
{
    // The result is dereferenced unchecked. Each name passed in comes either from a command's
    // options or from Options itself, and all of these appear in Options.
    return *std::find_if(Options.begin(), Options.end(), [&](const OptionText& o) { return o.name == name; });
}

// Edits needed to turn one word into the other (insert, delete, replace one letter).
size_t editDistance(std::string_view a, std::string_view b)
{
    // A one-row Levenshtein table. After step i, row[j] is the distance between the first i
    // letters of a and the first j of b. For example, "cites" against "cities" gives 1, one
    // insertion.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // diagonal carries the previous row's value at j - 1, which the in-place update has
        // already overwritten by the time j is reached.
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
    // best starts empty and bestDistance one past the limit, so only a candidate within the limit
    // is ever chosen. The strict < keeps the first of equally near candidates. For example,
    // "hsitory" has 7 letters, so 2 edits are allowed, and its distance from "history" is exactly
    // 2.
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
    // help is a command word too, so a typo of it is also offered a suggestion.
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
    if (c != nullptr)
        return *c;
    // A Windows user's "/?" or "/h": options begin with - there too.
    const std::string hint = name.starts_with('/') ? " (options begin with - or --: quorvane-save --help)"
                                                   : nearest(name, commandNames()) + " (see quorvane-save --help)";
    throw ToolError("unknown command '" + name + "'" + hint);
}

// The words of `text` in lines of at most `width` columns (a longer word stands alone).
std::vector<std::string> wrapped(std::string_view text, size_t width)
{
    // Starts with one empty line, so empty text gives one empty line. Each word is cut at the next
    // single space.
    std::vector<std::string> lines(1);
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        // A word goes on a new line only if the current line already holds something. A word
        // longer than the width therefore still lands on a line of its own. With width 10, "one
        // two three" gives "one two" and "three".
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width)
            lines.emplace_back();
        if (!lines.back().empty())
            lines.back() += ' ';
        lines.back() += word;
        // When the last word ends the text, end equals text.size(), so at passes the end and the
        // loop stops.
        at = end + 1;
    }
    return lines;
}

// The layout help2man reads: two columns (a word, two spaces, what it does) under each heading;
// what does not fit goes on the next lines, under the second column.
constexpr size_t Column = 18;

std::string row(std::string_view name, std::string_view help)
{
    std::string text = "  " + std::string(name);
    // Wrapping to HelpWidth - Column keeps each help line within HelpWidth once it is indented to
    // Column.
    const std::vector<std::string> lines = wrapped(help, HelpWidth - Column);
    // A name longer than 14 characters leaves no two-space gap before Column, so its help starts
    // on the next line. "FIELD=VALUE..." is 14 characters, 16 with the indent, and still fits.
    if (text.size() + 2 > Column) {
        text += "\n";
        text.append(Column, ' ');
    } else {
        text.resize(Column, ' ');
    }
    for (size_t k = 0; k < lines.size(); ++k)
        text += (k == 0 ? "" : std::string(Column, ' ')) + lines[k] + "\n";
    return text;
}

std::string paragraph(std::string_view text)
{
    std::string result;
    for (const std::string& line : wrapped(text, HelpWidth))
        result += line + "\n";
    return result;
}

std::string optionName(const OptionText& o)
{
    return std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value));
}

// Each example, and under it what it does: help2man then keeps one command a line.
std::string examplesText(const std::vector<Example>& examples)
{
    std::string text = "Examples:\n";
    for (const Example& e : examples)
        text += "  " + std::string(e.command) + "\n      " + std::string(e.says) + "\n";
    return text;
}

std::string commandHelp(const CommandText& c)
{
    // Capitalises the summary's first letter and adds a full stop. Every summary in the table is
    // non-empty, so front() is defined.
    std::string text = "Usage: quorvane-save " + std::string(c.name) + " " + std::string(c.synopsis) + "\n"
                       + paragraph(std::string(1, char(std::toupper(static_cast<unsigned char>(c.summary.front()))))
                                   + std::string(c.summary.substr(1)) + ".")
                       + "\nOperands:\n";
    for (const auto& [operand, help] : c.operands)
        text += row(operand, help);
    text += "\nOptions:\n";
    for (const std::string_view option : c.options)
        text += row(optionName(optionText(option)), optionText(option).help);
    // Every command's help ends its options with -h/--help, which set_help_flag installs in
    // CommandParser.
    text += row("-h, --help", "show this help");
    if (!c.note.empty())
        text += "\n" + paragraph(c.note);
    return text + "\n" + examplesText(c.examples);
}

// The parser of one command, its options and operands bound to `args`.
struct CommandParser {
    CLI::App app;
    // It stays empty when an optional operand such as VERSION is not given.
    std::string index;  // the one operand after FILE (set-city's first, restore's VERSION)
    // Collects the words of an operand ending in ... other than FILE, such as set-city's
    // FIELD=VALUE pairs.
    std::vector<std::string> rest;

    CommandParser(const CommandText& c, Arguments& args) : app(std::string(c.summary), std::string(c.name))
    {
        // A word starting with / is a path, on Windows too.
        app.allow_windows_style_options(false);
        app.set_help_flag("-h,--help", "show this help");
        for (const auto& [operand, help] : c.operands) {
            // "FILE..." gives the name FILE and takes many words. "[VERSION]" loses its brackets
            // and is optional. "FIELD=VALUE..." is bound as "FIELD=VALUE" into rest.
            const bool many = operand.ends_with("...");
            const bool optional = operand.starts_with('[');
            std::string_view bare = optional ? operand.substr(1, operand.size() - 2) : operand;
            const std::string name(many ? bare.substr(0, bare.find("...")) : bare);
            CLI::Option* option = nullptr;
            // A single FILE takes exactly one word, and the extra-args setting keeps it from
            // taking more, so the next operand goes to index.
            if (name == "FILE" && !many)
                option = app.add_option(name, args.files, std::string(help))->expected(1)->allow_extra_args(false);
            else if (name == "FILE")
                option = app.add_option(name, args.files, std::string(help))
                             ->expected(1, CLI::detail::expected_max_vector_size);
            else if (many)
                option =
                    app.add_option(name, rest, std::string(help))->expected(1, CLI::detail::expected_max_vector_size);
            else
                option = app.add_option(name, index, std::string(help));
            // An operand is required unless it is written in brackets.
            if (!optional)
                option->required();
            option->type_name("");
        }
        for (const std::string_view option : c.options) {
            const OptionText& o = optionText(option);
            const std::string name(o.name);
            const std::string help(o.help);
            if (o.text != nullptr) {
                // The lambda keeps a reference into args. args outlives the parser in
                // parseCommand, where both live.
                std::optional<std::string>& value = args.*o.text;
                app.add_option_function<std::string>(
                       name, [&value](const std::string& v) { value = v; }, help)
                    ->type_name(std::string(o.value))
                    ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
            } else {
                app.add_flag(name, args.*o.flag, help)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
            }
        }
    }
};

std::vector<std::string_view> optionNames(const CommandText& c)
{
    std::vector<std::string_view> names(c.options.begin(), c.options.end());
    // Adding --help lets a typo of it also receive a suggestion in leftOver.
    names.push_back("--help");
    return names;
}

bool looksLikeOption(const std::string& word)
{
    // A lone - is no option, since it stands for standard input as FILE. A negative number such as
    // -3000 counts as one, hence the -- in set-year's example.
    return word.size() > 1 && word.front() == '-';
}

// The first word the parser could not place, as a message: an unknown option (and the nearest
// one) or an operand too many.
std::optional<std::string> leftOver(const CommandText& c, const std::vector<std::string>& left)
{
    std::vector<std::string> unplaced;
    // CLI11 lists the `--` it took among the words left over.
    std::copy_if(left.begin(), left.end(), std::back_inserter(unplaced),
                 [](const std::string& w) { return w != EndOfOptions; });
    // All words are scanned for an option before any extra operand is reported, so an unknown
    // option wins even if it comes later.
    for (const std::string& word : unplaced) {
        if (looksLikeOption(word)) {
            // The text after = is dropped, so --slto=1 is checked as --slto.
            const std::string name = word.substr(0, word.find('='));
            std::string hint = nearest(name, optionNames(c));
            // If no option of this command is near, the message names the commands that take the
            // option as typed. For example, "info game.sav --slot=1" gives "info takes no option
            // --slot (advances, set-advances take it)".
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
    // Lists only required operands: set-turn gives "FILE TURN" and restore gives "FILE".
    std::string names;
    for (const auto& operand : c.operands)
        if (!operand.first.starts_with('['))
            names += (names.empty() ? "" : " ") + std::string(operand.first);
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
        args.answer = commandHelp(c);
        return args;
    } catch (const CLI::ParseError& e) {
        // The causes are tried from the most specific down. Left-over words come first, then an
        // option given twice, then a missing or ill-counted operand. Any other error carries
        // CLI11's own message after the command's name.
        if (const auto message = leftOver(c, parser.app.remaining()))
            throw ToolError(*message);
        for (const CLI::Option* option : parser.app.get_options())
            if (option->count() > 1 && option->get_name().starts_with("--"))
                throw ToolError(std::string(c.name) + ": " + option->get_name() + " is given twice");
        if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr
            || dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr)
            throw ToolError(std::string(c.name) + " needs " + operandNames(c) + " (see quorvane-save "
                            + std::string(c.name) + " --help)");
        throw ToolError(std::string(c.name) + ": " + e.what());
    }
    // A parse can succeed and still leave words that no option or operand took.
    if (const auto message = leftOver(c, parser.app.remaining()))
        throw ToolError(*message);
    // A command with more than one operand always gets a slot for index, even when it is empty.
    // Restore without VERSION thus gets an empty second operand, while info, with only FILE, gets
    // none.
    if (!parser.index.empty() || c.operands.size() > 1)
        args.operands.push_back(parser.index);
    if (!parser.rest.empty())
        args.operands.insert(args.operands.end(), parser.rest.begin(), parser.rest.end());
    return args;
}

}  // namespace

CommandKind KindOf(std::string_view command)
{
    const CommandText* c = findCommand(command);
    // A name that is not in the table is treated as a report.
    return c ? c->kind : CommandKind::Report;
}

std::vector<std::string_view> CommandNames()
{
    return commandNames();
}

std::vector<std::string_view> OptionNamesOf(std::string_view command)
{
    const CommandText* c = findCommand(command);
    // The names include --help, and an unknown command gets none.
    return c ? optionNames(*c) : std::vector<std::string_view>{};
}

std::string ToolHelp()
{
    std::string text;
    // The first command's line starts with "Usage:" and each later one with "  or:  ", so the
    // lines line up.
    for (const CommandText& c : commands())
        text += std::string(text.empty() ? "Usage: " : "  or:  ") + "quorvane-save " + std::string(c.name) + " "
                + std::string(c.synopsis) + "\n";
    text += "  or:  quorvane-save help [COMMAND]\n"
            + paragraph("Reads and edits savegames of the strategy game Quorvane with the editor's own rules. A "
                        "report only reads the file; an edit sets the saved-by-editor bit as the editor's save does, "
                        "writes the file atomically and keeps the bytes it replaced as a version (history, restore).")
            + "\nCommands:\n";
    for (const CommandText& c : commands())
        text += row(c.name, c.summary);
    text += row("help", "this help, or with COMMAND that command's help and examples") + "\n";
    // Explains each many-word operand other than FILE..., naming it up to its =. This gives
    // "set-city's FIELD is ...".
    for (const CommandText& c : commands())
        for (const auto& [operand, help] : c.operands)
            if (operand.ends_with("...") && operand != "FILE...")
                text += paragraph(std::string(c.name) + "'s " + std::string(operand.substr(0, operand.find('=')))
                                  + " is " + std::string(help) + ".");
    text += "\n"
            + paragraph("The reports take FILE... (- is standard input); MODE is one of --all, --none, --add LIST "
                        "and --remove LIST; an edit's OPTIONs are --dry-run, --json, --force and --no-history.");
    text += "\nOptions:\n";
    for (const OptionText& o : Options)
        text += row(optionName(o), o.help);
    text += row("-h, --help", "show this help; after a command, that command's help")
            + row("--version", "show the version")
            + row("--", "end the options: what follows is an operand even if it begins with -") + "\n"
            + paragraph("Options go before or after the operands; --slot=1 is --slot 1. Exit status: 0 success, 1 "
                        "refusal or bad usage, 2 file error; a failed command writes nothing to the savegame.")
            + "\n";
    std::vector<Example> examples;
    for (const CommandText& c : commands())
        examples.push_back(c.examples.front());
    return text + examplesText(examples);
}

bool WantsJson(const std::vector<std::string>& words)
{
    // Only words before -- count, so a --json given as an operand after -- does not ask for JSON.
    const auto end = std::find(words.begin(), words.end(), EndOfOptions);
    return std::find(words.begin(), end, "--json") != end;
}

Arguments ParseArguments(const std::vector<std::string>& words)
{
    Arguments args;
    // first is the first word that does not look like an option. Words before it are options given
    // before any command.
    const auto first =
        std::find_if(words.begin(), words.end(), [](const std::string& w) { return !looksLikeOption(w); });
    const auto asked = [&](std::string_view option) { return std::find(words.begin(), first, option) != first; };
    // --version is checked before --help, so it wins when both come before the command.
    if (asked("--version")) {
        args.answer = std::string("quorvane-save ").append(ProgramVersion).append("\n");
        return args;
    }
    // A lone "help" asks for the tool's help. "help COMMAND" goes on below.
    if (asked("--help") || asked("-h") || (first != words.end() && *first == "help" && first + 1 == words.end())) {
        args.answer = ToolHelp();
        return args;
    }
    // If no command word exists at all, first is the end. With at least one word, that still
    // differs from begin and is refused here.
    if (first != words.begin())
        throw ToolError("the command comes first: quorvane-save COMMAND FILE ... (see quorvane-save --help)");
    if (words.empty())
        throw ToolError("no command given (see quorvane-save --help)");
    // words[1] exists here, because a lone help already returned above.
    if (words[0] == "help")
        return parseCommand(knownCommand(words[1]), {"--help"});
    return parseCommand(knownCommand(words[0]), {words.begin() + 1, words.end()});
}

int64_t ParseInteger(std::string_view text, int64_t min, int64_t max, std::string_view what)
{
    const std::string range = std::to_string(min) + " to " + std::to_string(max);
    std::string_view digits = text;
    // Only one plus sign is stripped. After "++5" a second + remains, and the front() check below
    // refuses it, since from_chars does not accept +.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // It is a number only if every character was read. "5 " and "1.5" leave characters unread and
    // are refused as not whole.
    const bool number = !digits.empty() && digits.front() != '+' && end == digits.data() + digits.size();
    if (!number || error == std::errc::invalid_argument)
        throw ToolError(std::string(what) + " must be a whole number from " + range + ", not '" + std::string(text)
                        + "'");
    // A number too large for int64_t is reported as out of range, like one beyond the bounds. For
    // example, ParseInteger("600", 0, 539, "turn") gives "turn 600 is outside 0 to 539".
    if (error == std::errc::result_out_of_range || value < min || value > max)
        throw ToolError(std::string(what) + " " + std::string(text) + " is outside " + range);
    return value;
}
