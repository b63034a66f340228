// SPDX-License-Identifier: MIT
#include "Reports.h"

#include "AdvanceBits.h"
#include "AdvanceCaptions.h"
#include "Calendar.h"
#include "CityFigures.h"
#include "JsonWriter.h"
#include "SaveFlags.h"
#include "SaveLayout.h"
#include "TextEncoding.h"
#include "ToolError.h"

namespace {

const char* yesNo(bool flag)
{
    return flag ? "yes" : "no";
}

} // namespace

void PrintInfo(const SaveDocument& document, const std::vector<PlayerEntry>& players, bool json, std::ostream& out)
{
    const SaveImage& image = document.Image;
    const int32_t advCount = image.ByteToLong(AdvCountOffset);
    if (json) {
        JsonWriter w(out);
        w.beginObject()
            .field("size", int64_t{image.SaveSize})
            .field("protected", IsProtected(image))
            .field("edited", IsEdited(image))
            .field("turn", int64_t{document.CurTurn})
            .field("year", int64_t{document.CurYear})
            .field("year_text", YearText(document.CurYear))
            .field("advance_count", int64_t{advCount})
            .field("adv_base", int64_t{document.Tables.AdvBase});
        w.key("players").beginArray();
        for (const PlayerEntry& p : players)
            w.beginObject().field("slot", p.slot).field("civ", p.civ).field("name", p.name).endObject();
        w.endArray();
        w.field("city_count", int64_t{document.Tables.CityCount}).endObject();
        out << '\n';
        return;
    }
    out << "size: " << image.SaveSize << " bytes\n"
        << "protected: " << yesNo(IsProtected(image)) << "\n"
        << "edited: " << yesNo(IsEdited(image)) << "\n"
        << "turn: " << document.CurTurn << "\n"
        << "year: " << document.CurYear << " (" << YearText(document.CurYear) << ")\n"
        << "advance count (N): " << advCount << "\n"
        << "AdvBase: " << document.Tables.AdvBase << "\n"
        << "players: " << players.size() << "\n";
    for (const PlayerEntry& p : players)
        out << "  slot " << p.slot << ", civilization " << p.civ << ": " << Latin1ToUtf8(p.name) << "\n";
    out << "cities: " << document.Tables.CityCount << "\n";
}

void PrintCities(const SaveDocument& document, std::optional<int> owner, bool json, std::ostream& out)
{
    const SaveTables& t = document.Tables;
    JsonWriter w(out);
    if (json)
        w.beginObject().key("cities").beginArray();
    for (int k = 0; k < t.CityCount; ++k) {
        if (owner && t.CityOwner[static_cast<size_t>(k)] != *owner)
            continue;
        const Offset q = t.CityPos[static_cast<size_t>(k)];
        const std::string& name = t.CityName[static_cast<size_t>(k)];
        const int ownerByte = ReadCityOwner(document.Image, q);
        const CityFigureValues values = ReadCityFigures(document.Image, q);
        if (json) {
            w.beginObject().field("index", k).field("offset", int64_t{q}).field(CityOwnerName, ownerByte)
                .field("name", name);
            for (size_t f = 0; f < CityFigures.size(); ++f)
                w.field(CityFigures[f].field, int64_t{values[f]});
            w.endObject();
            continue;
        }
        out << "city " << k << " at offset " << q << ", owner " << ownerByte << ": " << Latin1ToUtf8(name) << "\n ";
        for (size_t f = 0; f < CityFigures.size(); ++f)
            out << ' ' << CityFigures[f].field << '=' << values[f];
        out << "\n";
    }
    if (json) {
        w.endArray().endObject();
        out << '\n';
    }
}

void PrintAdvances(const SaveDocument& document, int slot, bool json, std::ostream& out)
{
    AdvanceWords words{};
    if (!ReadAdvanceWords(document.Image, document.Tables.AdvBase, words))
        throw ToolError("the advance table of this savegame lies outside the file");
    const int32_t bit = PlayerBitOfSlot(slot);
    JsonWriter w(out);
    if (json)
        w.beginObject().field("slot", slot).key("advances").beginArray();
    for (int i = 1; i <= AdvanceCount; ++i) {
        const bool known = KnowsAdvance(words[static_cast<size_t>(i)], bit);
        if (json)
            w.beginObject().field("number", i).field("caption", AdvanceCaptions[static_cast<size_t>(i)])
                .field("known", known).endObject();
        else
            out << (known ? "[x] " : "[ ] ") << i << ' ' << AdvanceCaptions[static_cast<size_t>(i)] << "\n";
    }
    if (json) {
        w.endArray().endObject();
        out << '\n';
    }
}
