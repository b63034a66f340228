// SPDX-License-Identifier: MIT
#include "ImageBuffers.h"

#include "SaveImage.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(_WIN32)
#include <string>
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

// The whole small pages of a mapping that bytes `from` to `to` of its buffer lie in.
struct MappedRange {
    size_t start;
    size_t length;
};

MappedRange mappedFor(size_t from, size_t to)
{
    to = std::min<size_t>(to, SaveBufCapacity);
    from = std::min(from, to);
    const size_t start = (StartInMapping + from) / SmallPage * SmallPage;
    const size_t end = std::min(BufferBytes, roundUp(StartInMapping + to, SmallPage));
    return {start, from == to ? 0 : end - start};
}

// Writes the first byte of each page with the value it holds: an atomic add of 0, so the compiler
// can drop neither the write nor the read.
void touchPages(uint8_t* pages, size_t length)
{
    for (size_t at = 0; at < length; at += SmallPage)
        std::atomic_ref<uint8_t>(pages[at]).fetch_add(0, std::memory_order_relaxed);
}

}  // namespace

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

namespace {

// Covers the bytes with copies of the program's own file, read from its start again and again.
// False when the file cannot be read.
bool readOwnFileOver(uint8_t* bytes, size_t length)
{
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0)
            return false;
        if (n < name.size()) {
            name.resize(n);
            break;
        }
        if (name.size() >= 32768)
            return false;
        name.resize(name.size() * 2);
    }
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool covered = true;
    for (size_t at = 0; at < length && covered;) {
        OVERLAPPED fromStart{};
        DWORD got = 0;
        const auto wanted = static_cast<DWORD>(std::min<size_t>(length - at, size_t{1} << 30));
        covered = ReadFile(file, bytes + at, wanted, &got, &fromStart) && got > 0;
        at += got;
    }
    CloseHandle(file);
    return covered;
}

}  // namespace

void ImageBuffers::Prefault(void* buffer, size_t from, size_t to)
{
    const MappedRange range = mappedFor(from, to);
    if (!buffer || range.length == 0)
        return;
    // Made resident by the system's own read, not by the program's writes: under Wine a read runs
    // at a sixth of its speed into pages no read has written before, even pages the program has
    // written (14 ms against 2 ms for 10 MiB), and that was most of a second load's time there.
    // The bytes are then zeroed, as a buffer is beyond what loads have set.
    uint8_t* pages = static_cast<uint8_t*>(mappingOf(buffer)) + range.start;
    if (readOwnFileOver(pages, range.length))
        std::memset(pages, 0, range.length);
    else
        touchPages(pages, range.length);
}

void ImageBuffers::Expect(void*, size_t)
{
    // No huge pages: they need a privilege that users do not have.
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
    auto* mapping = reinterpret_cast<uint8_t*>(aligned);
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    // Hints: without huge pages the buffer still works. Small pages first, also where the system
    // gives huge pages unasked: a small savegame would otherwise make 2 MiB resident in each buffer.
    madvise(mapping, HugePage, MADV_NOHUGEPAGE);
    madvise(mapping + HugePage, BufferBytes - HugePage, MADV_HUGEPAGE);
#endif
    return bytesOf(mapping);
}

void ImageBuffers::Expect(void* buffer, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (buffer && bytes >= LargeLoadBytes)
        madvise(mappingOf(buffer), HugePage, MADV_HUGEPAGE);
#else
    (void)buffer;
    (void)bytes;
#endif
}

void ImageBuffers::Prefault(void* buffer, size_t from, size_t to)
{
    const MappedRange range = mappedFor(from, to);
    if (!buffer || range.length == 0)
        return;
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14; older headers lack the name
#endif
#ifndef MADV_COLLAPSE
    constexpr int MADV_COLLAPSE = 25;        // Linux 6.1; older headers lack the name
#endif
    // For a large load the first 2 MiB take a huge page, and the small pages an earlier small
    // load left there are gathered into one, in idle time (a tenth of a millisecond even where
    // there is nothing to gather): a read would otherwise fault the rest of those 2 MiB in page
    // by page. Kernels before 6.1 refuse the gathering, and the small pages stay.
    if (range.start < HugePage && to >= LargeLoadBytes) {
        Expect(buffer, to);
        madvise(mappingOf(buffer), HugePage, MADV_COLLAPSE);
    }
    // One call faults in the whole range (huge pages where the system has them); kernels before
    // 5.14 refuse the advice, and then the pages are touched one by one.
    uint8_t* pages = static_cast<uint8_t*>(mappingOf(buffer)) + range.start;
    if (madvise(pages, range.length, MADV_POPULATE_WRITE) != 0)
        touchPages(pages, range.length);
}

void ImageBuffers::Release(void* buffer)
{
    if (buffer)
        munmap(mappingOf(buffer), BufferBytes);
}

#endif
