// SPDX-License-Identifier: MIT
#include "ToolLoad.h"

#include "ImageTransfer.h"
#include "SavegameFile.h"
#include "ToolError.h"
#include "Utf8CommandLine.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// What ReadImage would refuse is a refusal here (exit status 1), not a file error. A missing or
// unreadable file is left to the load itself, which reports it as a file error.
void refuseWhatTheEditorRefuses(const std::filesystem::path& path, const std::string& fileName)
{
    FileFacts facts;
    try {
        facts = StatFile(path);
    } catch (const std::system_error&) {
        return;
    }
    // Only these refusals become a ToolError; a regular file within the size limit goes on to the
    // load.
    switch (RefusalOf(facts)) {
    case LoadRefusal::None:
        return;
    case LoadRefusal::NotRegular:
        throw ToolError(fileName + " is not a regular file");
    case LoadRefusal::TooLarge:
        // The message gives the file's own size next to the limit, such as "a.sav has 30000000
        // bytes, more than the N bytes a savegame may have".
        throw ToolError(fileName + " has " + std::to_string(facts.identity.size) + " bytes, more than the "
                        + std::to_string(SaveBufCapacity) + " bytes a savegame may have");
    }
}

}  // namespace

std::vector<uint8_t> ReadStandardInput(size_t limit)
{
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);  // the bytes as they are, no CR LF turned into LF
#endif
    std::vector<uint8_t> bytes;
    // Reads go in 64 KiB pieces into a buffer on the stack.
    uint8_t piece[65536];
    // Reading stops once more than `limit` bytes are held or a read comes back short, which is the
    // end of input or an error. With a limit of 100, the first full piece already gives 65536
    // bytes and ends the loop.
    while (bytes.size() <= limit) {
        const size_t got = std::fread(piece, 1, sizeof piece, stdin);
        bytes.insert(bytes.end(), piece, piece + got);
        if (got < sizeof piece)
            break;
    }
    // ferror is checked after the loop, so a failure in any read, not only the last, is a
    // FileError.
    if (std::ferror(stdin))
        throw FileError("Cannot read standard input");
    // Whatever was read past the limit is cut to a single extra byte: in the example above, 65536
    // bytes become 101.
    if (bytes.size() > limit + 1)
        bytes.resize(limit + 1);
    return bytes;
}

void RefuseUnlessSavegame(const std::vector<PlayerEntry>& players, const std::string& fileName, bool force)
{
    if (players.empty() && !force)
        throw ToolError(fileName + " does not look like a savegame: no player record found; --force edits it anyway");
}

std::vector<PlayerEntry> LoadForTool(SaveDocument& document, const std::string& fileName, LoadPurpose purpose)
{
    const std::filesystem::path path = PathOfArgument(fileName);
    // Only a report may read standard input; a file name goes through the same refusals as the
    // editor's own load.
    if (fileName != StandardInputName) {
        refuseWhatTheEditorRefuses(path, fileName);
        if (purpose == LoadPurpose::Edit) {
            if (LoadSavegame(document, path) == LoadResult::Protected)
                throw ToolError(fileName + " is protected (bit 7 of its flags byte), so it is not edited");
        } else {
            // A report only reads: a read-only backup or another user's game folder is fine.
            ReadImage(document.Image, path, OpenFile::Access::Read);
        }
    } else if (purpose == LoadPurpose::Report) {
        // A result longer than SaveBufCapacity means the input had at least one byte more than a
        // savegame may have.
        const std::vector<uint8_t> bytes = ReadStandardInput(static_cast<size_t>(SaveBufCapacity));
        if (bytes.size() > static_cast<size_t>(SaveBufCapacity))
            throw ToolError("standard input has more than the " + std::to_string(SaveBufCapacity)
                            + " bytes a savegame may have");
        ReadImageBytes(document.Image, bytes);
    } else {
        throw ToolError("- (standard input) cannot be edited: an edit writes the savegame back to its file");
    }
    std::vector<PlayerEntry> players;
    // The pass calls back once for each player record it finds; the civilization is taken from the
    // tables for that slot, and entries keep the order of the calls.
    ReadLoadedSavegame(document, [&](int slot, const std::string& name) {
        players.push_back({slot, document.Tables.Players[static_cast<size_t>(slot)].Civ, name});
    });
    return players;
}
