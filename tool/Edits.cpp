// SPDX-License-Identifier: MIT
#include "Edits.h"

#include "AdvanceBits.h"
#include "AdvanceCaptions.h"
#include "Calendar.h"
#include "CityFigures.h"
#include "SaveFlags.h"
#include "SaveLayout.h"
#include "SaveStamp.h"
#include "SavegameFile.h"
#include "ToolError.h"

#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

int parseSlot(const Arguments& args)
{
    if (!args.slot)
        throw ToolError(args.command + " needs --slot SLOT");
    return static_cast<int>(ParseInteger(*args.slot, 0, PlayerSlots - 1, "SLOT"));
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// An advance by its number or its caption (any letter case).
int findAdvance(std::string_view item)
{
    item = trimmed(item);
    if (!item.empty() && std::isdigit(static_cast<unsigned char>(item.front())))
        return static_cast<int>(ParseInteger(item, 1, AdvanceCount, "advance number"));
    const std::string wanted = lowered(item);
    for (int i = 1; i <= AdvanceCount; ++i)
        if (lowered(AdvanceCaptions[static_cast<size_t>(i)]) == wanted)
            return i;
    throw ToolError("unknown advance '" + std::string(item) + "' (give its number 1 to 82 or its caption)");
}

// A comma-separated list of advances.
std::vector<int> parseAdvanceList(std::string_view list)
{
    std::vector<int> advances;
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        advances.push_back(findAdvance(list.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos)
            return advances;
        start = comma + 1;
    }
}

constexpr int OneByte = 1;  // the owner and the flags

FieldChange turnOrYear(std::string field, Offset offset, int32_t before, int32_t after)
{
    return {std::move(field), nullptr, offset, TurnYearBytes, before, after};
}

} // namespace

std::vector<FieldChange> EditTurn(SaveDocument& document, const Arguments& args)
{
    const auto turn = static_cast<int32_t>(ParseInteger(args.operands[0], MinTurn, MaxTurn, "TURN"));
    std::vector<FieldChange> fields{turnOrYear("turn", TurnOffset, document.CurTurn, turn),
                                    turnOrYear("year", YearOffset, document.CurYear, TurnToYear(turn))};
    document.CurTurn = turn;
    document.CurYear = TurnToYear(turn);
    return fields;
}

std::vector<FieldChange> EditYear(SaveDocument& document, const Arguments& args)
{
    const auto year = static_cast<int32_t>(ParseInteger(args.operands[0], INT16_MIN, INT16_MAX, "YEAR"));
    std::vector<FieldChange> fields{turnOrYear("year", YearOffset, document.CurYear, year)};
    document.CurYear = year;
    return fields;
}

std::vector<FieldChange> EditAdvances(SaveDocument& document, const Arguments& args)
{
    const int slot = parseSlot(args);
    const int modes = int{args.all} + int{args.none} + int{args.add.has_value()} + int{args.remove.has_value()};
    if (modes != 1)
        throw ToolError("set-advances needs exactly one of --all, --none, --add LIST, --remove LIST");
    std::vector<int> named;
    if (args.add || args.remove) {
        named = parseAdvanceList(args.add ? *args.add : *args.remove);
    } else {
        for (int i = 1; i <= AdvanceCount; ++i)
            named.push_back(i);
    }

    AdvanceWords& words = document.AdvValue;
    if (!ReadAdvanceWords(document.Image, document.Tables.AdvBase, words))
        throw ToolError("the advance table of this savegame lies outside the file, so no advances were changed");
    const AdvanceWords before = words;
    const int32_t bit = PlayerBitOfSlot(slot);
    const bool known = args.all || args.add.has_value();
    std::vector<FieldChange> fields;
    for (const int i : named) {
        // --all ticks what "Select All Advances" ticks and leaves the other four as they are.
        if (args.all && LeftAloneBySelectAll(i))
            continue;
        const auto word = static_cast<size_t>(i);
        SetAdvanceBit(words[word], bit, known);
        fields.push_back({"known",
                          Json{{"slot", slot}, {"advance", i}, {"caption", AdvanceCaptions[word]}},
                          document.Tables.AdvBase + AdvanceWordBytes * i, AdvanceWordBytes,
                          KnowsAdvance(before[word], bit), KnowsAdvance(words[word], bit)});
    }
    WriteAdvanceWords(document.Image, document.Tables.AdvBase, words);
    return fields;
}

std::vector<FieldChange> EditCity(SaveDocument& document, const Arguments& args)
{
    const SaveTables& t = document.Tables;
    if (t.CityCount == 0)
        throw ToolError("this savegame has no cities");
    const auto index = ParseInteger(args.operands[0], 0, t.CityCount - 1, "city INDEX");
    const auto city = static_cast<size_t>(index);
    const Offset q = t.CityPos[city];
    const Json which{{"city", index}};

    const uint8_t ownerBefore = ReadCityOwner(document.Image, q);
    const CityFigureValues valuesBefore = ReadCityFigures(document.Image, q);
    uint8_t owner = ownerBefore;
    CityFigureValues values = valuesBefore;
    std::vector<int> named;  // figures by index, the owner as -1
    for (size_t a = 1; a < args.operands.size(); ++a) {
        const std::string& assignment = args.operands[a];
        const size_t equals = assignment.find('=');
        if (equals == std::string::npos)
            throw ToolError("expected FIELD=VALUE, not '" + assignment + "'");
        const std::string field = assignment.substr(0, equals);
        const std::string value = assignment.substr(equals + 1);
        if (field == CityOwnerName) {
            owner = static_cast<uint8_t>(ParseInteger(value, 0, 255, field));
            named.push_back(-1);
            continue;
        }
        const int f = FindCityFigure(field);
        if (f < 0) {
            std::string known(CityOwnerName);
            for (const CityFigure& figure : CityFigures)
                known += ", " + std::string(figure.field);
            throw ToolError("unknown city field '" + field + "' (the fields are " + known + ")");
        }
        values[static_cast<size_t>(f)] = static_cast<int32_t>(ParseInteger(value, INT32_MIN, INT32_MAX, field));
        named.push_back(f);
    }
    WriteCityOwner(document.Image, q, owner);
    WriteCityFigures(document.Image, q, values);

    std::vector<FieldChange> fields;
    for (const int f : named) {
        if (f < 0) {
            fields.push_back({std::string(CityOwnerName), which, q + CityOwnerField, OneByte, ownerBefore, owner});
            continue;
        }
        const auto figure = static_cast<size_t>(f);
        fields.push_back({std::string(CityFigures[figure].field), which, q + CityFigures[figure].offset, CityFigureBytes,
                          valuesBefore[figure], values[figure]});
    }
    return fields;
}

void RefuseFieldsPastTheFile(const SaveImage& image, const std::vector<FieldChange>& fields, const std::string& fileName)
{
    for (const FieldChange& f : fields)
        if (!image.InFile(f.offset, f.width))
            throw ToolError(fileName + " has " + std::to_string(image.SaveSize) + " bytes, too few for the "
                            + f.field + " at offset " + std::to_string(f.offset) + ", so it is not edited");
}

std::vector<uint8_t> LoadedBytes(const SaveImage& image)
{
    return {image.SaveBuf.begin(), image.SaveBuf.begin() + image.SaveSize};
}

std::string FinishEdit(SaveDocument& document, std::vector<FieldChange> fields, const std::vector<uint8_t>& loaded,
                       const Arguments& args)
{
    SaveImage& image = document.Image;
    const bool markedBefore = IsEdited(image);
    if (args.dryRun)
        StampForSave(image, {document.CurTurn, document.CurYear});
    else
        SaveSavegame(document);
    if (image.InFile(FlagsOffset, OneByte))
        fields.push_back({"edited", nullptr, FlagsOffset, OneByte, markedBefore, IsEdited(image)});

    if (args.json) {
        Json changes = Json::array();
        for (const FieldChange& f : fields) {
            if (f.before == f.after)
                continue;
            Json change{{"field", f.field}};
            if (f.which.is_object())
                change.update(f.which);
            change["offset"] = f.offset;
            change["old"] = f.before;
            change["new"] = f.after;
            changes.push_back(std::move(change));
        }
        Json json = NewJsonDocument();
        json["command"] = args.command;
        json["written"] = !args.dryRun;
        json["changes"] = std::move(changes);
        return JsonText(json);
    }
    if (!args.dryRun)
        return {};
    std::ostringstream out;
    int changed = 0;
    for (size_t i = 0; i < loaded.size(); ++i) {
        if (loaded[i] == image.SaveBuf[i])
            continue;
        char line[64];
        std::snprintf(line, sizeof line, "offset %zu: %02x -> %02x\n", i, loaded[i], image.SaveBuf[i]);
        out << line;
        ++changed;
    }
    out << changed << (changed == 1 ? " byte" : " bytes") << " would change; nothing was written\n";
    return out.str();
}
