// SPDX-License-Identifier: MIT
#pragma once

#include "Arguments.h"
#include "FieldChange.h"
#include "SaveDocument.h"

#include <cstdint>
#include <string>
#include <vector>

// The four edits. Each checks all of its input first and throws ToolError before it changes a
// byte of the image; then it changes only what it names, and returns every field it names with
// its value before and after.
std::vector<FieldChange> EditTurn(SaveDocument& document, const Arguments& args);
std::vector<FieldChange> EditYear(SaveDocument& document, const Arguments& args);
std::vector<FieldChange> EditAdvances(SaveDocument& document, const Arguments& args);
std::vector<FieldChange> EditCity(SaveDocument& document, const Arguments& args);

// Throws ToolError when a field the edit names does not lie wholly inside the loaded file: the
// save writes only the file's bytes, so such an edit would be lost while the file is rewritten.
void RefuseFieldsPastTheFile(const SaveImage& image, const std::vector<FieldChange>& fields, const std::string& fileName);

// The loaded bytes of the image, taken before an edit for a dry run to compare with.
[[nodiscard]] std::vector<uint8_t> LoadedBytes(const SaveImage& image);

// Ends an edit as a save does and returns what to print. With --dry-run the image is stamped but
// not written, and the text lists every byte that the save would change from `loaded`; with --json
// the document lists the fields that differ (the editor's mark among them).
[[nodiscard]] std::string FinishEdit(SaveDocument& document, std::vector<FieldChange> fields,
                                     const std::vector<uint8_t>& loaded, const Arguments& args);
