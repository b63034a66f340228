// SPDX-License-Identifier: MIT
#include "SaveDirFile.h"
#include "ImageTransfer.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

// Each test gets its own ScratchDir. put writes a file there and returns its path as UTF-8.
class SaveDirFileTest : public testing::Test {
protected:
    std::string put(const std::string& name, const std::string& content)
    {
        const std::string path = pathOf(name);
        // Binary mode keeps "\r\n" and lone "\r" as written. The temporary stream closes at the
        // end of the statement, so the file is complete before put returns.
        std::ofstream(PathFromUtf8(path), std::ios::binary) << content;
        return path;
    }

    // Builds the path without creating anything, for tests that place something other than a file
    // there.
    std::string pathOf(const std::string& name) const { return Utf8(dir.filePath(PathFromUtf8(name))); }

    ScratchDir dir;
};

// Only the first line is returned, with its break removed, whether that break is "\n", "\r\n" or a
// lone "\r". An empty file, or one that starts with a break, gives an empty string.
TEST_F(SaveDirFileTest, FirstLineWithoutItsBreak)
{
    const struct {
        std::string content;
        std::string line;
    } cases[] = {
        {"/games/Saves/\n", "/games/Saves/"},
        {"/games/Saves/\r\nmore\n", "/games/Saves/"},
        {"C:\\Games\\Saves\\\r\n", "C:\\Games\\Saves\\"},  // as a Windows editor writes it
        {"/games/Saves/\r", "/games/Saves/"},
        {"/games/no break/", "/games/no break/"},
        {"", ""},
        {"\n/second/\n", ""},
    };
    // Every case uses the same name, so each put replaces the content left by the previous case.
    for (const auto& c : cases)
        EXPECT_EQ(ReadSaveDirFile(put("savedir.ini", c.content)), c.line) << c.content;
}

TEST_F(SaveDirFileTest, HugeFileIsReadOnlyToTheBound)
{
    const std::string path = put("savedir.ini", std::string(SaveDirLineLimit + 100, 'a'));
    // The file becomes 6 GiB of 'a's followed by zeros. The expected result is exactly
    // SaveDirLineLimit 'a's, so reading must stop at the bound rather than at a break or at the
    // end of the file.
    std::filesystem::resize_file(path, uintmax_t{6} << 30);  // sparse: no disk, no line break

    EXPECT_EQ(ReadSaveDirFile(path), std::string(SaveDirLineLimit, 'a'));
}

#if !defined(_WIN32)
// If reading opened the FIFO and waited for a writer, this test would hang; the test requires a
// FileError instead.
TEST_F(SaveDirFileTest, FifoIsRefusedWithoutWaiting)
{
    const std::string path = pathOf("savedir.ini");
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    // A FIFO counts as existing, so the existence check accepts more than regular files.
    EXPECT_TRUE(SaveDirFileExists(path));
    try {
        ReadSaveDirFile(path);
        FAIL() << "read a FIFO";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read " + path + ": it is a FIFO, not a text file; remove " + path
                                             + " to choose the folder again");
    }
}
#endif

// What cannot be read as a text file is refused, named with what to do, and never written over; a
// file in the place of the folder makes the file count as missing (on both systems), and writing it
// then fails naming what is in the way.
TEST_F(SaveDirFileTest, SomethingElseWhereTheFileOrItsFolderShouldBe)
{
    const std::string folderInstead = pathOf("savedir.ini");
    std::filesystem::create_directory(PathFromUtf8(folderInstead));
    EXPECT_TRUE(SaveDirFileExists(folderInstead));
    try {
        ReadSaveDirFile(folderInstead);
        FAIL() << "read a folder";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read " + folderInstead + ": it is a folder, not a text file; remove "
                                             + folderInstead + " to choose the folder again");
    }
    // The refused folder must still be there after the read fails.
    EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(folderInstead)));

    // A regular file takes the name of the folder that would hold savedir.ini.
    const std::string fileInstead = put("quorvane-editor", "in the way\n");
    const std::string below = Utf8(PathFromUtf8(fileInstead) / "savedir.ini");
    EXPECT_FALSE(SaveDirFileExists(below));
    try {
        // Writing would have to create the parent folder. The error names the file that is in the
        // way, not the path that was asked for.
        WriteSaveDirFile(below, "/games/");
        FAIL() << "wrote below a file";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create " + fileInstead
                                             + ": a regular file of that name is in its place; remove " + fileInstead
                                             + " to let the folder of the savegames be remembered");
    }
    // The blocking file's content is unchanged.
    std::ifstream in(PathFromUtf8(fileInstead), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "in the way\n");
}

TEST_F(SaveDirFileTest, WriteMakesTheFolderAndReplacesTheFile)
{
    // Neither config nor config/quorvane exists yet, so the write has to create both folders.
    const std::string path = pathOf("config/quorvane/savedir.ini");
    EXPECT_FALSE(SaveDirFileExists(path));
    WriteSaveDirFile(path, "/first/");
    WriteSaveDirFile(path, "/games/Saves/");

    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    // The second write replaces the first, and the stored line ends with "\n".
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "/games/Saves/\n");
    EXPECT_EQ(ReadSaveDirFile(path), "/games/Saves/");
    // No path + ".new" file is left behind by the writes.
    EXPECT_FALSE(SaveDirFileExists(path + ".new"));
}

// Sets environment variables for one test and puts back what was there.
class Environment {
public:
    // The earlier value, or nullopt if the variable was unset, is recorded before the change so
    // the destructor can restore it.
    void set(const char* name, const std::optional<std::string>& value)
    {
        const char* before = std::getenv(name);
        saved_.push_back({name, before ? std::optional<std::string>(before) : std::nullopt});
        put(name, value);
    }
    // Values are restored in reverse order, so a name set twice ends with the value it had before
    // the first set.
    ~Environment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            put(it->first, it->second);
    }

private:
    // On POSIX, nullopt unsets the variable. On Windows it becomes an empty value, which
    // _wputenv_s treats as removal.
    static void put(const char* name, const std::optional<std::string>& value)
    {
#if defined(_WIN32)
        // The wide environment, which the editor reads there (the tests' values are ASCII).
        const std::string narrowName = name;
        const std::string text = value.value_or("");
        // Widening each char by itself is correct only for ASCII text.
        _wputenv_s(std::wstring(narrowName.begin(), narrowName.end()).c_str(),
                   std::wstring(text.begin(), text.end()).c_str());
#else
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
#endif
    }
    // Pairs of a name and its earlier value. The names are kept as pointers, which the tests take
    // from string literals.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

#if !defined(_WIN32)
// The configuration folder by the XDG base directory rules: a relative or empty XDG_CONFIG_HOME is
// ignored, never taken as a folder under the working one. The file's own folder and name are fixed.
TEST(DefaultSaveDirFile, FollowsTheBaseDirectoryRules)
{
    const struct {
        const char* name;
        std::optional<std::string> config;
        std::string expected;
    } cases[] = {
        {"absolute", "/srv/config", "/srv/config/quorvane-editor/savedir.ini"},
        {"relative", "config", "/home/player/.config/quorvane-editor/savedir.ini"},
        {"dot-relative", "./config", "/home/player/.config/quorvane-editor/savedir.ini"},
        {"empty", "", "/home/player/.config/quorvane-editor/savedir.ini"},
        {"unset", std::nullopt, "/home/player/.config/quorvane-editor/savedir.ini"},
    };
    // The Environment lives inside the loop body, so each case starts from restored variables.
    for (const auto& c : cases) {
        Environment environment;
        environment.set("HOME", "/home/player");
        environment.set("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(DefaultSaveDirFile(), std::filesystem::path(c.expected)) << c.name;
    }
}
#else
// The file's path is APPDATA followed by quorvane-editor\savedir.ini.
TEST(DefaultSaveDirFile, IsInTheRoamingApplicationData)
{
    Environment environment;
    environment.set("APPDATA", "C:\\Users\\player\\AppData\\Roaming");
    EXPECT_EQ(DefaultSaveDirFile(),
              std::filesystem::path(L"C:\\Users\\player\\AppData\\Roaming\\quorvane-editor\\savedir.ini"));
}
#endif

}  // namespace
