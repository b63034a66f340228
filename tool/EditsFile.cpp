// SPDX-License-Identifier: MIT
#include "EditsFile.h"

#include "AdvanceCaptions.h"
#include "CityFigures.h"
#include "SaveLayout.h"
#include "ToolError.h"
#include "ToolJson.h"

#include <algorithm>
#include <array>

namespace {

// The only members a change may carry; editOf refuses any other name, so a misspelt key raises
// ToolError instead of being passed over.
constexpr std::array<std::string_view, 8> Members{"field",   "city",   "slot", "advance",
                                                  "caption", "offset", "old",  "new"};

int64_t integerMember(const Json& change, const char* member, const std::string& where)
{
    // Callers check that the member is present first, since at() is reached only through
    // contains() or needs(). A number written with a fraction or exponent fails is_number_integer
    // and is refused.
    const Json& value = change.at(member);
    if (!value.is_number_integer())
        throw ToolError(where + ": \"" + member + "\" must be a whole number, not " + value.dump());
    return value.get<int64_t>();
}

// "new" and "old": a whole number, or true or false for "known" and "edited".
int64_t fieldValue(const Json& change, const char* member, bool boolean, const std::string& where)
{
    const Json& value = change.at(member);
    // The first test refuses a true or false given to a numeric field and anything but true or
    // false given to "known" or "edited"; the second catches texts, fractions and the like for
    // numeric fields. For example, "new": 1 for known fails because 1 is not a boolean.
    if (boolean != value.is_boolean() || (!boolean && !value.is_number_integer()))
        throw ToolError(where + ": \"" + member + "\" of this field must be "
                        + (boolean ? "true or false" : "a whole number") + ", not " + value.dump());
    // A boolean becomes 1 for true and 0 for false, the form FieldEdit::value holds.
    return boolean ? int64_t{value.get<bool>()} : value.get<int64_t>();
}

std::string lowered(std::string text)
{
    // The cast to unsigned char keeps std::tolower away from negative char values, which it does
    // not accept.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

void needs(const Json& change, std::initializer_list<const char*> members, const std::string& where,
           const std::string& field)
{
    for (const char* member : members)
        if (!change.contains(member))
            throw ToolError(where + ": " + field + " needs \"" + member + "\"");
}

void refuses(const Json& change, std::initializer_list<const char*> members, const std::string& where,
             const std::string& field)
{
    for (const char* member : members)
        if (change.contains(member))
            throw ToolError(where + ": " + field + " takes no \"" + member + "\"");
}

// The advance a change names by "advance" or "caption", or both when they agree.
int advanceOf(const Json& change, const std::string& where)
{
    int advance = 0;
    if (change.contains("advance")) {
        // Clamping before the cast to int keeps a huge number from wrapping into the valid range.
        // Both ends of the clamp lie outside 1..AdvanceCount, so the next test still refuses them:
        // 2^40 becomes AdvanceCount + 1 and is reported with its original text.
        advance = static_cast<int>(std::clamp<int64_t>(integerMember(change, "advance", where), -1, AdvanceCount + 1));
        if (advance < 1 || advance > AdvanceCount)
            throw ToolError(where + ": \"advance\" must be 1 to 82, not " + change.at("advance").dump());
    }
    if (change.contains("caption")) {
        if (!change.at("caption").is_string())
            throw ToolError(where + ": \"caption\" must be a text");
        const std::string caption = lowered(change.at("caption").get<std::string>());
        int named = 0;
        // The captions are indexed by advance number from 1. Each caption is compared in lower
        // case, so any letter case matches; if two captions matched, the later one would win.
        for (int i = 1; i <= AdvanceCount; ++i)
            if (lowered(AdvanceCaptions[static_cast<size_t>(i)]) == caption)
                named = i;
        if (named == 0)
            throw ToolError(where + ": unknown advance caption " + change.at("caption").dump());
        // When both members are given they must name the same advance.
        if (advance != 0 && advance != named)
            throw ToolError(where + ": advance " + std::to_string(advance) + " is not " + change.at("caption").dump());
        advance = named;
    }
    // An advance of 0 here means neither "advance" nor "caption" was given.
    if (advance == 0)
        throw ToolError(where + ": known needs \"advance\" or \"caption\"");
    return advance;
}

// One change; nullopt for the editor's mark, which every save sets anyway.
std::optional<FieldEdit> editOf(const Json& change, const std::string& where)
{
    if (!change.is_object())
        throw ToolError(where + ": a change is an object, not " + change.dump());
    // Unknown members are refused before "field" is read, so a misspelling is reported even when
    // the field is also wrong.
    for (const auto& [member, value] : change.items())
        if (std::find(Members.begin(), Members.end(), member) == Members.end())
            throw ToolError(where + ": unknown member \"" + member
                            + "\" (a change has "
                              "field, city, slot, advance, caption, offset, old and new)");
    if (!change.contains("field") || !change.at("field").is_string())
        throw ToolError(where + ": a change needs \"field\", a text");
    const std::string field = change.at("field").get<std::string>();
    needs(change, {"new"}, where, field);
    FieldEdit e;
    e.source = where;
    bool boolean = false;
    // "edited" is checked but yields no edit, because the save sets the editor's mark itself. Only
    // true is accepted.
    if (field == "edited") {
        if (fieldValue(change, "new", true, where) != 1)
            throw ToolError(where + ": every save sets the editor's mark; \"edited\" cannot become false");
        return std::nullopt;
    }
    if (field == "turn" || field == "year") {
        refuses(change, {"city", "slot", "advance", "caption"}, where, field);
        e.kind = field == "turn" ? FieldEdit::Kind::Turn : FieldEdit::Kind::Year;
    } else if (field == "known") {
        refuses(change, {"city"}, where, field);
        needs(change, {"slot"}, where, field);
        e.kind = FieldEdit::Kind::Known;
        // The slot is clamped only so that it fits in an int. The clamp bounds -1 and PlayerSlots
        // are out of range, so ApplyEdits still sees an out-of-range value and refuses it.
        e.slot = static_cast<int>(std::clamp<int64_t>(integerMember(change, "slot", where), -1, PlayerSlots));
        e.advance = advanceOf(change, where);
        boolean = true;
    } else {
        const int figure = FindCityFigure(field);
        // Owner is not a city figure, so FindCityFigure returns a negative value for it. Owner is
        // the only such name let through.
        if (field != CityOwnerName && figure < 0)
            throw ToolError(where + ": unknown field " + change.at("field").dump()
                            + " (turn, year, known, owner or a city figure as set-city names it)");
        refuses(change, {"slot", "advance", "caption"}, where, field);
        needs(change, {"city"}, where, field);
        e.kind = figure < 0 ? FieldEdit::Kind::Owner : FieldEdit::Kind::Figure;
        // For Owner the figure index is unused; it is kept at 0 so that it is never negative.
        e.figure = std::max(figure, 0);
        e.city = static_cast<int>(std::clamp<int64_t>(integerMember(change, "city", where), -1, MaxCities));
    }
    // "new" and "old" are read only once the kind is known, since only "known" takes booleans.
    e.value = fieldValue(change, "new", boolean, where);
    if (change.contains("old"))
        e.old = fieldValue(change, "old", boolean, where);
    if (change.contains("offset"))
        e.offset = integerMember(change, "offset", where);
    return e;
}

}  // namespace

std::vector<FieldEdit> EditsFromJson(std::string_view text, const std::string& name)
{
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::exception& e) {
        throw ToolError(name + " is not JSON: " + e.what());
    }
    // The --json output of an edit is an object whose "changes" holds the list, so that output can
    // be fed back in directly.
    if (document.is_object() && document.contains("changes"))
        document = document.at("changes");
    if (!document.is_array())
        throw ToolError(name + " holds no list of changes (an array, or an object with \"changes\")");
    std::vector<FieldEdit> edits;
    // Changes are numbered from 1 in messages. An "edited" entry yields nullopt and is skipped.
    for (size_t k = 0; k < document.size(); ++k)
        if (auto e = editOf(document.at(k), name + ": change " + std::to_string(k + 1)))
            edits.push_back(*e);
    // A list that is empty, or that holds only "edited" entries, is refused.
    if (edits.empty())
        throw ToolError(name + " names no change");
    return edits;
}
