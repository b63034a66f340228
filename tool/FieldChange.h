// SPDX-License-Identifier: MIT
#pragma once

#include "SaveImage.h"
#include "ToolJson.h"

#include <string>

// One field an edit names, with its value before and after the edit; --json lists those that
// differ. `which` holds what tells the field from others of its name: {"city": 0}, or the slot
// and the advance; null for the turn, the year and the marker.
struct FieldChange {
    std::string field;
    Json which;
    Offset offset = 0;
    int width = 0;  // bytes
    Json before;
    Json after;
};
