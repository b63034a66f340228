// SPDX-License-Identifier: MIT
#include "HistoryCommands.h"

#include "Calendar.h"
#include "NameText.h"
#include "SaveHistory.h"
#include "ToolError.h"
#include "ToolJson.h"
#include "Utf8CommandLine.h"

#include <algorithm>
#include <memory>
#include <sstream>

namespace {

// Newest first, as history numbers them.
std::vector<HistoryVersion> newestFirst(const SaveHistory& history, const std::string& file)
{
    // The versions are reversed so that index 0 is the newest, and the numbers shown are the index
    // plus 1.
    std::vector<HistoryVersion> versions = history.Versions(PathOfArgument(file));
    std::reverse(versions.begin(), versions.end());
    return versions;
}

std::string isoTime(int64_t milliseconds)
{
    std::string text = VersionTimeText(milliseconds);  // "2025-01-31 12:00:00.123 UTC"
    // This relies on VersionTimeText's fixed shape: the character at index 10 is the space between
    // date and time, and the last four characters are " UTC", which are replaced by "Z".
    text[10] = 'T';
    return text.substr(0, text.size() - 4) + "Z";
}

std::string described(const HistoryVersion& v)
{
    return "the version of " + VersionTimeText(v.keptAtMilliseconds) + " (turn " + std::to_string(v.turn) + ", "
           + YearText(v.year) + ")";
}

Json keptJson(const KeptVersion& kept)
{
    // A kept version carries its name; otherwise the reason it was not kept is given.
    return kept.kept ? Json{{"kept", true}, {"version", kept.version}} : Json{{"kept", false}, {"reason", kept.reason}};
}

}  // namespace

EditOutcome HistoryCommand(const Arguments& args)
{
    const SaveHistory history = SaveHistory::ForUser();
    const std::vector<HistoryVersion> versions = newestFirst(history, args.file());
    // The folder is reported even when no version is kept, so the user learns where versions would
    // go.
    const std::string folder = ShownName(history.FolderOf(PathOfArgument(args.file())));
    EditOutcome outcome;
    if (args.json) {
        Json list = Json::array();
        for (size_t k = 0; k < versions.size(); ++k) {
            const HistoryVersion& v = versions[k];
            list.push_back({{"number", k + 1},
                            {"name", v.name},
                            {"time", isoTime(v.keptAtMilliseconds)},
                            {"size", v.size},
                            {"turn", v.turn},
                            {"year", v.year}});
        }
        Json json = NewJsonDocument();
        json["folder"] = folder;
        json["versions"] = std::move(list);
        outcome.output = JsonText(json);
        return outcome;
    }
    std::ostringstream out;
    if (versions.empty()) {
        out << "no version of " << ShownText(args.file()) << " is kept; its versions go to " << ShownText(folder)
            << "\n";
    } else {
        out << versions.size() << (versions.size() == 1 ? " version" : " versions") << " of " << ShownText(args.file())
            << " kept in " << ShownText(folder) << ", newest first:\n";
        for (size_t k = 0; k < versions.size(); ++k) {
            const HistoryVersion& v = versions[k];
            out << "  " << k + 1 << "  " << VersionTimeText(v.keptAtMilliseconds) << "  turn " << v.turn << ", "
                << YearText(v.year) << ", " << v.size << " bytes  " << v.name << "\n";
        }
    }
    outcome.output = out.str();
    return outcome;
}

EditOutcome RestoreCommand(const Arguments& args)
{
    const SaveHistory history = SaveHistory::ForUser();
    const std::vector<HistoryVersion> versions = newestFirst(history, args.file());
    // With no operand, or an empty one, "1" is used, which is the newest version.
    const std::string wanted = args.operands.empty() || args.operands[0].empty() ? "1" : args.operands[0];
    // A name match is tried first, so a version whose name is all digits is found by its name
    // before the text is read as a number.
    const auto named =
        std::find_if(versions.begin(), versions.end(), [&](const HistoryVersion& v) { return v.name == wanted; });
    const HistoryVersion* version = named != versions.end() ? &*named : nullptr;
    // Only a text made of digits alone is read as a number, and only when some version exists.
    // ParseInteger keeps it within 1..count; for example "3" with five versions kept picks
    // versions[2], the third newest.
    if (!version && !versions.empty()
        && std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; }))
        version = &versions[static_cast<size_t>(ParseInteger(wanted, 1, int64_t(versions.size()), "VERSION")) - 1];
    if (!version)
        throw ToolError("no version '" + wanted + "' of " + args.file() + " is kept (" + std::to_string(versions.size())
                        + " are; see quorvane-save history " + args.file() + ")");

    auto document = std::make_unique<SaveDocument>();
    KeptVersion kept;
    // This reason is preset, and it is what the warning and the JSON report unless RestoreVersion
    // replaces it.
    kept.reason = "no file was there to keep";
    const RestoreResult result = RestoreVersion(*document, PathOfArgument(args.file()), *version, history, kept);
    if (result == RestoreResult::Protected)
        throw ToolError(args.file() + " is protected (bit 7 of its flags byte), so it is not restored");
    // Any result other than Protected and Restored counts as not written; the text output then
    // reports that the file already holds that version.
    const bool written = result == RestoreResult::Restored;

    EditOutcome outcome;
    // The warning is given only when the file was rewritten; the restore still counts as done.
    if (written && !kept.kept)
        outcome.warnings.push_back("warning: the bytes this restore replaced were not kept (" + kept.reason
                                   + "); the restore itself went through");
    if (args.json) {
        Json json = NewJsonDocument();
        json["command"] = args.command;
        json["written"] = written;
        json["version"] = version->name;
        // "history" appears only when bytes were replaced, since only then could anything be kept.
        if (written)
            json["history"] = keptJson(kept);
        outcome.output = JsonText(json);
        return outcome;
    }
    if (!written)
        outcome.output = ShownText(args.file()) + " holds " + described(*version) + " already, so it was not written\n";
    else
        outcome.output = "restored " + ShownText(args.file()) + " to " + described(*version)
                         + (kept.kept ? "; the bytes it replaced are kept as " + kept.version : std::string()) + "\n";
    return outcome;
}
