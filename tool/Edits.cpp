// SPDX-License-Identifier: MIT
#include "Edits.h"

#include "AdvanceBits.h"
#include "AdvanceCaptions.h"
#include "Calendar.h"
#include "CityFigures.h"
#include "SaveStamp.h"
#include "SavegameFile.h"
#include "ToolError.h"

#include <cctype>
#include <cstdio>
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

} // namespace

void EditTurn(SaveDocument& document, const Arguments& args)
{
    const auto turn = static_cast<int32_t>(ParseInteger(args.operands[0], MinTurn, MaxTurn, "TURN"));
    document.CurTurn = turn;
    document.CurYear = TurnToYear(turn);
}

void EditYear(SaveDocument& document, const Arguments& args)
{
    document.CurYear = static_cast<int32_t>(ParseInteger(args.operands[0], INT16_MIN, INT16_MAX, "YEAR"));
}

void EditAdvances(SaveDocument& document, const Arguments& args)
{
    const int slot = parseSlot(args);
    const int modes = int{args.all} + int{args.none} + int{args.add.has_value()} + int{args.remove.has_value()};
    if (modes != 1)
        throw ToolError("set-advances needs exactly one of --all, --none, --add LIST, --remove LIST");
    const std::vector<int> listed = args.add ? parseAdvanceList(*args.add)
                                  : args.remove ? parseAdvanceList(*args.remove)
                                                : std::vector<int>{};

    AdvanceWords& words = document.AdvValue;
    if (!ReadAdvanceWords(document.Image, document.Tables.AdvBase, words))
        throw ToolError("the advance table of this savegame lies outside the file, so no advances were changed");
    const int32_t bit = PlayerBitOfSlot(slot);
    if (args.all || args.none) {
        // --all ticks what "Select All Advances" ticks and leaves the other four as they are.
        for (int i = 1; i <= AdvanceCount; ++i)
            if (args.none || !LeftAloneBySelectAll(i))
                SetAdvanceBit(words[static_cast<size_t>(i)], bit, args.all);
    } else {
        for (const int i : listed)
            SetAdvanceBit(words[static_cast<size_t>(i)], bit, args.add.has_value());
    }
    WriteAdvanceWords(document.Image, document.Tables.AdvBase, words);
}

void EditCity(SaveDocument& document, const Arguments& args)
{
    const SaveTables& t = document.Tables;
    if (t.CityCount == 0)
        throw ToolError("this savegame has no cities");
    const auto city = static_cast<size_t>(ParseInteger(args.operands[0], 0, t.CityCount - 1, "city INDEX"));
    const Offset q = t.CityPos[city];

    uint8_t owner = ReadCityOwner(document.Image, q);
    CityFigureValues values = ReadCityFigures(document.Image, q);
    for (size_t a = 1; a < args.operands.size(); ++a) {
        const std::string& assignment = args.operands[a];
        const size_t equals = assignment.find('=');
        if (equals == std::string::npos)
            throw ToolError("expected FIELD=VALUE, not '" + assignment + "'");
        const std::string field = assignment.substr(0, equals);
        const std::string value = assignment.substr(equals + 1);
        if (field == CityOwnerName) {
            owner = static_cast<uint8_t>(ParseInteger(value, 0, 255, field));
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
    }
    WriteCityOwner(document.Image, q, owner);
    WriteCityFigures(document.Image, q, values);
}

std::vector<uint8_t> LoadedBytes(const SaveImage& image)
{
    return {image.SaveBuf.begin(), image.SaveBuf.begin() + image.SaveSize};
}

void FinishEdit(SaveDocument& document, const std::vector<uint8_t>& loaded, bool dryRun, std::ostream& out)
{
    if (!dryRun) {
        SaveSavegame(document);
        return;
    }
    StampForSave(document.Image, {document.CurTurn, document.CurYear});
    const SaveImage& image = document.Image;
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
}
