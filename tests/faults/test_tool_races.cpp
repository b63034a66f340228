// SPDX-License-Identifier: MIT
// The built quorvane-save against what happens beside it: another edit of the same savegame at the
// same time, the game writing while the save flushes, a lock the game holds, and a signal that ends
// the tool half-way through a save. The slow disk is SlowFlush, preloaded into the tool.
#include "LockHolder.h"

#include "ImageTransfer.h"
#include "SaveBuilder.h"
#include "SaveLayout.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int FirstCity = 2000;
constexpr int SecondCity = 3000;
constexpr int SlowFlushMilliseconds = 1500;

std::filesystem::path writeGame(const std::filesystem::path& folder)
{
    SaveBuilder save(4096);
    save.player(1500, 1, 3).player(1540, 2, 5);
    CityFixture first;
    first.culture = 7;
    save.city(FirstCity, first);
    CityFixture second;
    second.owner = 2;
    second.culture = 9;
    save.city(SecondCity, second);
    return save.writeFile(folder, "game.sav");
}

std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The tool, started and not yet waited for; its stderr goes to a file.
class RunningTool {
public:
    RunningTool(const std::vector<std::string>& args, const std::filesystem::path& errors, bool slowFlushIn = false,
                const std::filesystem::path& folder = {})
        : errors_(errors)
    {
        pid_ = fork();
        if (pid_ != 0)
            return;
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int none = open("/dev/null", O_RDWR);
        dup2(none, 0);
        dup2(none, 1);
        dup2(err, 2);
        if (slowFlushIn) {
            setenv("LD_PRELOAD", QUORVANE_SLOW_FLUSH_MODULE, 1);
            setenv("QUORVANE_SLOW_FLUSH_FOLDER", folder.c_str(), 1);
            setenv("QUORVANE_SLOW_FLUSH_MS", std::to_string(SlowFlushMilliseconds).c_str(), 1);
            // The sanitizers' run time wants to come first; the preloaded module is harmless before it.
            const char* asan = std::getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
        }
        std::vector<char*> argv;
        std::string program = QUORVANE_SAVE_BINARY;
        argv.push_back(program.data());
        std::vector<std::string> words = args;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }

    // The wait status.
    int finish()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        return status;
    }
    void signal(int number) const { kill(pid_, number); }
    [[nodiscard]] std::string errors() const { return readText(errors_); }

private:
    pid_t pid_ = -1;
    std::filesystem::path errors_;
};

int32_t cultureOf(const std::filesystem::path& game, int cityTag)
{
    SaveImage image;
    ReadImage(image, game);
    return image.ByteToLong(cityTag + CityCultureField);
}

// Waits until the save's hidden temporary file is there, that is, the save is flushing it.
bool waitForTemporary(const std::filesystem::path& folder)
{
    for (int tries = 0; tries < 500; ++tries) {
        for (const std::string& name : EntriesIn(folder))
            if (name.rfind(".game.sav.saving-", 0) == 0)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool exitedWith(int status, int code)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// Two edits of one savegame started together: either both are in the file, or the one that lost
// the race says so and exits with an error. Before saves were serialised, both said they were done
// in most tries while one edit was lost.
TEST(ToolRaces, TwoEditsAtOnceNeverLoseOne)
{
    constexpr int Tries = 30;
    int refused = 0;
    for (int attempt = 0; attempt < Tries; ++attempt) {
        ScratchDir dir;
        const std::filesystem::path game = writeGame(dir.path());
        RunningTool first({"set-city", game.string(), "0", "culture=111"}, dir.filePath("first.err"));
        RunningTool second({"set-city", game.string(), "1", "culture=222"}, dir.filePath("second.err"));
        const int firstStatus = first.finish();
        const int secondStatus = second.finish();
        SCOPED_TRACE("try " + std::to_string(attempt) + ": " + first.errors() + second.errors());

        const int32_t firstCulture = cultureOf(game, FirstCity);
        const int32_t secondCulture = cultureOf(game, SecondCity);
        if (exitedWith(firstStatus, 0))
            EXPECT_EQ(firstCulture, 111);
        else
            EXPECT_EQ(firstCulture, 7);
        if (exitedWith(secondStatus, 0))
            EXPECT_EQ(secondCulture, 222);
        else
            EXPECT_EQ(secondCulture, 9);
        for (const auto& [status, tool] : {std::pair{firstStatus, &first}, std::pair{secondStatus, &second}}) {
            if (exitedWith(status, 0))
                continue;
            ++refused;
            EXPECT_TRUE(exitedWith(status, 2)) << status;
            const std::string text = tool->errors();
            EXPECT_TRUE(text.find("has changed since it was loaded") != std::string::npos
                        || text.find(LockedFileReason) != std::string::npos
                        || text.find("has the file open to write it") != std::string::npos)
                << text;
        }
        EXPECT_EQ(EntriesIn(dir.path()), (std::vector<std::string>{"first.err", "game.sav", "second.err"}));
    }
    std::cout << refused << " of " << 2 * Tries << " edits refused\n";
}

// The game writes its savegame while the tool's save is flushing: the tool refuses and the game's
// bytes stay. Before, the check came before the flush and the rename put the old bytes back.
TEST(ToolRaces, GameWritingWhileTheSaveFlushesWins)
{
    ScratchDir dir;
    const std::filesystem::path game = writeGame(dir.path());
    const std::string newer = std::string(readText(game)).replace(100, 4, "GAME");
    RunningTool tool({"set-turn", game.string(), "12"}, dir.filePath("tool.err"), true, dir.path());
    ASSERT_TRUE(waitForTemporary(dir.path()));
    std::ofstream(game, std::ios::binary | std::ios::trunc) << newer;

    EXPECT_TRUE(exitedWith(tool.finish(), 2));
    EXPECT_NE(tool.errors().find("has changed since it was loaded"), std::string::npos) << tool.errors();
    EXPECT_EQ(readText(game), newer);
    EXPECT_EQ(EntriesIn(dir.path()), (std::vector<std::string>{"game.sav", "tool.err"}));
}

const char* const OpenElsewhere = "another program has the file open to write it";

// What the game and the tool said, against what the file holds: a write that either reports as
// done is in the file at the name, and a refusal says why.
void expectNothingLost(const std::filesystem::path& game, bool gameSaved, int toolStatus, const std::string& errors)
{
    if (gameSaved) {
        EXPECT_TRUE(HoldsTheGamesWrite(game)) << "the game's write was lost";
    }
    if (exitedWith(toolStatus, 0)) {
        EXPECT_EQ(cultureOf(game, FirstCity), 111) << "the tool's edit was lost";
    } else {
        EXPECT_TRUE(exitedWith(toolStatus, 2)) << toolStatus;
        EXPECT_TRUE(errors.find(OpenElsewhere) != std::string::npos
                    || errors.find("has changed since it was loaded") != std::string::npos)
            << errors;
    }
}

// A game that opens its savegame, waits for its lock and writes in place, started with the tool's
// edit at natural timing. Before, in about one try of ten the game waited for the tool's lock and
// then wrote into the file the tool's rename had just replaced: lost, while both said they saved.
TEST(ToolRaces, AGameThatWaitsForTheSavesLockNeverLosesItsWrite)
{
    constexpr int Tries = 100;
    int refused = 0;
    for (int attempt = 0; attempt < Tries; ++attempt) {
        ScratchDir dir;
        const std::filesystem::path game = writeGame(dir.path());
        const auto lock = attempt % 2 == 0 ? WaitingGame::Lock::Flock : WaitingGame::Lock::Lockf;
        RunningTool tool({"set-city", game.string(), "0", "culture=111"}, dir.filePath("tool.err"));
        // Spread over the tool's run, which takes about 8 ms from its start here.
        WaitingGame writer(game, lock, attempt / 2 % 50 * 200);
        const int status = tool.finish();
        const bool gameSaved = writer.ReportsSuccess();
        SCOPED_TRACE("try " + std::to_string(attempt) + ": " + tool.errors());
        EXPECT_TRUE(gameSaved);
        expectNothingLost(game, gameSaved, status, tool.errors());
        refused += exitedWith(status, 0) ? 0 : 1;
        EXPECT_EQ(EntriesIn(dir.path()), (std::vector<std::string>{"game.sav", "tool.err"}));
    }
    std::cout << refused << " of " << Tries << " saves refused\n";
}

// The game opens the savegame and waits for its lock while the tool's save is flushing: the tool
// refuses at once, and the game's write lands in the file. Before, the game wrote into the replaced
// file every time.
TEST(ToolRaces, AGameWaitingWhileTheSaveFlushesKeepsItsWrite)
{
    for (const auto lock : {WaitingGame::Lock::Flock, WaitingGame::Lock::Lockf}) {
        ScratchDir dir;
        const std::filesystem::path game = writeGame(dir.path());
        RunningTool tool({"set-city", game.string(), "0", "culture=111"}, dir.filePath("tool.err"), true, dir.path());
        ASSERT_TRUE(waitForTemporary(dir.path()));
        WaitingGame writer(game, lock);
        const int status = tool.finish();
        EXPECT_TRUE(writer.ReportsSuccess());
        EXPECT_TRUE(exitedWith(status, 2)) << status;
        EXPECT_NE(tool.errors().find(OpenElsewhere), std::string::npos) << tool.errors();
        EXPECT_TRUE(HoldsTheGamesWrite(game));
        EXPECT_EQ(cultureOf(game, FirstCity), 7);
        EXPECT_EQ(EntriesIn(dir.path()), (std::vector<std::string>{"game.sav", "tool.err"}));
    }
}

// A second edit started while the first one is saving waits for it and then edits what the first
// one wrote: both edits stay. Before, the second was refused at once for the first one's lock.
TEST(ToolRaces, AnEditRightAfterAnotherWaitsForItAndBothStay)
{
    ScratchDir dir;
    const std::filesystem::path game = writeGame(dir.path());
    RunningTool first({"set-city", game.string(), "0", "culture=111"}, dir.filePath("first.err"), true, dir.path());
    ASSERT_TRUE(waitForTemporary(dir.path()));
    RunningTool second({"set-city", game.string(), "1", "culture=222"}, dir.filePath("second.err"));
    EXPECT_TRUE(exitedWith(first.finish(), 0)) << first.errors();
    EXPECT_TRUE(exitedWith(second.finish(), 0)) << second.errors();
    EXPECT_EQ(cultureOf(game, FirstCity), 111);
    EXPECT_EQ(cultureOf(game, SecondCity), 222);
}

class LockedSavegame : public testing::TestWithParam<LockHolder::Kind> {};

// The game holds a lock: the tool neither edits nor reports the savegame, and says why.
TEST_P(LockedSavegame, ToolRefusesToLoadIt)
{
    ScratchDir dir;
    const std::filesystem::path game = writeGame(dir.path());
    const std::string before = readText(game);
    LockHolder holder(game, GetParam());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set-turn", game.string(), "12"}, std::vector<std::string>{"info", game.string()}}) {
        RunningTool tool(args, dir.filePath("tool.err"));
        EXPECT_TRUE(exitedWith(tool.finish(), 2)) << args[0];
        EXPECT_EQ(tool.errors(), "quorvane-save: Cannot open " + game.string() + ": " + LockedFileReason + "\n");
    }
    EXPECT_EQ(readText(game), before);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, LockedSavegame,
                         testing::Values(LockHolder::Kind::Flock, LockHolder::Kind::OpenFileDescription,
                                         LockHolder::Kind::Posix),
                         [](const testing::TestParamInfo<LockHolder::Kind>& info) {
                             return std::string(NameOf(info.param));
                         });

class SignalDuringSave : public testing::TestWithParam<int> {};

// Ended by a signal while its save flushes, the tool leaves the savegame as it was and no
// temporary copy beside it, and ends as that signal ends a program.
TEST_P(SignalDuringSave, LeavesNoTemporaryFile)
{
    ScratchDir dir;
    const std::filesystem::path game = writeGame(dir.path());
    const std::string before = readText(game);
    RunningTool tool({"set-turn", game.string(), "12"}, dir.filePath("tool.err"), true, dir.path());
    ASSERT_TRUE(waitForTemporary(dir.path()));
    tool.signal(GetParam());

    const int status = tool.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << status;
    EXPECT_EQ(readText(game), before);
    EXPECT_EQ(EntriesIn(dir.path()), (std::vector<std::string>{"game.sav", "tool.err"}));
}

// The same while the save keeps the bytes it replaces (the version's flush is slow too): neither
// the save's temporary file nor the version's is left, and no half version.
TEST_P(SignalDuringSave, LeavesNoPartOfTheVersion)
{
    ScratchDir dir;
    const std::filesystem::path game = writeGame(dir.path());
    const std::string before = readText(game);
    const std::filesystem::path data = dir.filePath("data");
    const char* earlier = std::getenv("XDG_DATA_HOME");
    const std::string restoreTo = earlier ? earlier : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    RunningTool tool({"set-turn", game.string(), "12"}, dir.filePath("tool.err"), true, dir.path());
    if (earlier)
        setenv("XDG_DATA_HOME", restoreTo.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    const std::filesystem::path history = data / "quorvane-editor" / "history";
    bool keeping = false;
    for (int tries = 0; tries < 1000 && !keeping; ++tries) {
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator entry(history, error), end; !error && entry != end;
             entry.increment(error))
            keeping = keeping || entry->path().filename().string().rfind(".keeping-", 0) == 0;
        if (!keeping)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(keeping) << "no version was being written";
    tool.signal(GetParam());

    const int status = tool.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << status;
    EXPECT_EQ(readText(game), before);
    EXPECT_EQ(EntriesIn(dir.path()), (std::vector<std::string>{"data", "game.sav", "tool.err"}));
    for (const auto& folder : std::filesystem::directory_iterator(history))
        EXPECT_TRUE(EntriesIn(folder.path()).empty()) << "left in the history: " << EntriesIn(folder.path()).front();
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, SignalDuringSave, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
