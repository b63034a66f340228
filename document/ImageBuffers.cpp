// SPDX-License-Identifier: MIT
#include "ImageBuffers.h"

#include "SaveImage.h"

#include <atomic>
#include <cstdint>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace {

constexpr size_t roundUp(size_t bytes, size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

// The smallest page of the systems we run on: touching one byte in each makes all resident.
constexpr size_t SmallPage = 4096;

// The bytes start this far into the mapping. A file's cached pages start on page boundaries, and
// the system's copy of them runs about a third slower (on the processors measured here) into a
// buffer that starts on a cache line boundary too than into one shifted off it by a few bytes.
constexpr size_t StartInMapping = 32;

constexpr size_t BufferBytes = roundUp(StartInMapping + SaveBufCapacity, SmallPage);

void* bytesOf(void* mapping)
{
    return static_cast<uint8_t*>(mapping) + StartInMapping;
}

void* mappingOf(void* buffer)
{
    return static_cast<uint8_t*>(buffer) - StartInMapping;
}

// Writes each page's first byte with the value it holds: an atomic add of 0, so the compiler can
// drop neither the write nor the read.
void touchPages(void* mapping)
{
    auto* bytes = static_cast<uint8_t*>(mapping);
    for (size_t at = 0; at < BufferBytes; at += SmallPage)
        std::atomic_ref<uint8_t>(bytes[at]).fetch_add(0, std::memory_order_relaxed);
}

} // namespace

#if defined(_WIN32)

void* ImageBuffers::Allocate()
{
    // Committed pages read as zero and take memory only when first written; large pages would need
    // a privilege that users do not have.
    void* buffer = VirtualAlloc(nullptr, BufferBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!buffer)
        throw std::bad_alloc();
    return bytesOf(buffer);
}

void ImageBuffers::Prefault(void* buffer)
{
    if (buffer)
        touchPages(mappingOf(buffer));
}

void ImageBuffers::Release(void* buffer)
{
    if (buffer)
        VirtualFree(mappingOf(buffer), 0, MEM_RELEASE);
}

#else

void* ImageBuffers::Allocate()
{
    // Map one huge page more than needed and cut the ends off, so the mapping starts on a 2 MiB
    // boundary: only whole, aligned 2 MiB ranges can be backed by huge pages.
    const size_t mapped = BufferBytes + HugePage;
    void* map = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(map);
    const uintptr_t aligned = roundUp(start, HugePage);
    if (aligned > start)
        munmap(map, aligned - start);
    if (const size_t after = mapped - (aligned - start) - BufferBytes; after > 0)
        munmap(reinterpret_cast<void*>(aligned + BufferBytes), after);
    auto* mapping = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(mapping, BufferBytes, MADV_HUGEPAGE);  // a hint: without huge pages the buffer still works
#endif
    return bytesOf(mapping);
}

void ImageBuffers::Prefault(void* buffer)
{
    if (!buffer)
        return;
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14; older headers lack the name
#endif
    // One call faults in the whole range (huge pages where the system has them); kernels before
    // 5.14 refuse the advice, and then the pages are touched one by one.
    if (madvise(mappingOf(buffer), BufferBytes, MADV_POPULATE_WRITE) != 0)
        touchPages(mappingOf(buffer));
}

void ImageBuffers::Release(void* buffer)
{
    if (buffer)
        munmap(mappingOf(buffer), BufferBytes);
}

#endif
