// SPDX-License-Identifier: MIT
#include "SaveDirFile.h"
#include "SaveImage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class SaveDirFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::string put(const std::string& name, const std::string& content)
    {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(SaveDirFileTest, FirstLineWithoutItsBreak)
{
    const struct {
        std::string content;
        std::string line;
    } cases[] = {
        {"/games/Saves/\n", "/games/Saves/"},
        {"/games/Saves/\r\nmore\n", "/games/Saves/"},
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
    ASSERT_EQ(truncate(path.c_str(), off_t{6} << 30), 0);  // sparse: no disk, no line break

    EXPECT_EQ(ReadSaveDirFile(path), std::string(SaveDirLineLimit, 'a'));
}

TEST_F(SaveDirFileTest, FifoIsRefusedWithoutWaiting)
{
    const std::string path = dir.filePath("savedir.ini").toStdString();
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    EXPECT_TRUE(SaveDirFileExists(path));
    try {
        ReadSaveDirFile(path);
        FAIL() << "read a FIFO";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read " + path + ": it is a FIFO, not a text file");
    }
}

TEST_F(SaveDirFileTest, WriteMakesTheFolderAndReplacesTheFile)
{
    const std::string path = dir.filePath("config/quorvane/savedir.ini").toStdString();
    EXPECT_FALSE(SaveDirFileExists(path));
    WriteSaveDirFile(path, "/first/");
    WriteSaveDirFile(path, "/games/Saves/");

    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "/games/Saves/\n");
    EXPECT_EQ(ReadSaveDirFile(path), "/games/Saves/");
    EXPECT_FALSE(SaveDirFileExists(path + ".new"));
}

} // namespace
