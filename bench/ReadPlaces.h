// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the read baselines put a file's bytes. The system's copy of a cached file runs several
// times slower into some destinations than into others, by the destination's offset in its page and
// by the page size, and which are slow differs between machines: a baseline that reads into a slow
// place flatters whatever it is compared with. So every baseline reads into each of a few places,
// and the figures are set against the fastest.
class ReadPlaces {
public:
    struct Place {
        std::string name;  // "huge pages + 32"
        bool hugePages = false;
        size_t offset = 0;                         // bytes into the first page
        uint8_t* buffers[2] = {nullptr, nullptr};  // two, for the baselines that read into two in turn
    };

    // Small pages and huge pages (where the system grants them), each at offsets 0, 16, 32, 64 and
    // 4096, every page resident before the first read. Throws std::bad_alloc.
    ReadPlaces();
    ~ReadPlaces();
    ReadPlaces(const ReadPlaces&) = delete;
    ReadPlaces& operator=(const ReadPlaces&) = delete;

    [[nodiscard]] const std::vector<Place>& all() const { return places_; }
    // KiB of the huge-page buffers that the system backs with huge pages.
    [[nodiscard]] long hugePageKiB() const;
    // The place into which `file` reads fastest now: the fewest milliseconds of a few reads into each.
    [[nodiscard]] const Place& fastest(const std::string& file) const;

private:
    std::vector<Place> places_;
    std::vector<std::pair<void*, size_t>> mappings_;
};

// Reads the whole file (at most `capacity` bytes) into `into` with read(); false when it cannot be opened.
bool ReadWhole(const std::string& file, uint8_t* into, size_t capacity);
