// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// Storage for the image's buffers of SaveBufCapacity bytes each: zero bytes that cost no memory
// until written, aligned to 2 MiB and marked for huge pages where the system offers them, so that
// the first load into a buffer takes five page faults instead of 2,560.
class ImageBuffers {
public:
    static constexpr size_t HugePage = size_t{2} << 20;

    // A zeroed buffer of SaveBufCapacity bytes; throws std::bad_alloc.
    static void* Allocate();
    // Gives back a buffer from Allocate; nullptr is ignored.
    static void Release(void* buffer);
};
