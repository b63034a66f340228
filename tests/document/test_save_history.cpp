// SPDX-License-Identifier: MIT
// The history of replaced savegames: what a save hands it, where and under which names it keeps
// it, the limits, and a restore through the checked save.
#include "SaveBuilder.h"
#include "SaveDocument.h"
#include "SaveHistory.h"
#include "SaveImage.h"
#include "SavegameFile.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> savegame(int16_t turn, int16_t year, size_t size = 4096)
{
    SaveBuilder save(size);
    save.turn(turn).year(year).player(3300, 1, 1);
    return save.data();
}

std::vector<std::string> namesOf(const std::vector<HistoryVersion>& versions)
{
    std::vector<std::string> names;
    for (const HistoryVersion& v : versions)
        names.push_back(v.name);
    return names;
}

class SaveHistoryTest : public ::testing::Test {
protected:
    ScratchDir games_;
    ScratchDir data_;
    SaveHistory history_{data_.path() / "history"};
};

TEST_F(SaveHistoryTest, KeepsTheBytesUnderTheTimeTurnAndYear)
{
    const fs::path game = games_.filePath("auto.SAV");
    const std::vector<uint8_t> bytes = savegame(12, -3400);
    const KeptVersion kept = history_.Keep(game, bytes);
    ASSERT_TRUE(kept.kept) << kept.reason;

    const std::vector<HistoryVersion> versions = history_.Versions(game);
    ASSERT_EQ(versions.size(), 1u);
    const HistoryVersion& v = versions[0];
    EXPECT_EQ(v.name, kept.version);
    EXPECT_EQ(ReadFileBytes(v.file), bytes);
    EXPECT_EQ(v.size, 4096);
    EXPECT_EQ(v.turn, 12);
    EXPECT_EQ(v.year, -3400);
    EXPECT_TRUE(v.name.ends_with("_turn12_year-3400.sav")) << v.name;
    // The name's time is the version's, in UTC, and reads back the same.
    EXPECT_EQ(VersionTimeText(v.keptAtMilliseconds).substr(0, 10), v.name.substr(0, 10));
    EXPECT_EQ(VersionTimeText(v.keptAtMilliseconds).substr(11, 12),
              v.name.substr(11, 2) + ":" + v.name.substr(14, 2) + ":" + v.name.substr(17, 6));
    EXPECT_EQ(v.file.parent_path(), history_.FolderOf(game));
    EXPECT_TRUE(ShownName(v.file.parent_path().filename()).starts_with("auto.SAV-")) << v.file;
    EXPECT_TRUE(EntriesIn(games_.path()).empty()) << "nothing goes into the game's folder";
}

TEST_F(SaveHistoryTest, OneFolderForEveryNameOfOneFileAndOneForEachFile)
{
    const fs::path game = games_.filePath("auto.SAV");
    WriteFileBytes(game, savegame(1, 1));
    fs::create_directory(games_.filePath("sub"));
    const fs::path roundabout = games_.path() / "sub" / ".." / "." / "auto.SAV";
    EXPECT_EQ(history_.FolderOf(game), history_.FolderOf(roundabout));
#ifndef _WIN32
    const fs::path link = games_.filePath("link.SAV");
    fs::create_symlink(game, link);
    EXPECT_EQ(history_.FolderOf(game), history_.FolderOf(link));
#endif
    const fs::path sameName = games_.path() / "sub" / "auto.SAV";
    EXPECT_NE(history_.FolderOf(game), history_.FolderOf(sameName));

    // A name no file system takes badly, and not hidden.
    const std::string hostile = ShownName(history_.FolderOf(games_.filePath(".a:b*c?\x01.sav")).filename());
    EXPECT_TRUE(hostile.starts_with("_a_b_c__.sav-")) << hostile;
    EXPECT_EQ(hostile.size(), std::string("_a_b_c__.sav-").size() + 16);
}

TEST_F(SaveHistoryTest, KeepsTheNewestVersionsOfEachSavegame)
{
    const SaveHistory history(data_.path() / "history", {3, int64_t{1} << 40});
    const fs::path game = games_.filePath("auto.SAV");
    for (int16_t turn = 1; turn <= 5; ++turn)
        ASSERT_TRUE(history.Keep(game, savegame(turn, 0)).kept);
    const std::vector<HistoryVersion> versions = history.Versions(game);
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(versions[0].turn, 3);
    EXPECT_EQ(versions[2].turn, 5);
    // Kept in the same millisecond or not, the names sort as the versions came.
    std::vector<std::string> names = namesOf(versions);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST_F(SaveHistoryTest, TheOldestVersionsOfAllSavegamesGoFirstPastTheTotal)
{
    // Three versions of 4 KiB fit in 12 KiB, the fourth sends the oldest of any savegame away.
    const SaveHistory history(data_.path() / "history", {20, 12 * 1024});
    const fs::path first = games_.filePath("first.sav");
    const fs::path second = games_.filePath("second.sav");
    ASSERT_TRUE(history.Keep(first, savegame(1, 0)).kept);
    ASSERT_TRUE(history.Keep(second, savegame(2, 0)).kept);
    ASSERT_TRUE(history.Keep(second, savegame(3, 0)).kept);
    ASSERT_TRUE(history.Keep(second, savegame(4, 0)).kept);
    EXPECT_TRUE(history.Versions(first).empty());
    EXPECT_FALSE(fs::exists(history.FolderOf(first))) << "an empty folder is left";
    EXPECT_EQ(history.Versions(second).size(), 3u);

    // The newest is kept even when it alone is more than the total.
    const SaveHistory tiny(data_.path() / "history", {20, 100});
    ASSERT_TRUE(tiny.Keep(first, savegame(5, 0)).kept);
    EXPECT_EQ(tiny.Versions(first).size(), 1u);
    EXPECT_TRUE(tiny.Versions(second).empty());
}

#ifndef _WIN32
// The real limit, 500 MiB, on versions of 10 MiB whose bytes the file system does not store.
TEST_F(SaveHistoryTest, FiveHundredMebibytesInAll)
{
    const fs::path folder = history_.Root() / "old.sav-0000000000000000";
    fs::create_directories(folder);
    for (int k = 0; k < 50; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "2001-01-01_00-00-%02d.000_turn%d_year0.sav", k, k);
        WriteFileBytes(folder / name, {});
        fs::resize_file(folder / name, 10 * 1024 * 1024);
    }
    ASSERT_TRUE(history_.Keep(games_.filePath("new.sav"), savegame(1, 0)).kept);
    int64_t total = 4096;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        total += static_cast<int64_t>(e.file_size());
    EXPECT_LE(total, int64_t{500} * 1024 * 1024);
    EXPECT_EQ(EntriesIn(folder).size(), 49u);
    EXPECT_FALSE(fs::exists(folder / "2001-01-01_00-00-00.000_turn0_year0.sav")) << "not the oldest went";
}
#endif

TEST_F(SaveHistoryTest, AHistoryThatCannotBeWrittenSaysWhy)
{
    const SaveHistory none{fs::path()};
    const KeptVersion homeless = none.Keep(games_.filePath("a.sav"), savegame(1, 1));
    EXPECT_FALSE(homeless.kept);
    EXPECT_FALSE(homeless.reason.empty());

    // A file where the history's folder should be.
    WriteFileBytes(data_.filePath("blocked"), {1});
    const SaveHistory blocked(data_.path() / "blocked" / "history");
    const KeptVersion refused = blocked.Keep(games_.filePath("a.sav"), savegame(1, 1));
    EXPECT_FALSE(refused.kept);
    EXPECT_TRUE(refused.reason.starts_with("cannot make the history folder")) << refused.reason;
    EXPECT_THROW((void)none.Versions(games_.filePath("a.sav")), FileError);
}

TEST_F(SaveHistoryTest, WhatAKilledSaveLeftIsRemovedAndOtherFilesPassedOver)
{
    const fs::path game = games_.filePath("auto.SAV");
    const fs::path folder = history_.FolderOf(game);
    fs::create_directories(folder);
    WriteFileBytes(folder / ".keeping-99999-1", {1, 2, 3});
    WriteFileBytes(folder / "notes.txt", {1});
    WriteFileBytes(folder / "2001-02-30_00-00-00.000_turn1_year1.sav", {1});  // no such day
    ASSERT_TRUE(history_.Keep(game, savegame(1, 1)).kept);
    EXPECT_EQ(history_.Versions(game).size(), 1u);
    const std::vector<std::string> entries = EntriesIn(folder);
    EXPECT_EQ(
        std::count_if(entries.begin(), entries.end(), [](const std::string& e) { return e.starts_with(".keeping-"); }),
        0);
    EXPECT_EQ(entries.size(), 3u);
}

// What WriteImage hands its keeper: the bytes it replaces, once, on the atomic way and in place.
class KeeperTest : public ::testing::TestWithParam<bool> {};

TEST_P(KeeperTest, GetsExactlyTheReplacedBytesOnce)
{
    const bool inPlace = GetParam();
    ScratchDir dir;
    const fs::path game = dir.filePath("game.sav");
    const std::vector<uint8_t> before = savegame(7, 1);
    WriteFileBytes(game, before);
    if (inPlace)
        fs::create_hard_link(game, dir.filePath("second-name.sav"));  // a hard link is written in place
    auto document = std::make_unique<SaveDocument>();
    ASSERT_EQ(LoadSavegame(*document, game), LoadResult::Loaded);
    document->CurTurn = 8;

    std::vector<std::vector<uint8_t>> handed;
    SaveSavegame(*document, nullptr,
                 [&](std::span<const uint8_t> replaced) { handed.emplace_back(replaced.begin(), replaced.end()); });
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], before);
    EXPECT_EQ(ReadFileBytes(game)[822], 8);

    // A keeper that throws changes nothing of the save.
    document->CurTurn = 9;
    SaveSavegame(*document, nullptr, [](std::span<const uint8_t>) { throw std::runtime_error("full"); });
    EXPECT_EQ(ReadFileBytes(game)[822], 9);

    // Nothing to keep where no file was.
    fs::remove(game);
    handed.clear();
    SaveSavegame(*document, nullptr,
                 [&](std::span<const uint8_t> replaced) { handed.emplace_back(replaced.begin(), replaced.end()); });
    EXPECT_TRUE(handed.empty());
}

#ifndef _WIN32
// A game that writes while the old bytes are being kept (their flush takes its time) is not
// overwritten: the save checks the file again after the keeper. (On Windows the save's hold on the
// file lets no other program write it.)
TEST_P(KeeperTest, AWriteWhileTheBytesAreKeptRefusesTheSave)
{
    ScratchDir dir;
    const fs::path game = dir.filePath("game.sav");
    WriteFileBytes(game, savegame(7, 1));
    if (GetParam())
        fs::create_hard_link(game, dir.filePath("second-name.sav"));
    auto document = std::make_unique<SaveDocument>();
    ASSERT_EQ(LoadSavegame(*document, game), LoadResult::Loaded);
    document->CurTurn = 8;
    const std::vector<uint8_t> gameWrote = savegame(9, 2);
    EXPECT_THROW(SaveSavegame(*document, nullptr,
                              [&](std::span<const uint8_t>) {
                                  // In place and later than the load, as a game writes its turn: another time stamp.
                                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                  std::fstream out(game, std::ios::in | std::ios::out | std::ios::binary);
                                  out.write(reinterpret_cast<const char*>(gameWrote.data()),
                                            static_cast<std::streamsize>(gameWrote.size()));
                              }),
                 FileChangedSinceLoad);
    EXPECT_EQ(ReadFileBytes(game), gameWrote);
}
#endif

INSTANTIATE_TEST_SUITE_P(BothWays, KeeperTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InPlace" : "Atomic"; });

TEST_F(SaveHistoryTest, ARestorePutsTheVersionBackAndKeepsWhatItReplaced)
{
    const fs::path game = games_.filePath("auto.SAV");
    const std::vector<uint8_t> older = savegame(3, -1000);
    const std::vector<uint8_t> newer = savegame(4, -900);
    ASSERT_TRUE(history_.Keep(game, older).kept);
    WriteFileBytes(game, newer);

    auto document = std::make_unique<SaveDocument>();
    KeptVersion kept;
    const HistoryVersion version = history_.Versions(game).at(0);
    ASSERT_EQ(RestoreVersion(*document, game, version, history_, kept), RestoreResult::Restored);
    EXPECT_EQ(ReadFileBytes(game), older) << "the version's bytes exactly, no mark added";
    ASSERT_TRUE(kept.kept) << kept.reason;
    const std::vector<HistoryVersion> versions = history_.Versions(game);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(ReadFileBytes(versions[1].file), newer);

    // Again: the file holds those bytes already, so nothing is written or kept.
    const auto time = fs::last_write_time(game);
    EXPECT_EQ(RestoreVersion(*document, game, version, history_, kept), RestoreResult::AlreadyThere);
    EXPECT_EQ(fs::last_write_time(game), time);
    EXPECT_EQ(history_.Versions(game).size(), 2u);

    SaveBuilder protectedGame(4096);
    protectedGame.flags(0x80);
    WriteFileBytes(game, protectedGame.data());
    EXPECT_EQ(RestoreVersion(*document, game, version, history_, kept), RestoreResult::Protected);
    EXPECT_EQ(ReadFileBytes(game), protectedGame.data());
}

}  // namespace
