// SPDX-License-Identifier: MIT
// quorvane-save: reads and edits Quorvane savegames from the command line, with the document's
// rules, the window's load and the window's save.
#include "Arguments.h"
#include "Edits.h"
#include "FileSystem.h"
#include "Reports.h"
#include "SaveDocument.h"
#include "ToolError.h"
#include "ToolJson.h"
#include "ToolLoad.h"
#include "ToolOutput.h"
#include "Utf8CommandLine.h"
#include "Version.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The documented exit statuses.
constexpr int Success = 0;
constexpr int Refused = 1;
constexpr int FileFailed = 2;

// What the command prints, made before any of it is written: a report that fails halfway prints
// nothing, and an edit's output follows its save.
std::string run(const Arguments& args)
{
    // The document is 20 MiB of lazily zeroed pages: on the heap, as the editor keeps its own in
    // static storage.
    auto document = std::make_unique<SaveDocument>();
    SaveDocument& d = *document;
    const bool edit = args.command.starts_with("set-");
    const std::vector<PlayerEntry> players = LoadForTool(d, args.file, edit ? LoadPurpose::Edit : LoadPurpose::Report);

    if (args.command == "info")
        return InfoReport(d, players, args.json);
    if (args.command == "cities") {
        std::optional<int> owner;
        if (args.owner)
            owner = static_cast<int>(ParseInteger(*args.owner, 0, 255, "owner SLOT"));
        return CitiesReport(d, owner, args.json);
    }
    if (args.command == "advances") {
        if (!args.slot)
            throw ToolError("advances needs --slot SLOT");
        return AdvancesReport(d, static_cast<int>(ParseInteger(*args.slot, 0, PlayerSlots - 1, "SLOT")), args.json);
    }
    const std::vector<uint8_t> loaded = args.dryRun ? LoadedBytes(d.Image) : std::vector<uint8_t>{};
    std::vector<FieldChange> fields = args.command == "set-turn" ? EditTurn(d, args)
                                    : args.command == "set-year" ? EditYear(d, args)
                                    : args.command == "set-advances" ? EditAdvances(d, args)
                                                                     : EditCity(d, args);
    RefuseFieldsPastTheFile(d.Image, fields, args.file);
    return FinishEdit(d, std::move(fields), loaded, args);
}

int fail(int status, const std::string& message, bool json)
{
    if (json) {
        Json error = NewJsonDocument();
        error["error"] = {{"message", message}, {"exit_status", status}};
        std::cerr << JsonText(error);
    } else {
        std::cerr << "quorvane-save: " << message << "\n";
    }
    return status;
}

int print(const std::string& text, bool json, bool afterAnEdit)
{
    std::string reason;
    switch (WriteOutput(text, reason)) {
    case OutputResult::Written:
    case OutputResult::ReaderGone:
        return Success;
    case OutputResult::Failed:
        break;
    }
    return fail(FileFailed, std::string("cannot write the output: ") + reason
                                + (afterAnEdit ? " (the savegame was written)" : ""), json);
}

} // namespace

int main(int argc, char** argv)
{
    const bool stdoutOpen = PrepareStandardStreams();
    // Ended during a save, the tool leaves no temporary copy of the savegame beside it.
    RemoveTemporaryOnSignals();
    UseUtf8Console();
    std::vector<std::string> words;
    try {
        words = Utf8Arguments(argc, argv);
    } catch (const std::exception& e) {
        return fail(Refused, e.what(), false);
    }
    const bool json = WantsJson(words);
    if (!stdoutOpen)
        return fail(FileFailed, "standard output is closed, so nothing was done", json);
    try {
        const Arguments args = ParseArguments(words);
        if (args.answer)
            return print(*args.answer, false, false);
        const std::string output = run(args);
        return print(output, json, args.command.starts_with("set-") && !args.dryRun);
    } catch (const ToolError& e) {
        return fail(Refused, e.what(), json);
    } catch (const std::exception& e) {
        return fail(FileFailed, e.what(), json);
    }
}
