// SPDX-License-Identifier: MIT
#pragma once

// The hash of a savegame's bytes that its identity carries, and the read that compares a file's
// bytes with it, piece by piece.

#include "FileSystem.h"

#include <cstdint>
#include <span>

// Bytes read and hashed at a time: small enough to stay in the cache between the read and the hash.
inline constexpr int64_t HashPieceSize = int64_t{256} * 1024;

// A 64-bit hash (XXH3) of `bytes`; the same bytes give the same value on every platform.
[[nodiscard]] uint64_t HashOf(std::span<const uint8_t> bytes);

struct HashedRead {
    int64_t got = 0;  // bytes read; fewer than asked when the file ended
    uint64_t hash = 0;
};

// Reads up to `size` bytes from the start of `file` and hashes them, for a comparison, where the
// bytes are not kept: through a mapping where the system allows, else through the first
// HashPieceSize bytes of `scratch`, which are overwritten. A file that shrinks meanwhile gives got 0.
[[nodiscard]] HashedRead ReadHashedThrough(const OpenFile& file, int64_t size, std::span<uint8_t> scratch);
