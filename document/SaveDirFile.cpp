// SPDX-License-Identifier: MIT
#include "SaveDirFile.h"

#include "FileSystem.h"
#include "ImageTransfer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace {

// Builds the message as "<what> <shown name>: <reason>" and always throws, so the lambdas that
// call it end their caller's path there too.
[[noreturn]] void fail(const char* what, const std::filesystem::path& fileName, const std::string& reason)
{
    throw FileError(std::string(what) + " " + ShownName(fileName) + ": " + reason);
}

}  // namespace

std::filesystem::path SaveDirFileIn(const std::filesystem::path& configurationFolder)
{
    if (configurationFolder.empty())
        return {};
    return configurationFolder / SaveDirFolderName / SaveDirFileName;
}

std::filesystem::path DefaultSaveDirFile()
{
    return SaveDirFileIn(UserConfigurationFolder());
}

std::string UnkeptSaveDirMessage(std::string_view folder)
{
    return "The folder " + std::string(folder)
           + " cannot be remembered for the next load: no configuration or home folder is set for this user";
}

bool SaveDirFileExists(const std::filesystem::path& fileName)
{
    try {
        // Only a Missing kind counts as absent: a directory or a device at that name counts as
        // present, so that the read reports what is wrong with it.
        return StatFile(fileName).kind != FileKind::Missing;
    } catch (const std::system_error&) {
        return true;  // something is there; reading it will say what is wrong
    }
}

std::string ReadSaveDirFile(const std::filesystem::path& fileName)
{
    const auto unreadable = [&fileName](const std::string& reason) {
        fail("Cannot read", fileName, reason + "; remove " + ShownName(fileName) + " to choose the folder again");
    };
    // The buffer is zero-filled and only the first SaveDirLineLimit bytes are read, so a longer
    // line is cut to that length and a huge file is never read whole.
    std::array<uint8_t, SaveDirLineLimit> bytes{};
    int64_t got = 0;
    try {
        const FileFacts facts = StatFile(fileName);
        // A Missing kind passes this check, which leaves it to the open below to decide what
        // happens to an absent file.
        if (facts.kind != FileKind::Regular && facts.kind != FileKind::Missing)
            unreadable("it is " + DescribeKind(facts.kind) + ", not a text file");
        OpenFile file = OpenFile::Open(fileName, OpenFile::Access::Read);
        // The kind is checked again on the opened file itself, so a file that was replaced after
        // the stat is still refused.
        if (file.Facts().kind != FileKind::Regular)
            unreadable("it is not a text file");
        got = file.ReadAt(bytes, 0);
    } catch (const std::system_error& e) {
        unreadable(e.code().message());
    }
    std::string line(bytes.begin(), bytes.begin() + got);
    // No folder name holds a NUL byte: a line ends there too (the zeros of a sparse file).
    if (const size_t end = line.find_first_of(std::string_view("\n\0", 2)); end != std::string::npos)
        line.resize(end);
    // Drops the carriage return of a CRLF line break, so "C:\Saves\" followed by "\r\n" gives
    // "C:\Saves\".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

void WriteSaveDirFile(const std::filesystem::path& fileName, const std::string& line)
{
    const std::filesystem::path folder = fileName.parent_path();
    std::error_code error;
    // A bare file name has an empty parent, so nothing is created and `error` stays clear.
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    if (error) {
        // If the stat fails, the kind stays Missing, and the generic message from the creation
        // error is used.
        FileKind inTheWay = FileKind::Missing;
        try {
            inTheWay = StatFile(folder).kind;
        } catch (const std::system_error&) {
        }
        if (inTheWay != FileKind::Missing && inTheWay != FileKind::Directory)
            fail("Cannot create", folder,
                 DescribeKind(inTheWay) + " of that name is in its place; remove " + ShownName(folder)
                     + " to let the folder of the savegames be remembered");
        fail("Cannot create", folder, error.message());
    }

    const std::string text = line + '\n';
    // The text goes to "<name>.new" and is flushed and closed before the rename replaces the file,
    // so a reader sees either the old line or the whole new one.
    std::filesystem::path temporary = fileName;
    temporary += ".new";
    RemoveQuietly(temporary);  // left over from a crash
    try {
        OpenFile file = OpenFile::CreateNew(temporary);
        int64_t done = 0;
        try {
            file.WriteAt(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0, done);
            file.Flush();
            file.Close();
            FileIdentity moved;
            RenameOver(temporary, fileName, moved);
        } catch (...) {
            RemoveQuietly(temporary);
            throw;
        }
    } catch (const std::system_error& e) {
        fail("Cannot write", fileName, e.code().message());
    }
}

std::string FolderOfFile(std::string_view fileName)
{
#ifdef _WIN32
    constexpr std::string_view separators = "/\\";
#else
    constexpr std::string_view separators = "/";
#endif
    // For example, "/home/u/game.sav" gives "/home/u/", while "game.sav" has no separator and
    // gives an empty string.
    const size_t last = fileName.find_last_of(separators);
    return last == std::string_view::npos ? std::string() : std::string(fileName.substr(0, last + 1));
}
