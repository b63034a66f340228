// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// A byte position in the savegame image, 0 being the first byte of the file.
using Offset = int32_t;
