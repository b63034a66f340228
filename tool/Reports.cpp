// SPDX-License-Identifier: MIT
#include "Reports.h"

#include "AdvanceBits.h"
#include "AdvanceCaptions.h"
#include "Calendar.h"
#include "CityFigures.h"
#include "NameText.h"
#include "SaveFlags.h"
#include "SaveLayout.h"
#include "TextEncoding.h"
#include "ToolError.h"
#include "ToolJson.h"

#include <sstream>

namespace {

// Spells a flag for the info text; the JSON report keeps the bool itself.
const char* yesNo(bool flag)
{
    return flag ? "yes" : "no";
}

}  // namespace

ReportOutput InfoReport(const SaveDocument& document, const std::vector<PlayerEntry>& players, bool json)
{
    const SaveImage& image = document.Image;
    // Read from the image at AdvCountOffset and shown as stored; AdvancesReport does not use it
    // and walks AdvanceCount numbers instead.
    const int32_t advCount = image.ByteToLong(AdvCountOffset);
    if (json) {
        Json info = Json::object();
        info["size"] = image.SaveSize;
        info["protected"] = IsProtected(image);
        info["edited"] = IsEdited(image);
        info["turn"] = document.CurTurn;
        info["year"] = document.CurYear;
        info["year_text"] = YearText(document.CurYear);
        info["advance_count"] = advCount;
        info["adv_base"] = document.Tables.AdvBase;
        info["players"] = Json::array();
        for (const PlayerEntry& p : players)
            info["players"].push_back({{"slot", p.slot}, {"civ", p.civ}, {"name", Latin1ToUtf8(p.name)}});
        info["city_count"] = document.Tables.CityCount;
        info["looks_like_savegame"] = !players.empty();
        return {{}, std::move(info)};
    }
    std::ostringstream out;
    // With no player record the line reads "players: 0 (no player record found: this does not look
    // like a savegame)".
    out << "size: " << image.SaveSize << " bytes\n"
        << "protected: " << yesNo(IsProtected(image)) << "\n"
        << "edited: " << yesNo(IsEdited(image)) << "\n"
        << "turn: " << document.CurTurn << "\n"
        << "year: " << document.CurYear << " (" << YearText(document.CurYear) << ")\n"
        << "advance count (N): " << advCount << "\n"
        << "AdvBase: " << document.Tables.AdvBase << "\n"
        << "players: " << players.size() << (players.empty() ? std::string(" (") + NoPlayerFound + ")" : "") << "\n";
    for (const PlayerEntry& p : players)
        out << "  slot " << p.slot << ", civilization " << p.civ << ": " << TerminalText(p.name) << "\n";
    out << "cities: " << document.Tables.CityCount << "\n";
    return {out.str(), {}};
}

ReportOutput CitiesReport(const SaveDocument& document, const std::vector<PlayerEntry>& players,
                          std::optional<int> owner, bool json)
{
    const SaveTables& t = document.Tables;
    Json cities = Json::array();
    std::ostringstream out;
    // The filter uses the CityOwner table filled at load, while the owner shown is read again from
    // the image at the city's offset q.
    for (int k = 0; k < t.CityCount; ++k) {
        if (owner && t.CityOwner[static_cast<size_t>(k)] != *owner)
            continue;
        const Offset q = t.CityPos[static_cast<size_t>(k)];
        const std::string& name = t.CityName[static_cast<size_t>(k)];
        const int ownerByte = ReadCityOwner(document.Image, q);
        const CityFigureValues values = ReadCityFigures(document.Image, q);
        if (json) {
            Json city{{"index", k}, {"offset", q}, {CityOwnerName, ownerByte}, {"name", Latin1ToUtf8(name)}};
            // CityFigures and the values read for the city run in parallel: values[f] becomes the
            // member named by CityFigures[f].field, in table order.
            for (size_t f = 0; f < CityFigures.size(); ++f)
                city[std::string(CityFigures[f].field)] = values[f];
            cities.push_back(std::move(city));
            // A JSON city is complete here, so the text lines below are skipped and `out` stays
            // empty.
            continue;
        }
        // The name line ends in "\n " and each figure adds a space before it, so the figures
        // follow on a line of their own indented by two spaces, as "  field=value field=value".
        out << "city " << k << " at offset " << q << ", owner " << ownerByte << ": " << TerminalText(name) << "\n ";
        for (size_t f = 0; f < CityFigures.size(); ++f)
            out << ' ' << CityFigures[f].field << '=' << values[f];
        out << "\n";
    }
    // Only one of the two members is filled: the text when `json` is false, the JSON otherwise.
    if (!json)
        return {out.str(), {}};
    return {{}, Json{{"cities", std::move(cities)}, {"looks_like_savegame", !players.empty()}}};
}

ReportOutput AdvancesReport(const SaveDocument& document, const std::vector<PlayerEntry>& players, int slot, bool json)
{
    AdvanceWords words{};
    if (!ReadAdvanceWords(document.Image, document.Tables.AdvBase, words))
        throw ToolError(AdvanceTableOutsideFile(AdvanceUse::Read));
    // One bit stands for this slot; KnowsAdvance tests it in each advance's word.
    const int32_t bit = PlayerBitOfSlot(slot);
    Json advances = Json::array();
    std::ostringstream out;
    // Advances are numbered from 1 up to AdvanceCount inclusive, and both words and
    // AdvanceCaptions are indexed by that number, so their element 0 is not read.
    for (int i = 1; i <= AdvanceCount; ++i) {
        const bool known = KnowsAdvance(words[static_cast<size_t>(i)], bit);
        const auto caption = AdvanceCaptions[static_cast<size_t>(i)];
        if (json)
            advances.push_back({{"number", i}, {"caption", caption}, {"known", known}});
        else
            out << (known ? "[x] " : "[ ] ") << i << ' ' << caption << "\n";
    }
    if (!json)
        return {out.str(), {}};
    return {{}, Json{{"slot", slot}, {"advances", std::move(advances)}, {"looks_like_savegame", !players.empty()}}};
}
