// SPDX-License-Identifier: MIT
// The load and save handlers on fake controls: the open dialog, the remembered folder, the protect
// bit, what a load shows, and what a save writes.
#include "HandlersTest.h"

#include "Main.h"

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

constexpr int FlagsByte = 777;

// A small game: the barbarians, three players in play and one slot out of play, one city.
SaveBuilder game(int16_t turn, int16_t year, uint8_t flags = 0, size_t size = 4096)
{
    SaveBuilder save(size);
    save.flags(flags).turn(turn).year(year);
    save.player(1500, 0, 0).player(1600, 1, 3).player(1700, 3, 255).player(1800, 2, 7).player(1900, 4, 16);
    CityFixture city;
    city.name = "Athens";
    save.city(2600, city);
    return save;
}

// Another game, told apart from the first by every value a load shows.
SaveBuilder otherGame(uint8_t flags)
{
    SaveBuilder save(3000);
    save.flags(flags).turn(100).year(-550);
    save.player(1500, 1, 1).player(1600, 2, 2);
    return save;
}

// A file's bytes as text, or nothing when there is no file.
std::string fileContent(const std::filesystem::path& path)
{
    if (!std::filesystem::exists(path))
        return {};
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The remembered-folder file's content for a folder: the folder with its final separator, one line.
std::string rememberedLine(const std::filesystem::path& folder)
{
    return Utf8(folder / "") + "\n";
}

using Texts = std::vector<std::string>;

class LoadSave : public HandlersTest {
protected:
    // What the window shows of a loaded game, to see that a refused load changed nothing.
    struct Shown {
        std::string size, name, turn, date;
        Texts civs, players;
        int32_t curTurn, curYear;
        std::filesystem::path loaded;
        bool operator==(const Shown&) const = default;
    };
    Shown shown()
    {
        return {w().label("lblFilesize").Caption(),
                w().label("lblFileName").Caption(),
                w().spinEdit("seTurn").Text(),
                w().edit("edtDate").Text(),
                w().listBox("lbCiv").Rows(),
                w().comboBox("cbPlayer").Items(),
                document().CurTurn,
                document().CurYear,
                document().LoadedFile};
    }
};

TEST_F(LoadSave, LoadShowsTheGame)
{
    const std::filesystem::path path = game(54, -1650).writeFile(games(), "auto.SAV");
    ASSERT_TRUE(loadFile(path));
    EXPECT_EQ(w().label("lblFilesize").Caption(), "File size in bytes: 4096");
    EXPECT_EQ(w().label("lblFileName").Caption(), Utf8(path));
    EXPECT_EQ(w().spinEdit("seTurn").Text(), "54");
    EXPECT_EQ(w().edit("edtDate").Text(), "1650 B.C.");
    EXPECT_EQ(document().CurTurn, 54);
    EXPECT_EQ(document().CurYear, -1650);
    const Texts players{"Greece", "China", "England"};
    Texts civs{"Barbarian"};
    civs.insert(civs.end(), players.begin(), players.end());
    EXPECT_EQ(w().listBox("lbCiv").Rows(), civs);
    for (const char* box : {"cbPlayer", "cbPlayer2", "cbPlayer3"})
        EXPECT_EQ(w().comboBox(box).Items(), players) << box;
    EXPECT_EQ(document().LoadedFile, path);
}

// The idle work comes a piece at a time and ends: before any load it is the buffer the first load
// reads into, all of it; once a load is shown the window has done it, the hash a save takes included.
TEST_F(LoadSave, IdleWorkComesInPiecesAndEnds)
{
    TfrmMain& handlers = w().handlers();
    int pieces = 1;
    while (handlers.PrepareSaveAndNextLoad() && pieces < 100)
        ++pieces;
    EXPECT_EQ(pieces, (SaveBufCapacity + SaveImage::PrepareStepBytes - 1) / SaveImage::PrepareStepBytes);
    EXPECT_FALSE(handlers.PrepareSaveAndNextLoad()) << "nothing is left once a piece said so";

    ASSERT_TRUE(load(game(54, -1650)));
    EXPECT_FALSE(handlers.SaveAndNextLoadUnprepared());
    EXPECT_FALSE(handlers.PrepareSaveAndNextLoad());
}

TEST_F(LoadSave, ShortFileWithoutTags)
{
    SaveBuilder small(500, 0x5A);
    const std::filesystem::path path = small.writeFile(games(), "small.SAV");
    ASSERT_TRUE(loadFile(path));
    EXPECT_EQ(w().label("lblFilesize").Caption(), "File size in bytes: 500");
    EXPECT_TRUE(w().listBox("lbCiv").Rows().empty());
    EXPECT_EQ(w().comboBox("cbPlayer").Count(), 0);
    w().click("btnSave");
    EXPECT_EQ(ReadFileBytes(path), small.data());
}

// Game A is loaded, then B with the flags of the case: a protected B changes nothing, and a save
// afterwards still writes A.
TEST_F(LoadSave, ProtectBit)
{
    struct Case {
        const char* name;
        uint8_t flags;
        bool loads;
    };
    const Case cases[] = {
        {"0x80 protected", 0x80, false},
        {"0xC0 protected, saved before", 0xC0, false},
        {"0xFF", 0xFF, false},
        {"0x40 saved before", 0x40, true},
        {"0x7F", 0x7F, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const SaveBuilder a = game(54, -1650);
        const SaveBuilder b = otherGame(c.flags);
        const std::filesystem::path pathA = a.writeFile(games(), "a.SAV");
        const std::filesystem::path pathB = b.writeFile(games(), "b.SAV");
        ASSERT_TRUE(loadFile(pathA));
        const Shown shownA = shown();

        EXPECT_EQ(loadFile(pathB), c.loads);
        if (!c.loads) {
            // In the message box, not the error box.
            EXPECT_EQ(takeMessages(), Texts{"This file has been protected"});
            EXPECT_TRUE(shown() == shownA);
        } else {
            EXPECT_EQ(w().label("lblFileName").Caption(), Utf8(pathB));
            EXPECT_EQ(w().label("lblFilesize").Caption(), "File size in bytes: 3000");
            EXPECT_EQ(w().listBox("lbCiv").Rows(), (Texts{"Rome", "Egypt"}));
        }

        w().click("btnSave");
        const SaveBuilder& written = c.loads ? b : a;
        std::vector<uint8_t> expected = written.data();
        expected[FlagsByte] |= 0x40;
        EXPECT_EQ(ReadFileBytes(c.loads ? pathB : pathA), expected);
        EXPECT_EQ(ReadFileBytes(c.loads ? pathA : pathB), (c.loads ? a : b).data());
    }
}

TEST_F(LoadSave, CancelChangesNothing)
{
    cancelLoad();
    EXPECT_EQ(w().dialog.startedIn.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(saveDirFile()));
    EXPECT_EQ(w().label("lblFileName").Caption(), "File Name: ");
    EXPECT_TRUE(document().LoadedFile.empty());

    ASSERT_TRUE(loadFile(game(54, -1650).writeFile(games(), "auto.SAV")));
    const Shown loaded = shown();
    const std::string remembered = fileContent(saveDirFile());
    cancelLoad();
    EXPECT_TRUE(shown() == loaded);
    EXPECT_EQ(fileContent(saveDirFile()), remembered);
}

TEST_F(LoadSave, RememberedFolder)
{
    const std::filesystem::path saves = games() / "Saves";
    const std::filesystem::path other = games() / "Other";
    ASSERT_TRUE(std::filesystem::create_directory(saves) && std::filesystem::create_directory(other));
    const std::filesystem::path first = game(54, -1650).writeFile(saves, "auto.SAV");
    const std::filesystem::path second = otherGame(0).writeFile(other, "b.SAV");

    ASSERT_TRUE(loadFile(first));
    EXPECT_EQ(fileContent(saveDirFile()), rememberedLine(saves));
    EXPECT_EQ(document().SaveDir, Utf8(saves / ""));

    ASSERT_TRUE(loadFile(second));
    EXPECT_EQ(w().label("lblFileName").Caption(), Utf8(second));
    EXPECT_EQ(fileContent(saveDirFile()), rememberedLine(saves));  // the first folder stays remembered

    cancelLoad();
    // The first dialog starts in the home folder; each later one in the remembered folder, not in
    // the folder of the file chosen last.
    EXPECT_EQ(w().dialog.startedIn, (Texts{Utf8(home()), Utf8(saves / ""), Utf8(saves / "")}));
    for (const std::string& filter : w().dialog.filters)
        EXPECT_EQ(filter, "Save Game (*)");
}

TEST_F(LoadSave, RememberedFolderOfAnEarlierRun)
{
    const std::filesystem::path saves = games() / "Saves";
    ASSERT_TRUE(std::filesystem::create_directory(saves));
    const std::string earlier = rememberedLine(saves);
    WriteFileBytes(saveDirFile(), std::vector<uint8_t>(earlier.begin(), earlier.end()));

    const std::filesystem::path elsewhere = game(54, -1650).writeFile(games(), "auto.SAV");
    ASSERT_TRUE(loadFile(elsewhere));
    EXPECT_EQ(w().dialog.startedIn, Texts{Utf8(saves / "")});
    EXPECT_EQ(w().label("lblFileName").Caption(), Utf8(elsewhere));
    EXPECT_EQ(fileContent(saveDirFile()), earlier);
}

TEST_F(LoadSave, TypedNameOfAMissingFile)
{
    const std::filesystem::path missing = games() / "missing.SAV";
    EXPECT_FALSE(loadFile(missing));
    // The folder is remembered first; then opening the file fails into the error box.
    EXPECT_EQ(fileContent(saveDirFile()), rememberedLine(games()));
    const Texts errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("missing.SAV"), std::string::npos) << errors.front();
    EXPECT_EQ(errors.front().back(), '.');
    EXPECT_EQ(w().label("lblFileName").Caption(), "File Name: ");
    EXPECT_TRUE(document().LoadedFile.empty());
    EXPECT_FALSE(std::filesystem::exists(missing));

    // The window takes input again.
    const std::filesystem::path path = game(54, -1650).writeFile(games(), "auto.SAV");
    ASSERT_TRUE(loadFile(path));
    EXPECT_EQ(w().label("lblFileName").Caption(), Utf8(path));
}

TEST_F(LoadSave, SaveWithoutEditsSetsOnlyTheMarkerBit)
{
    struct Case {
        const char* name;
        int16_t turn, year;
        uint8_t flags;
        const char* turnShown;
        const char* dateShown;
    };
    const Case cases[] = {
        {"plain", 54, -1650, 0x00, "54", "1650 B.C."},
        {"saved before", 54, -1650, 0x40, "54", "1650 B.C."},
        {"other bits kept", 54, -1650, 0x3F, "54", "1650 B.C."},
        {"turn beyond the calendar", 600, 1900, 0x00, "539", "1900 A.D."},
        {"negative turn", -3, -4000, 0x00, "0", "4000 B.C."},
        {"year 0", 10, 0, 0x00, "10", "0 A.D."},
        {"16-bit ends", -32768, 32767, 0x00, "0", "32767 A.D."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const SaveBuilder save = game(c.turn, c.year, c.flags);
        const std::filesystem::path path = save.writeFile(games(), "auto.SAV");
        ASSERT_TRUE(loadFile(path));
        EXPECT_EQ(w().spinEdit("seTurn").Text(), c.turnShown);
        EXPECT_EQ(w().edit("edtDate").Text(), c.dateShown);
        EXPECT_EQ(document().CurTurn, c.turn);
        EXPECT_EQ(document().CurYear, c.year);
        w().click("btnSave");
        std::vector<uint8_t> expected = save.data();
        expected[FlagsByte] |= 0x40;
        EXPECT_EQ(ReadFileBytes(path), expected);
    }
}

TEST_F(LoadSave, SaveBeforeAnyLoad)
{
    w().click("btnSave");
    const Texts messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages.front().empty());
    EXPECT_TRUE(std::filesystem::is_empty(games()));
    EXPECT_TRUE(document().LoadedFile.empty());
}

#ifndef _WIN32
// A save that the system stops part way (here a file-size limit, in a child process so that the
// limit binds nobody else) leaves the savegame as it was and names it in the error.
TEST_F(LoadSave, SaveUnderAFileSizeLimit)
{
    const SaveBuilder save = game(54, -1650);
    const std::filesystem::path path = save.writeFile(games(), "limited.SAV");
    ASSERT_TRUE(loadFile(path));

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);
        std::string message = "saved";
        int code = 0;
        try {
            w().handlers().btnSaveClick();
        } catch (const std::exception& error) {
            message = error.what();
            code = 1;
        }
        if (write(report[1], message.data(), message.size()) < 0)
            code = 2;
        _exit(code);
    }
    close(report[1]);
    // The report fits the pipe, so the child never blocks on it; a child that hangs is ended.
    int status = 0;
    pid_t done = 0;
    for (int waited = 0; (done = waitpid(child, &status, WNOHANG)) == 0 && waited < 30000; waited += 10)
        usleep(10000);
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the save in the child process did not end";
    }
    std::string message;
    char chunk[256];
    for (ssize_t n; (n = read(report[0], chunk, sizeof chunk)) > 0;)
        message.append(chunk, static_cast<size_t>(n));
    close(report[0]);

    ASSERT_TRUE(WIFEXITED(status)) << "the save must fail, not kill the program";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(message.find(Utf8(path)), std::string::npos) << message;
    EXPECT_EQ(ReadFileBytes(path), save.data());
    EXPECT_EQ(EntriesIn(games()), Texts{"limited.SAV"});
}
#endif

}  // namespace
