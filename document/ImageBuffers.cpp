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

constexpr size_t BufferBytes = roundUp(SaveBufCapacity, ImageBuffers::HugePage);

// The smallest page of the systems we run on: touching one byte in each makes all resident.
constexpr size_t SmallPage = 4096;

// Writes each page's first byte with the value it holds: an atomic add of 0, so the compiler can
// drop neither the write nor the read.
void touchPages(void* buffer)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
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
    return buffer;
}

void ImageBuffers::Prefault(void* buffer)
{
    if (buffer)
        touchPages(buffer);
}

void ImageBuffers::Release(void* buffer)
{
    if (buffer)
        VirtualFree(buffer, 0, MEM_RELEASE);
}

#else

void* ImageBuffers::Allocate()
{
    // Map one huge page more than needed and cut the ends off, so the buffer starts on a 2 MiB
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
    auto* buffer = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(buffer, BufferBytes, MADV_HUGEPAGE);  // a hint: without huge pages the buffer still works
#endif
    return buffer;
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
    if (madvise(buffer, BufferBytes, MADV_POPULATE_WRITE) != 0)
        touchPages(buffer);
}

void ImageBuffers::Release(void* buffer)
{
    if (buffer)
        munmap(buffer, BufferBytes);
}

#endif
