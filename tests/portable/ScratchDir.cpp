// SPDX-License-Identifier: MIT
#include "ScratchDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <system_error>

namespace {

// Combines random_device, steady-clock ticks and a process-wide counter. Two calls within the same
// process always differ at least by the counter, and the counter is atomic so threads cannot draw
// the same number.
std::string uniqueName()
{
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return "quorvane-test-" + std::to_string(entropy()) + "-" + std::to_string(now) + "-" + std::to_string(++counter);
}

}  // namespace

ScratchDir::ScratchDir()
{
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name already exists, so a clash just moves on to a
    // new name. The error_code stops failures from throwing, for up to 100 tries.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / uniqueName();
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = std::move(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder in " + Utf8(base));
}

ScratchDir::~ScratchDir()
{
    // Errors are collected and ignored throughout, so the destructor never throws.
    std::error_code ignored;
    // A test may leave a file or folder without write permission: give it back first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
    // Anything that still cannot be removed is left behind silently.
    std::filesystem::remove_all(path_, ignored);
}

// Copies the char8_t bytes one for one into a plain string; PathFromUtf8 does the reverse.
std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromUtf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The iterator skips "." and "..", and throws when the folder cannot be read. Sorting makes the
// result independent of the order the filesystem lists entries in.
std::vector<std::string> EntriesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(Utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}
