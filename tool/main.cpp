// SPDX-License-Identifier: MIT
// quorvane-save: reads and edits Quorvane savegames from the command line, with the document's
// rules, the window's load and the window's save.
#include "Arguments.h"
#include "Edits.h"
#include "EditsFile.h"
#include "FileSystem.h"
#include "HistoryCommands.h"
#include "ImageTransfer.h"
#include "NameText.h"
#include "Reports.h"
#include "SaveDocument.h"
#include "ToolError.h"
#include "ToolJson.h"
#include "ToolLoad.h"
#include "ToolOutput.h"
#include "Utf8CommandLine.h"
#include "SaveLayout.h"
#include "Version.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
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

// What a command prints, made before any of it is written: a report that fails halfway prints
// nothing, and an edit's output follows its save. `status` is that of a report of several files
// of which one failed.
struct RunResult {
    std::string output;
    std::vector<std::string> warnings;
    int status = Success;
};

// The document is 20 MiB of lazily zeroed pages: on the heap, as the editor keeps its own in
// static storage.
std::unique_ptr<SaveDocument> newDocument()
{
    return std::make_unique<SaveDocument>();
}

ReportOutput report(const Arguments& args, const std::string& file, std::vector<std::string>& warnings)
{
    auto document = newDocument();
    SaveDocument& d = *document;
    const std::vector<PlayerEntry> players = LoadForTool(d, file, LoadPurpose::Report);
    if (players.empty() && !args.json && args.command != "info")
        warnings.push_back(ShownText(file) + ": " + NoPlayerFound);
    if (args.command == "info")
        return InfoReport(d, players, args.json);
    if (args.command == "cities") {
        std::optional<int> owner;
        if (args.owner)
            owner = static_cast<int>(ParseInteger(*args.owner, 0, 255, "owner SLOT"));
        return CitiesReport(d, players, owner, args.json);
    }
    if (!args.slot)
        throw ToolError("advances needs --slot SLOT");
    return AdvancesReport(d, players, static_cast<int>(ParseInteger(*args.slot, 0, PlayerSlots - 1, "SLOT")),
                          args.json);
}

Json errorJson(const std::string& message, int status)
{
    return Json{{"message", message}, {"exit_status", status}};
}

// One report a file; several files, each in a block of its own, or one JSON document with an array.
// A file that fails is said so, and the others are reported all the same.
RunResult reports(const Arguments& args)
{
    RunResult result;
    if (args.files.size() == 1) {
        ReportOutput one = report(args, args.file(), result.warnings);
        if (args.json) {
            Json json = NewJsonDocument();
            json.update(one.json);
            one.text = JsonText(json);
        }
        result.output = std::move(one.text);
        return result;
    }
    Json files = Json::array();
    for (const std::string& file : args.files) {
        Json entry{{"file", file}};
        try {
            ReportOutput one = report(args, file, result.warnings);
            if (args.json)
                entry.update(one.json);
            result.output += (result.output.empty() ? "" : "\n") + ("file: " + ShownText(file) + "\n") + one.text;
        } catch (const std::exception& e) {
            const int status = dynamic_cast<const ToolError*>(&e) ? Refused : FileFailed;
            result.status = std::max(result.status, status);
            entry["error"] = errorJson(e.what(), status);
            if (!args.json)
                result.warnings.push_back(e.what());
        }
        files.push_back(std::move(entry));
    }
    if (args.json) {
        Json json = NewJsonDocument();
        json["files"] = std::move(files);
        result.output = JsonText(json);
    }
    return result;
}

std::string readEdits(const std::string& name)
{
    if (name == StandardInputName) {
        const std::vector<uint8_t> bytes = ReadStandardInput(EditsFileLimit);
        if (bytes.size() > EditsFileLimit)
            throw ToolError("the edits on standard input are more than " + std::to_string(EditsFileLimit) + " bytes");
        return std::string(bytes.begin(), bytes.end());
    }
    std::ifstream in(PathOfArgument(name), std::ios::binary);
    if (!in)
        throw FileError("Cannot open " + name + ": " + std::strerror(errno));
    std::string text;
    char piece[65536];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        text.append(piece, static_cast<size_t>(in.gcount()));
        if (text.size() > EditsFileLimit)
            throw ToolError(name + " has more than " + std::to_string(EditsFileLimit)
                            + " bytes, too many for a list of edits");
    }
    if (in.bad())
        throw FileError("Cannot read " + name);
    return text;
}

RunResult edit(const Arguments& args)
{
    auto document = newDocument();
    SaveDocument& d = *document;
    // The edits file is read first: a missing one changes nothing, and standard input is read once.
    const std::string editsText = args.command == "apply" ? readEdits(args.operands[0]) : std::string();
    const std::vector<PlayerEntry> players = LoadForTool(d, args.file(), LoadPurpose::Edit);
    RefuseUnlessSavegame(players, args.file(), args.force);
    const std::vector<FieldEdit> edits = args.command == "set-turn"       ? TurnEdits(args)
                                         : args.command == "set-year"     ? YearEdits(args)
                                         : args.command == "set-advances" ? AdvanceEdits(d, args)
                                         : args.command == "set-city"     ? CityEdits(d, args)
                                                                          : EditsFromJson(editsText, args.operands[0]);
    std::vector<FieldChange> fields = ApplyEdits(d, edits);
    RefuseFieldsPastTheFile(d.Image, fields, args.file());
    EditOutcome outcome = FinishEdit(d, std::move(fields), args);
    return {std::move(outcome.output), std::move(outcome.warnings)};
}

RunResult run(const Arguments& args)
{
    switch (KindOf(args.command)) {
    case CommandKind::Report:
        return reports(args);
    case CommandKind::Edit:
        return edit(args);
    case CommandKind::History:
        break;
    }
    EditOutcome outcome = args.command == "history" ? HistoryCommand(args) : RestoreCommand(args);
    return {std::move(outcome.output), std::move(outcome.warnings)};
}

// A message on stderr: JSON with --json, else a line whose file names and arguments can neither
// send the terminal a command nor forge a line.
int fail(int status, const std::string& message, bool json)
{
    if (json) {
        Json error = NewJsonDocument();
        error["error"] = errorJson(message, status);
        std::cerr << JsonText(error);
    } else {
        std::cerr << "quorvane-save: " << ShownText(message) << "\n";
    }
    return status;
}

void warn(const std::vector<std::string>& warnings)
{
    for (const std::string& warning : warnings)
        std::cerr << "quorvane-save: " << ShownText(warning) << "\n";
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
    return fail(FileFailed,
                std::string("cannot write the output: ") + reason + (afterAnEdit ? " (the savegame was written)" : ""),
                json);
}

}  // namespace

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
        const RunResult result = run(args);
        warn(result.warnings);
        const bool wrote = (KindOf(args.command) == CommandKind::Edit && !args.dryRun) || args.command == "restore";
        const int printed = print(result.output, json, wrote);
        return printed != Success ? printed : result.status;
    } catch (const ToolError& e) {
        return fail(Refused, e.what(), json);
    } catch (const std::exception& e) {
        return fail(FileFailed, e.what(), json);
    }
}
