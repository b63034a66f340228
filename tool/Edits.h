// SPDX-License-Identifier: MIT
#pragma once

#include "Arguments.h"
#include "SaveDocument.h"

#include <cstdint>
#include <ostream>
#include <vector>

// The four edits. Each checks all of its input first and throws ToolError before it changes a
// byte of the image; then it changes only what it names.
void EditTurn(SaveDocument& document, const Arguments& args);
void EditYear(SaveDocument& document, const Arguments& args);
void EditAdvances(SaveDocument& document, const Arguments& args);
void EditCity(SaveDocument& document, const Arguments& args);

// The loaded bytes of the image, taken before an edit for a dry run to compare with.
std::vector<uint8_t> LoadedBytes(const SaveImage& image);

// Ends an edit as a save does. With dryRun the image is stamped but not written, and every byte
// that the save would change from `loaded` is listed on `out` instead.
void FinishEdit(SaveDocument& document, const std::vector<uint8_t>& loaded, bool dryRun, std::ostream& out);
