// SPDX-License-Identifier: MIT
#include "Edits.h"

#include "AdvanceBits.h"
#include "AdvanceCaptions.h"
#include "Calendar.h"
#include "CityFigures.h"
#include "FileHash.h"
#include "NameText.h"
#include "SaveFlags.h"
#include "SaveHistory.h"
#include "SaveLayout.h"
#include "SaveStamp.h"
#include "SavegameFile.h"
#include "ToolError.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

// Throws when --slot is absent; otherwise ParseInteger refuses any slot outside 0 to PlayerSlots -
// 1, so callers always get a usable slot index.
int parseSlot(const Arguments& args)
{
    if (!args.slot)
        throw ToolError(args.command + " needs --slot SLOT");
    return static_cast<int>(ParseInteger(*args.slot, 0, PlayerSlots - 1, "SLOT"));
}

// Lowers byte by byte through unsigned char, so std::tolower never sees a negative value; captions
// are compared in this form, which makes matching case-insensitive.
std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Strips only spaces, not tabs, so "Alphabet, Writing" splits into two clean names.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// A comma-separated list of advances.
std::vector<int> parseAdvanceList(std::string_view list)
{
    // Splits on every comma and resolves each piece at once, so one unknown name refuses the whole
    // list.
    std::vector<int> advances;
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        // For the last piece comma is npos, and a length of npos takes the rest of the text. For
        // "Alphabet, 3", the first pass takes substr(0, 8) = "Alphabet", start becomes 9, and the
        // second pass takes " 3", which FindAdvance trims to "3".
        advances.push_back(FindAdvance(list.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos)
            return advances;
        start = comma + 1;
    }
}

// Width in bytes of the city owner field and of the flags byte, both in the changes reported and
// in the file bound check.
constexpr int OneByte = 1;  // the owner and the flags

// Only kind and value are set; the other members keep FieldEdit's defaults, which matter when
// ApplyEdits forms its duplicate key.
FieldEdit edit(FieldEdit::Kind kind, int64_t value)
{
    FieldEdit e;
    e.kind = kind;
    e.value = value;
    return e;
}

// The field as the text output and the messages name it: "turn", "city 0 culture",
// "slot 1 advance 3 (Alphabet) known".
std::string label(const FieldEdit& e)
{
    switch (e.kind) {
    case FieldEdit::Kind::Turn:
        return "turn";
    case FieldEdit::Kind::Year:
        return "year";
    case FieldEdit::Kind::Known:
        return "slot " + std::to_string(e.slot) + " advance " + std::to_string(e.advance) + " ("
               + AdvanceCaptions[static_cast<size_t>(e.advance)] + ") known";
    case FieldEdit::Kind::Owner:
        return "city " + std::to_string(e.city) + " " + std::string(CityOwnerName);
    case FieldEdit::Kind::Figure:
        return "city " + std::to_string(e.city) + " " + std::string(CityFigures[static_cast<size_t>(e.figure)].field);
    }
    return {};
}

std::string label(const FieldChange& f)
{
    if (f.which.is_object() && f.which.contains("city"))
        return "city " + f.which.at("city").dump() + " " + f.field;
    if (f.which.is_object() && f.which.contains("slot"))
        return "slot " + f.which.at("slot").dump() + " advance " + f.which.at("advance").dump() + " ("
               + f.which.at("caption").get<std::string>() + ") " + f.field;
    return f.field;
}

std::string valueText(const Json& value)
{
    // A boolean shows as yes or no, and anything else as its JSON text, so a known flag reads "no
    // -> yes" and a figure reads "5 -> 7".
    return value.is_boolean() ? (value.get<bool>() ? "yes" : "no") : value.dump();
}

std::string prefixed(const FieldEdit& e, const std::string& message)
{
    // When an edit carries a source, each message about it starts with that source and a colon.
    return (e.source.empty() ? "" : e.source + ": ") + message;
}

void requireRange(const FieldEdit& e, int64_t value, int64_t min, int64_t max)
{
    if (value < min || value > max)
        throw ToolError(prefixed(e, label(e) + " " + std::to_string(value) + " is outside " + std::to_string(min)
                                        + " to " + std::to_string(max)));
}

// What one edit will do, worked out before anything is written.
struct Planned {
    // Points into the edits vector passed to ApplyEdits, so it is valid only within that call.
    const FieldEdit* edit;
    FieldChange change;
};

int64_t asNumber(const Json& value)
{
    // Turns a boolean into 0 or 1, so a known flag can be compared with the integer in
    // FieldEdit::old.
    return value.is_boolean() ? int64_t{value.get<bool>()} : value.get<int64_t>();
}

}  // namespace

int FindAdvance(std::string_view item)
{
    // A leading digit selects the number form: " 3 " is trimmed and parsed as advance 3. Any other
    // text is matched, case-insensitively, against captions 1 to AdvanceCount, and the first match
    // wins.
    item = trimmed(item);
    if (!item.empty() && std::isdigit(static_cast<unsigned char>(item.front())))
        return static_cast<int>(ParseInteger(item, 1, AdvanceCount, "advance number"));
    const std::string wanted = lowered(item);
    for (int i = 1; i <= AdvanceCount; ++i)
        if (lowered(AdvanceCaptions[static_cast<size_t>(i)]) == wanted)
            return i;
    throw ToolError("unknown advance '" + std::string(item) + "' (give its number 1 to 82 or its caption)");
}

std::vector<FieldEdit> TurnEdits(const Arguments& args)
{
    // operands[0] is read unchecked, so the parser must already have supplied exactly one operand.
    return {edit(FieldEdit::Kind::Turn, ParseInteger(args.operands[0], MinTurn, MaxTurn, "TURN"))};
}

std::vector<FieldEdit> YearEdits(const Arguments& args)
{
    // The year accepts the full signed 16-bit range.
    return {edit(FieldEdit::Kind::Year, ParseInteger(args.operands[0], INT16_MIN, INT16_MAX, "YEAR"))};
}

std::vector<FieldEdit> AdvanceEdits(const SaveDocument&, const Arguments& args)
{
    const int slot = parseSlot(args);
    // Counts the modes given: --all together with --none gives 2, and no mode gives 0, and both
    // are refused.
    const int modes = int{args.all} + int{args.none} + int{args.add.has_value()} + int{args.remove.has_value()};
    if (modes != 1)
        throw ToolError("set-advances needs exactly one of --all, --none, --add LIST, --remove LIST");
    std::vector<int> named;
    if (args.add || args.remove) {
        named = parseAdvanceList(args.add ? *args.add : *args.remove);
    } else {
        for (int i = 1; i <= AdvanceCount; ++i)
            // --all ticks what "Select All Advances" ticks and leaves the other four as they are.
            if (!args.all || !LeftAloneBySelectAll(i))
                named.push_back(i);
    }
    // --all and --add set the bit and --none and --remove clear it, so the value stored is 1 or 0.
    const bool known = args.all || args.add.has_value();
    std::vector<FieldEdit> edits;
    for (const int i : named) {
        FieldEdit e = edit(FieldEdit::Kind::Known, known);
        e.slot = slot;
        e.advance = i;
        edits.push_back(e);
    }
    return edits;
}

std::vector<FieldEdit> CityEdits(const SaveDocument& document, const Arguments& args)
{
    const SaveTables& t = document.Tables;
    // Without this check the range below would run from 0 to -1.
    if (t.CityCount == 0)
        throw ToolError("this savegame has no cities");
    const auto city = static_cast<int>(ParseInteger(args.operands[0], 0, t.CityCount - 1, "city INDEX"));
    std::vector<FieldEdit> edits;
    for (size_t a = 1; a < args.operands.size(); ++a) {
        const std::string& assignment = args.operands[a];
        // Splits at the first '=', so "culture=5" gives field "culture" and value "5".
        const size_t equals = assignment.find('=');
        if (equals == std::string::npos)
            throw ToolError("expected FIELD=VALUE, not '" + assignment + "'");
        const std::string field = assignment.substr(0, equals);
        const std::string value = assignment.substr(equals + 1);
        FieldEdit e;
        e.city = city;
        if (field == CityOwnerName) {
            e.kind = FieldEdit::Kind::Owner;
            // The owner occupies one byte, so it is held to 0 to 255.
            e.value = ParseInteger(value, 0, 255, field);
        } else {
            const int f = FindCityFigure(field);
            if (f < 0) {
                // The error lists the owner field first, then every figure field, in table order.
                std::string known(CityOwnerName);
                for (const CityFigure& figure : CityFigures)
                    known += ", " + std::string(figure.field);
                throw ToolError("unknown city field '" + field + "' (the fields are " + known + ")");
            }
            e.kind = FieldEdit::Kind::Figure;
            e.figure = f;
            // Figures are 32-bit signed values.
            e.value = ParseInteger(value, INT32_MIN, INT32_MAX, field);
        }
        edits.push_back(e);
    }
    return edits;
}

std::vector<FieldChange> ApplyEdits(SaveDocument& document, const std::vector<FieldEdit>& edits)
{
    const SaveTables& t = document.Tables;
    // When a year edit is present, a turn edit does not also set the year derived from the turn.
    const bool yearNamed =
        std::any_of(edits.begin(), edits.end(), [](const FieldEdit& e) { return e.kind == FieldEdit::Kind::Year; });
    // The key is (kind, group, member). Two turn edits built by edit() carry the same default city
    // and figure, so they collide as duplicates just as two edits of the same city field do.
    std::set<std::tuple<FieldEdit::Kind, int, int>> seen;
    // The advance words are read from the image at most once, on the first known edit, and written
    // back once at the end.
    AdvanceWords& words = document.AdvValue;
    bool wordsRead = false;
    std::vector<Planned> plan;

    // First every check, with the values before: nothing is written while an edit may still be refused.
    for (const FieldEdit& e : edits) {
        const int group = e.kind == FieldEdit::Kind::Known ? e.slot : e.city;
        const int member = e.kind == FieldEdit::Kind::Known ? e.advance : e.figure;
        if (!seen.insert({e.kind, group, member}).second)
            throw ToolError(prefixed(e, label(e) + " is named twice; name each field once"));
        FieldChange change;
        switch (e.kind) {
        case FieldEdit::Kind::Turn:
            requireRange(e, e.value, MinTurn, MaxTurn);
            // before is the value the document holds now and after is the value asked for; neither
            // is written during this pass.
            change = {"turn", nullptr, TurnOffset, TurnYearBytes, document.CurTurn, e.value};
            break;
        case FieldEdit::Kind::Year:
            requireRange(e, e.value, INT16_MIN, INT16_MAX);
            change = {"year", nullptr, YearOffset, TurnYearBytes, document.CurYear, e.value};
            break;
        case FieldEdit::Kind::Known: {
            requireRange(e, e.slot, 0, PlayerSlots - 1);
            requireRange(e, e.advance, 1, AdvanceCount);
            // If the advance table does not fit in the image, the edit is refused before anything
            // changes.
            if (!wordsRead && !ReadAdvanceWords(document.Image, t.AdvBase, words))
                throw ToolError(AdvanceTableOutsideFile(AdvanceUse::Edit));
            wordsRead = true;
            const auto word = static_cast<size_t>(e.advance);
            // The word index equals the advance number, so advance 3 lies at AdvBase + 3 *
            // AdvanceWordBytes and word 0 is never touched. before and after are booleans, which
            // is why the text output shows yes and no.
            change = {"known",
                      Json{{"slot", e.slot}, {"advance", e.advance}, {"caption", AdvanceCaptions[word]}},
                      t.AdvBase + AdvanceWordBytes * e.advance,
                      AdvanceWordBytes,
                      KnowsAdvance(words[word], PlayerBitOfSlot(e.slot)),
                      e.value != 0};
            break;
        }
        case FieldEdit::Kind::Owner:
        case FieldEdit::Kind::Figure: {
            if (t.CityCount == 0)
                throw ToolError(prefixed(e, "this savegame has no cities"));
            requireRange(e, e.city, 0, t.CityCount - 1);
            // q is the city's base offset; the owner and the figures are read relative to it.
            const Offset q = t.CityPos[static_cast<size_t>(e.city)];
            if (e.kind == FieldEdit::Kind::Owner) {
                requireRange(e, e.value, 0, 255);
                change = {std::string(CityOwnerName),
                          Json{{"city", e.city}},
                          q + CityOwnerField,
                          OneByte,
                          ReadCityOwner(document.Image, q),
                          e.value};
            } else {
                requireRange(e, e.value, INT32_MIN, INT32_MAX);
                const auto figure = static_cast<size_t>(e.figure);
                change = {std::string(CityFigures[figure].field),
                          Json{{"city", e.city}},
                          q + CityFigures[figure].offset,
                          CityFigureBytes,
                          ReadCityFigures(document.Image, q)[figure],
                          e.value};
            }
            break;
        }
        }
        // When the edit states the value it expects, a different value in the file refuses the
        // whole run. If a known flag is true in the file and old is 0, the message reads "is yes
        // in the file, not no".
        if (e.old && asNumber(change.before) != *e.old)
            throw ToolError(prefixed(e, label(e) + " is " + valueText(change.before) + " in the file, not "
                                            + valueText(change.before.is_boolean() ? Json(*e.old != 0) : Json(*e.old))
                                            + " as the edit expects"));
        // Likewise, an expected offset must match the one computed from the tables.
        if (e.offset && change.offset != *e.offset)
            throw ToolError(prefixed(e, label(e) + " lies at offset " + std::to_string(change.offset) + ", not "
                                            + std::to_string(*e.offset) + " as the edit expects"));
        plan.push_back({&e, std::move(change)});
    }

    std::vector<FieldChange> fields;
    // Runs only once every edit has passed its checks, so a refused edit leaves the document as it
    // was.
    for (Planned& p : plan) {
        const FieldEdit& e = *p.edit;
        switch (e.kind) {
        case FieldEdit::Kind::Turn:
            // Turn and year change only CurTurn and CurYear here; FinishEdit hands these to
            // StampForSave.
            document.CurTurn = static_cast<int32_t>(e.value);
            fields.push_back(p.change);
            if (!yearNamed) {
                // The derived year change is recorded before CurYear is overwritten, so its before
                // is still the old year.
                fields.push_back(
                    {"year", nullptr, YearOffset, TurnYearBytes, document.CurYear, TurnToYear(document.CurTurn)});
                document.CurYear = TurnToYear(document.CurTurn);
            }
            // Skips the push below, since the turn change has already been added ahead of its
            // derived year.
            continue;
        case FieldEdit::Kind::Year:
            document.CurYear = static_cast<int32_t>(e.value);
            break;
        case FieldEdit::Kind::Known:
            // Only changes the words held in memory; the image is updated once after the loop.
            SetAdvanceBit(words[static_cast<size_t>(e.advance)], PlayerBitOfSlot(e.slot), e.value != 0);
            break;
        case FieldEdit::Kind::Owner:
            WriteCityOwner(document.Image, t.CityPos[static_cast<size_t>(e.city)], static_cast<uint8_t>(e.value));
            break;
        case FieldEdit::Kind::Figure: {
            const Offset q = t.CityPos[static_cast<size_t>(e.city)];
            // Reads all figures of the city, replaces one, and writes them all back, so the other
            // figures keep their values.
            CityFigureValues values = ReadCityFigures(document.Image, q);
            values[static_cast<size_t>(e.figure)] = static_cast<int32_t>(e.value);
            WriteCityFigures(document.Image, q, values);
            break;
        }
        }
        fields.push_back(std::move(p.change));
    }
    // Writes back only when some known edit loaded the words.
    if (wordsRead)
        WriteAdvanceWords(document.Image, t.AdvBase, words);
    return fields;
}

void RefuseFieldsPastTheFile(const SaveImage& image, const std::vector<FieldChange>& fields,
                             const std::string& fileName)
{
    // Each change must lie fully inside the SaveSize bytes of the file, or nothing is edited, and
    // the error names the first field that falls outside.
    for (const FieldChange& f : fields)
        if (!image.InFile(f.offset, f.width))
            throw ToolError(fileName + " has " + std::to_string(image.SaveSize) + " bytes, too few for the " + f.field
                            + " at offset " + std::to_string(f.offset) + ", so it is not edited");
}

EditOutcome FinishEdit(SaveDocument& document, std::vector<FieldChange> fields, const Arguments& args)
{
    SaveImage& image = document.Image;
    // Taken before stamping, so the edited flag can be reported with its before and after values.
    const bool markedBefore = IsEdited(image);
    const uint64_t loaded = image.LoadedHash();
    StampForSave(image, {document.CurTurn, document.CurYear});
    // The flag is reported only when its byte lies inside the file.
    if (image.InFile(FlagsOffset, OneByte))
        fields.push_back({"edited", nullptr, FlagsOffset, OneByte, markedBefore, IsEdited(image)});
    // Compares the hash of the bytes to be saved with the hash taken at load. Any difference,
    // including one made only by the stamp, counts as a change.
    const bool changes = HashOf(image.SaveBuf.first(static_cast<size_t>(image.SaveSize))) != loaded;

    EditOutcome outcome;
    std::optional<KeptVersion> kept;
    // Nothing is written on a dry run, or when the bytes equal those loaded.
    const bool written = !args.dryRun && changes;
    if (written) {
        KeptVersion replaced;
        // The reason starts out as one of these two texts; this preset reason is what the warning
        // and the JSON show when nothing replaces it.
        replaced.reason = args.noHistory ? "--no-history" : "no file was there to keep";
        if (args.noHistory)
            SaveSavegame(document);
        else
            SaveSavegame(document, nullptr, SaveHistory::ForUser().KeeperFor(document.LoadedFile, replaced));
        // The save has already happened; failing to keep the old bytes only produces a warning.
        if (!replaced.kept && !args.noHistory)
            outcome.warnings.push_back("warning: the bytes this save replaced were not kept (" + replaced.reason
                                       + "); the save itself went through");
        kept = replaced;
    }

    // Changes whose value is the same before and after are left out of both outputs.
    std::vector<const FieldChange*> differing;
    for (const FieldChange& f : fields)
        if (f.before != f.after)
            differing.push_back(&f);
    if (args.json) {
        Json list = Json::array();
        for (const FieldChange* f : differing) {
            Json change{{"field", f->field}};
            // The which object is merged in, so a known change carries slot, advance and caption
            // beside field, offset, old and new.
            if (f->which.is_object())
                change.update(f->which);
            change["offset"] = f->offset;
            change["old"] = f->before;
            change["new"] = f->after;
            list.push_back(std::move(change));
        }
        Json json = NewJsonDocument();
        json["command"] = args.command;
        json["written"] = written;
        json["changes"] = std::move(list);
        // History is reported only when a save took place.
        if (kept)
            json["history"] = kept->kept ? Json{{"kept", true}, {"version", kept->version}}
                                         : Json{{"kept", false}, {"reason", kept->reason}};
        outcome.output = JsonText(json);
        return outcome;
    }
    // A real run in text form prints nothing on success, and says so only when nothing changed.
    if (!args.dryRun) {
        if (!changes)
            outcome.output = "nothing changed, so " + ShownText(args.file()) + " was not written\n";
        return outcome;
    }
    std::ostringstream out;
    // On a dry run each change prints as one line, such as "city 0 culture 5 -> 7", followed by
    // the count.
    for (const FieldChange* f : differing)
        out << label(*f) << " " << valueText(f->before) << " -> " << valueText(f->after) << "\n";
    if (differing.empty())
        out << "nothing would change; nothing was written\n";
    else
        out << differing.size() << (differing.size() == 1 ? " field" : " fields")
            << " would change; nothing was written\n";
    outcome.output = out.str();
    return outcome;
}
