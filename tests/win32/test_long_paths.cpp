// SPDX-License-Identifier: MIT
// Savegames whose paths are longer than the 260 characters a plain Windows name may have: every
// file call of the seam takes its names in the extended-length form.
#include "FileSystem.h"
#include "RunProgram.h"
#include "SaveBuilder.h"
#include "SaveDocument.h"
#include "SavegameFile.h"
#include "ScratchDir.h"

// windows.h declares an old function OpenFile, which would hide the seam's class of that name.
#define OpenFile Win32OpenFileUnused
#include <windows.h>
#undef OpenFile

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

std::wstring currentFolder()
{
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return folder;
}

TEST(SystemFileName, LongNamesTakeTheExtendedFormOfTheirFullPath)
{
    const std::wstring a(120, L'a'), b(120, L'b'), c(120, L'c');
    const std::wstring folder = currentFolder();
    struct Case {
        std::wstring name;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"game.sav", L"game.sav"},
        {L"C:\\Games\\Saves\\auto.SAV", L"C:\\Games\\Saves\\auto.SAV"},
        // The extended form resolves nothing itself: the separators and ".." are made plain first.
        {L"C:/" + a + L"/" + b + L"/../" + c + L"/" + a + L"/game.sav",
         L"\\\\?\\C:\\" + a + L"\\" + c + L"\\" + a + L"\\game.sav"},
        // Short once made plain: as it stands.
        {L"C:/" + a + L"/" + b + L"/../game.sav", L"C:/" + a + L"/" + b + L"/../game.sav"},
        {L"\\\\server\\share\\" + a + L"\\" + b + L"\\game.sav",
         L"\\\\?\\UNC\\server\\share\\" + a + L"\\" + b + L"\\game.sav"},
        {L"\\\\?\\C:\\" + a + L"\\" + b + L"\\" + c, L"\\\\?\\C:\\" + a + L"\\" + b + L"\\" + c},
        // A relative name is long or not with the folder it stands in.
        {a + L"\\" + b + L"\\" + c, L"\\\\?\\" + folder + L"\\" + a + L"\\" + b + L"\\" + c},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemFileName(c.name).native(), c.expected) << std::filesystem::path(c.name).string();
}

// Folders below the scratch folder until the savegame's path has `length` characters.
std::filesystem::path nestedSavegame(const std::filesystem::path& root, size_t length)
{
    const std::wstring leaf = L"game.sav";
    std::filesystem::path folder = root;
    for (;;) {
        const size_t left = length - folder.native().size() - 1 - leaf.size();
        if (left == 0)
            break;
        // One more folder and its separator; the last takes what is left (a name may have 255).
        EXPECT_GE(left, 2u);
        const size_t name = left > 122 ? 120 : left - 1;
        folder /= std::wstring(name, L'f');
        EXPECT_TRUE(CreateDirectoryW(SystemFileName(folder).c_str(), nullptr)) << folder.native().size();
    }
    return folder / leaf;
}

void writeThroughTheSeam(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    OpenFile made = OpenFile::CreateNew(file);
    int64_t done = 0;
    made.WriteAt(bytes, 0, done);
    made.Close();
}

std::vector<uint8_t> readThroughTheSeam(const std::filesystem::path& file)
{
    OpenFile opened = OpenFile::Open(file, OpenFile::Access::Read);
    std::vector<uint8_t> bytes(static_cast<size_t>(opened.Facts().identity.size));
    opened.ReadAt(bytes, 0);
    return bytes;
}

// 250: the savegame's name fits, but the temporary file of the save beside it does not; 300: neither.
class LongPath : public ::testing::TestWithParam<size_t> {};

TEST_P(LongPath, ASavegameLoadsAndSavesWithNothingLeftBeside)
{
    ScratchDir dir;
    const std::filesystem::path game = nestedSavegame(dir.path(), GetParam());
    ASSERT_EQ(game.native().size(), GetParam());
    SaveBuilder save(4096);
    save.turn(12).year(-3400).player(1500, 1, 3);
    writeThroughTheSeam(game, save.data());

    auto document = std::make_unique<SaveDocument>();
    ASSERT_EQ(LoadSavegame(*document, game), LoadResult::Loaded);
    ReadLoadedSavegame(*document, [](int, const std::string&) {});
    EXPECT_EQ(document->CurTurn, 12);
    document->CurTurn = 40;
    SaveSavegame(*document);
    SaveSavegame(*document);  // the second replaces the file the first put in place

    const std::vector<uint8_t> saved = readThroughTheSeam(game);
    ASSERT_EQ(saved.size(), save.size());
    EXPECT_EQ(saved[822], 40);
    EXPECT_EQ(StatFile(game).kind, FileKind::Regular);
    // Nothing but the savegame in its folder: no temporary file and no replaced copy.
    WIN32_FIND_DATAW found{};
    const HANDLE listing = FindFirstFileW(SystemFileName(game.parent_path() / L"*").c_str(), &found);
    ASSERT_NE(listing, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> entries;
    do {
        if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..")
            entries.push_back(found.cFileName);
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    EXPECT_EQ(entries, std::vector<std::wstring>{L"game.sav"});
}

TEST_P(LongPath, TheToolReadsAndEditsASavegameThere)
{
    ScratchDir dir;
    const std::filesystem::path game = nestedSavegame(dir.path(), GetParam());
    writeThroughTheSeam(game, SaveBuilder(4096).turn(12).year(-3400).player(1500, 1, 3).data());
    const std::filesystem::path tool = BuiltProgram("quorvane-save", "");
    const ProgramRun edit = RunProgram(tool, {"set-turn", Utf8(game), "20"});
    EXPECT_EQ(edit.exitCode, 0) << edit.err;
    const ProgramRun info = RunProgram(tool, {"info", Utf8(game)});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("turn: 20"), std::string::npos) << info.out;
    EXPECT_EQ(readThroughTheSeam(game)[822], 20);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongPath, ::testing::Values(size_t{250}, size_t{300}));

}  // namespace
