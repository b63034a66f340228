// SPDX-License-Identifier: MIT
// quorvane-save: reads and edits Quorvane savegames from the command line, with the document's
// rules, the window's load and the window's save.
#include "Arguments.h"
#include "Edits.h"
#include "Reports.h"
#include "SaveDocument.h"
#include "ToolError.h"
#include "ToolLoad.h"
#include "Utf8CommandLine.h"
#include "Version.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* Usage = R"(Usage: quorvane-save COMMAND FILE [ARGUMENTS] [OPTIONS]

Reading:
  info FILE [--json]                      size, flags, turn, year, AdvBase, players, city count
  cities FILE [--owner SLOT] [--json]     every city (or one owner's): index, offset, owner,
                                          name and the twelve figures
  advances FILE --slot SLOT [--json]      the 82 advances and whether that slot knows them

Editing (each sets the saved-by-editor bit as a save does and writes the file atomically):
  set-turn FILE TURN                      turn 0 to 539 and its calendar year
  set-year FILE YEAR                      year -32768 to 32767
  set-advances FILE --slot SLOT (--all | --none | --add LIST | --remove LIST)
                                          LIST: advance numbers or captions, comma-separated;
                                          --all leaves 21, 43, 64 and 82 as they are
  set-city FILE INDEX FIELD=VALUE...      owner (0 to 255) and the figures culture,
                                          food_use, food_store, food_total, production_waste,
                                          production_eff, production_total, corruption,
                                          happiness, research, income, commerce_total
  --dry-run                               on an edit: list the bytes it would change, write nothing

  --help, --version

Exit status: 0 success, 1 refusal or bad usage, 2 file error. A failed command writes nothing.
)";

int run(const Arguments& args)
{
    // The document is 20 MiB of lazily zeroed pages: on the heap, as the editor keeps its own in
    // static storage.
    auto document = std::make_unique<SaveDocument>();
    SaveDocument& d = *document;
    const bool edit = args.command.rfind("set-", 0) == 0;
    const std::vector<PlayerEntry> players = LoadForTool(d, args.file, edit ? LoadPurpose::Edit : LoadPurpose::Report);

    if (args.command == "info") {
        PrintInfo(d, players, args.json, std::cout);
    } else if (args.command == "cities") {
        std::optional<int> owner;
        if (args.owner)
            owner = static_cast<int>(ParseInteger(*args.owner, 0, 255, "owner SLOT"));
        PrintCities(d, owner, args.json, std::cout);
    } else if (args.command == "advances") {
        if (!args.slot)
            throw ToolError("advances needs --slot SLOT");
        PrintAdvances(d, static_cast<int>(ParseInteger(*args.slot, 0, PlayerSlots - 1, "SLOT")), args.json, std::cout);
    } else {
        const std::vector<uint8_t> loaded = args.dryRun ? LoadedBytes(d.Image) : std::vector<uint8_t>{};
        if (args.command == "set-turn")
            EditTurn(d, args);
        else if (args.command == "set-year")
            EditYear(d, args);
        else if (args.command == "set-advances")
            EditAdvances(d, args);
        else
            EditCity(d, args);
        FinishEdit(d, loaded, args.dryRun, std::cout);
    }
    std::cout.flush();
    return std::cout ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    UseUtf8Console();
    std::vector<std::string> words;
    try {
        words = Utf8Arguments(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "quorvane-save: " << e.what() << "\n";
        return 1;
    }
    for (const std::string& word : words) {
        if (word == "--help") {
            std::cout << Usage;
            return 0;
        }
        if (word == "--version") {
            std::cout << "quorvane-save " << ProgramVersion << "\n";
            return 0;
        }
    }
    try {
        return run(ParseArguments(words));
    } catch (const ToolError& e) {
        std::cerr << "quorvane-save: " << e.what() << "\n";
        return 1;
    } catch (const FileError& e) {
        std::cerr << "quorvane-save: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "quorvane-save: " << e.what() << "\n";
        return 2;
    }
}
