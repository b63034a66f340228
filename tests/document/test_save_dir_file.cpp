// SPDX-License-Identifier: MIT
#include "SaveDirFile.h"
#include "SaveImage.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

class SaveDirFileTest : public testing::Test {
protected:
    std::string put(const std::string& name, const std::string& content)
    {
        const std::string path = pathOf(name);
        std::ofstream(PathFromUtf8(path), std::ios::binary) << content;
        return path;
    }

    std::string pathOf(const std::string& name) const { return Utf8(dir.filePath(PathFromUtf8(name))); }

    ScratchDir dir;
};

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
    for (const auto& c : cases)
        EXPECT_EQ(ReadSaveDirFile(put("savedir.ini", c.content)), c.line) << c.content;
}

TEST_F(SaveDirFileTest, HugeFileIsReadOnlyToTheBound)
{
    const std::string path = put("savedir.ini", std::string(SaveDirLineLimit + 100, 'a'));
    std::filesystem::resize_file(path, uintmax_t{6} << 30);  // sparse: no disk, no line break

    EXPECT_EQ(ReadSaveDirFile(path), std::string(SaveDirLineLimit, 'a'));
}

#if !defined(_WIN32)
TEST_F(SaveDirFileTest, FifoIsRefusedWithoutWaiting)
{
    const std::string path = pathOf("savedir.ini");
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    EXPECT_TRUE(SaveDirFileExists(path));
    try {
        ReadSaveDirFile(path);
        FAIL() << "read a FIFO";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read " + path + ": it is a FIFO, not a text file");
    }
}
#endif

TEST_F(SaveDirFileTest, WriteMakesTheFolderAndReplacesTheFile)
{
    const std::string path = pathOf("config/quorvane/savedir.ini");
    EXPECT_FALSE(SaveDirFileExists(path));
    WriteSaveDirFile(path, "/first/");
    WriteSaveDirFile(path, "/games/Saves/");

    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "/games/Saves/\n");
    EXPECT_EQ(ReadSaveDirFile(path), "/games/Saves/");
    EXPECT_FALSE(SaveDirFileExists(path + ".new"));
}

} // namespace
