// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A fresh, empty folder under the system's temporary folder, removed with everything in it when
// the object goes. For the tests that run on every platform, without Qt.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path filePath(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A path's text in UTF-8, as the programs under test take it on their command lines.
std::string Utf8(const std::filesystem::path& path);
// The path a UTF-8 text names.
std::filesystem::path PathFromUtf8(const std::string& text);
// The names of everything in a folder, hidden ones too (a save's temporary file begins with a
// dot), sorted, in UTF-8: a stray file left by a save shows up here.
std::vector<std::string> EntriesIn(const std::filesystem::path& folder);
