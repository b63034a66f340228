// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// Storage for the image's buffers of SaveBufCapacity bytes each: zero bytes that cost no memory
// until written, in mappings aligned to 2 MiB and marked for huge pages where the system offers
// them, so that the first load of a large file takes a few page faults instead of thousands (each
// costs about 17 microseconds on the virtual machines measured, and a read into small pages runs
// slower too). Only the first 2 MiB wait for a large file to take huge pages: until then a small
// savegame costs about its own size. A buffer starts a few bytes into its mapping (see
// ImageBuffers.cpp).
class ImageBuffers {
public:
    static constexpr size_t HugePage = size_t{2} << 20;

    // A zeroed buffer of SaveBufCapacity bytes; throws std::bad_alloc.
    static void* Allocate();
    // Makes the pages of a buffer from Allocate that hold its bytes `from` to `to` resident and
    // writable, so that a read into them takes no page fault; for idle time. Where the system
    // cannot do that at once, each page is touched with a write of the byte it holds. Each byte of
    // the buffer is left as it was or zeroed: zero bytes stay zero.
    static void Prefault(void* buffer, size_t from, size_t to);
    // Tells a buffer from Allocate that it is to hold `bytes` bytes: from LargeLoadBytes on, its
    // first 2 MiB take huge pages too. Before a read; costs one system call.
    static void Expect(void* buffer, size_t bytes);
    static constexpr size_t LargeLoadBytes = size_t{512} << 10;
    // Gives back a buffer from Allocate; nullptr is ignored.
    static void Release(void* buffer);
};
