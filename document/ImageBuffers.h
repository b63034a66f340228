// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// Storage for the image's buffers of SaveBufCapacity bytes each: zero bytes that cost no memory
// until written, in mappings aligned to 2 MiB and marked for huge pages where the system offers
// them, so that the first load into a buffer takes five page faults instead of 2,560. A buffer
// starts a few bytes into its mapping (see ImageBuffers.cpp).
class ImageBuffers {
public:
    static constexpr size_t HugePage = size_t{2} << 20;

    // A zeroed buffer of SaveBufCapacity bytes; throws std::bad_alloc.
    static void* Allocate();
    // Makes every page of a buffer from Allocate resident and writable, without changing a byte, so
    // that the next read into it takes no page fault; for idle time. Where the system cannot do
    // that at once, each page is touched with a write of the byte it holds.
    static void Prefault(void* buffer);
    // Gives back a buffer from Allocate; nullptr is ignored.
    static void Release(void* buffer);
};
