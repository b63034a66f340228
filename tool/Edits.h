// SPDX-License-Identifier: MIT
#pragma once

#include "Arguments.h"
#include "FieldChange.h"
#include "SaveDocument.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One field an edit sets, as the command line or an edits file names it, before it is applied.
struct FieldEdit {
    enum class Kind { Turn, Year, Known, Owner, Figure };
    Kind kind = Kind::Turn;
    int city = 0;       // Owner, Figure
    int figure = 0;     // Figure: index into CityFigures
    int slot = 0;       // Known
    int advance = 0;    // Known: 1..82
    int64_t value = 0;  // Known: 1 known, 0 not
    // From an edits file only: what the field must hold now, and where it must lie.
    std::optional<int64_t> old;
    std::optional<int64_t> offset;
    std::string source;  // where the edit was named, for messages ("change 3")
};

// The fields each edit command names; each checks the command line and throws ToolError before
// anything changes.
std::vector<FieldEdit> TurnEdits(const Arguments& args);
std::vector<FieldEdit> YearEdits(const Arguments& args);
std::vector<FieldEdit> AdvanceEdits(const SaveDocument& document, const Arguments& args);
std::vector<FieldEdit> CityEdits(const SaveDocument& document, const Arguments& args);

// An advance by its number or its caption (any letter case); ToolError otherwise.
[[nodiscard]] int FindAdvance(std::string_view item);

// Checks all of `edits` first (each field at most once, every city, slot and value in its range,
// each `old` and `offset` as the file has them) and throws ToolError before it changes a byte;
// then changes only what they name, and returns every field named with its value before and after.
// A turn brings its calendar year unless the year is named too.
std::vector<FieldChange> ApplyEdits(SaveDocument& document, const std::vector<FieldEdit>& edits);

// Throws ToolError when a field the edit names does not lie wholly inside the loaded file: the
// save writes only the file's bytes, so such an edit would be lost while the file is rewritten.
void RefuseFieldsPastTheFile(const SaveImage& image, const std::vector<FieldChange>& fields,
                             const std::string& fileName);

// What an edit prints: its text or JSON document, and the warnings for stderr.
struct EditOutcome {
    std::string output;
    std::vector<std::string> warnings;
};

// Ends an edit as a save does. With --dry-run the image is stamped but not written; an edit that
// changes no byte (its values and the editor's mark all there already) writes nothing either.
// Otherwise the save keeps what it replaces in the user's history unless --no-history. The text
// of a dry run names each field that would change ("city 0 culture 500 -> 2"); the JSON lists the
// fields that differ (the editor's mark among them), whether the file was written and what became
// of the replaced bytes.
[[nodiscard]] EditOutcome FinishEdit(SaveDocument& document, std::vector<FieldChange> fields, const Arguments& args);
