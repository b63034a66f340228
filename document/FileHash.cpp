// SPDX-License-Identifier: MIT
#include "FileHash.h"

#include <algorithm>
#include <memory>
#include <new>

#if defined(QUORVANE_XXHASH_DISPATCH)
// The system's library, which picks the widest vector unit of the processor at run time.
#include <xxh_x86dispatch.h>
#else
// Header only: the Windows build has no library of it to link.
#define XXH_INLINE_ALL
#include <xxhash.h>
#endif

namespace {

struct StateDeleter {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

// Reads `size` bytes piece by piece into `scratch` and hashes each piece.
HashedRead readPieces(const OpenFile& file, int64_t size, std::span<uint8_t> scratch)
{
    const std::unique_ptr<XXH3_state_t, StateDeleter> state(XXH3_createState());
    if (!state)
        throw std::bad_alloc();
    XXH3_64bits_reset(state.get());
    HashedRead result;
    while (result.got < size) {
        const int64_t wanted = std::min({HashPieceSize, size - result.got, int64_t(scratch.size())});
        const std::span<uint8_t> piece = scratch.first(static_cast<size_t>(wanted));
        const int64_t n = file.ReadAt(piece, result.got);
        XXH3_64bits_update(state.get(), piece.data(), static_cast<size_t>(n));
        result.got += n;
        if (n < wanted)
            break;
    }
    result.hash = XXH3_64bits_digest(state.get());
    return result;
}

}  // namespace

uint64_t HashOf(std::span<const uint8_t> bytes)
{
    return XXH3_64bits(bytes.data(), bytes.size());
}

HashedRead ReadHashedThrough(const OpenFile& file, int64_t size, std::span<uint8_t> scratch)
{
    // From the system's cache directly where the file can be mapped: no copy, which would cost as
    // much as the hash itself.
    const std::unique_ptr<XXH3_state_t, StateDeleter> state(XXH3_createState());
    if (!state)
        throw std::bad_alloc();
    XXH3_64bits_reset(state.get());
    const auto add = [](void* context, const uint8_t* bytes, size_t count) {
        XXH3_64bits_update(static_cast<XXH3_state_t*>(context), bytes, count);
    };
    switch (file.VisitMapped(size, add, state.get())) {
    case OpenFile::Mapped::Done:
        return {size, XXH3_64bits_digest(state.get())};
    case OpenFile::Mapped::Shrank:
        return {0, 0};  // fewer bytes than asked: no match
    case OpenFile::Mapped::Unavailable:
        break;
    }
    return readPieces(file, size, scratch);
}
