// SPDX-License-Identifier: MIT
#include "ReadPlaces.h"

#include "SaveImage.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <sstream>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr size_t HugePage = size_t{2} << 20;
constexpr size_t Offsets[] = {0, 16, 32, 64, 4096};
constexpr size_t LargestOffset = 4096;
// The buffer plus the largest offset, rounded up to whole 2 MiB pages, so each place's buffer
// still fits after its offset.
constexpr size_t MappedBytes = (SaveBufCapacity + LargestOffset + HugePage - 1) / HugePage * HugePage;
constexpr int CalibrationReads = 15;

// A resident mapping of MappedBytes starting on a 2 MiB boundary, with or without huge pages.
void* mapResident(bool hugePages, std::vector<std::pair<void*, size_t>>& mappings)
{
    // One extra huge page is mapped so the start can move up to the next 2 MiB boundary and still
    // leave MappedBytes after it; the whole mapping is recorded for munmap.
    const size_t mapped = MappedBytes + HugePage;
    void* map = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        throw std::bad_alloc();
    mappings.emplace_back(map, mapped);
    // Rounds up to a 2 MiB boundary, e.g. 0x7f0000100000 becomes 0x7f0000200000, while an aligned
    // address stays as it is.
    auto* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(map) + HugePage - 1) / HugePage * HugePage);
    madvise(aligned, MappedBytes, hugePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    // Writing every byte makes the pages resident before any timing, so later reads do not pay for
    // first-touch faults.
    std::memset(aligned, 1, MappedBytes);
    return aligned;
}

double secondsOfRead(const std::string& file, uint8_t* into)
{
    const auto start = std::chrono::steady_clock::now();
    ReadWhole(file, into, SaveBufCapacity);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

bool ReadWhole(const std::string& file, uint8_t* into, size_t capacity)
{
    const int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    size_t got = 0;
    ssize_t n = 0;
    // Stops when capacity is filled or read returns 0 or -1; the result is true whenever the file
    // opened, however many bytes arrived.
    while (got < capacity && (n = read(fd, into + got, capacity - got)) > 0)
        got += size_t(n);
    close(fd);
    return true;
}

ReadPlaces::ReadPlaces()
{
    // Two mappings per page kind, each pair shared by all five offsets, give ten places in all.
    for (const bool huge : {false, true}) {
        uint8_t* buffers[2] = {static_cast<uint8_t*>(mapResident(huge, mappings_)),
                               static_cast<uint8_t*>(mapResident(huge, mappings_))};
        for (const size_t offset : Offsets)
            places_.push_back({std::string(huge ? "huge pages" : "small pages") + " + " + std::to_string(offset),
                               huge,
                               offset,
                               {buffers[0] + offset, buffers[1] + offset}});
    }
}

ReadPlaces::~ReadPlaces()
{
    for (const auto& [map, bytes] : mappings_)
        munmap(map, bytes);
}

long ReadPlaces::hugePageKiB() const
{
    // The AnonHugePages of every mapping of ours in /proc/self/smaps.
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool ours = false;
    long kib = 0;
    while (std::getline(smaps, line)) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        // A mapping's header line starts with its address range and has its first space before any
        // colon, unlike field lines such as "Rss:". A header sets ours when the range lies inside
        // one of our mappings, and the AnonHugePages lines that follow are summed until the next
        // header.
        if (line.find(':') > line.find(' ') && range >> std::hex >> from >> dash >> to && dash == '-') {
            ours = std::any_of(mappings_.begin(), mappings_.end(), [&](const auto& m) {
                const auto start = reinterpret_cast<uintptr_t>(m.first);
                return from >= start && to <= start + m.second;
            });
        } else if (ours && line.rfind("AnonHugePages:", 0) == 0) {
            kib += std::stol(line.substr(std::strlen("AnonHugePages:")));
        }
    }
    return kib;
}

const ReadPlaces::Place& ReadPlaces::fastest(const std::string& file) const
{
    // Each place is scored by its fastest of CalibrationReads reads into its first buffer; the
    // least score wins, and on a tie the earlier place stays.
    const Place* best = &places_.front();
    double bestSeconds = 1e9;
    for (const Place& place : places_) {
        double seconds = 1e9;
        for (int i = 0; i < CalibrationReads; ++i)
            seconds = std::min(seconds, secondsOfRead(file, place.buffers[0]));
        if (seconds < bestSeconds) {
            bestSeconds = seconds;
            best = &place;
        }
    }
    return *best;
}
