// SPDX-License-Identifier: MIT
#pragma once

#include "ImageTransfer.h"
#include "SavegameFile.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// Every save keeps the bytes it replaces as a version in the user's data folder, never in the
// game's folder (a game lists what it finds there): one folder per savegame under Root(), named
// after the savegame's file name and a hash of its full path, and one file per version, named by
// the time of the save (UTC) with the turn and year the replaced bytes held:
//   2025-01-31_12-00-00.123_turn12_year-3400.sav
// The names sort as the versions were kept. A version is written to a temporary file in its folder,
// flushed and renamed, so a crash leaves either no new version or a whole one.

// Under the user's data folder (UserDataFolder).
inline constexpr const char* HistoryProgramFolder = "quorvane-editor";
inline constexpr const char* HistoryFolderName = "history";

struct HistoryLimits {
    int versionsPerSavegame = 20;                     // the newest of each savegame are kept
    int64_t totalBytes = int64_t{500} * 1024 * 1024;  // of all savegames' versions together
};

// One kept version.
struct HistoryVersion {
    std::filesystem::path file;
    std::string name;                // the file's name, UTF-8
    int64_t keptAtMilliseconds = 0;  // since 1970-01-01 UTC
    int64_t size = 0;
    int32_t turn = 0;
    int32_t year = 0;
};

// What became of the copy of one save's replaced bytes.
struct KeptVersion {
    bool kept = false;
    std::string reason;   // why not, when not kept
    std::string version;  // the version's name, when kept
};

class SaveHistory {
public:
    // The user's history, UserDataFolder()/quorvane-editor/history; without a folder (Usable false,
    // every Keep refused with the reason) when the environment names no home.
    [[nodiscard]] static SaveHistory ForUser(HistoryLimits limits = {});
    explicit SaveHistory(std::filesystem::path root, HistoryLimits limits = {});

    [[nodiscard]] bool Usable() const { return !root_.empty(); }
    [[nodiscard]] const std::filesystem::path& Root() const { return root_; }

    // The folder of one savegame's versions; the same for every name of the same file.
    [[nodiscard]] std::filesystem::path FolderOf(const std::filesystem::path& savegame) const;

    // Keeps `bytes` as the newest version of `savegame`, then drops the oldest versions past the
    // limits. Never throws: a history that cannot be written never stops a save.
    [[nodiscard]] KeptVersion Keep(const std::filesystem::path& savegame,
                                   std::span<const uint8_t> bytes) const noexcept;

    // A keeper for WriteImage and SaveSavegame that keeps what the save replaces and tells
    // `outcome` what became of it (untouched when the save replaced nothing).
    [[nodiscard]] KeepReplacedBytes KeeperFor(const std::filesystem::path& savegame, KeptVersion& outcome) const;

    // The kept versions of `savegame`, oldest first. Throws FileError when its folder cannot be read.
    [[nodiscard]] std::vector<HistoryVersion> Versions(const std::filesystem::path& savegame) const;

private:
    void prune(const std::filesystem::path& folder, const std::filesystem::path& newest) const;

    std::filesystem::path root_;
    HistoryLimits limits_;
    std::string unusable_;  // the reason when there is no root
};

// The time of a version as its listing shows it: "2025-01-31 12:00:00.123 UTC".
[[nodiscard]] std::string VersionTimeText(int64_t keptAtMilliseconds);

// Puts `version` back over `savegame` with the checked save: the savegame is loaded into `document`
// (a protected one is refused as by an edit: Protected, nothing written), the version's bytes take
// the image's place unchanged, and the save refuses when the file changed since it was read. What
// the restore replaces is kept as a new version first, so a restore can itself be undone; `outcome`
// says whether it was. Nothing is written when the savegame holds the version's bytes already.
// Throws FileError.
enum class RestoreResult { Restored, Protected, AlreadyThere };
[[nodiscard]] RestoreResult RestoreVersion(SaveDocument& document, const std::filesystem::path& savegame,
                                           const HistoryVersion& version, const SaveHistory& history,
                                           KeptVersion& outcome);
