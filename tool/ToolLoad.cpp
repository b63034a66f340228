// SPDX-License-Identifier: MIT
#include "ToolLoad.h"

#include "SavegameFile.h"
#include "ToolError.h"
#include "Utf8CommandLine.h"

#include <filesystem>
#include <system_error>

namespace {

// A missing or unreadable file is left to the load itself, which reports it as a file error.
void refuseWhatTheEditorRefuses(const std::filesystem::path& path, const std::string& fileName)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
        return;
    if (!std::filesystem::is_regular_file(status))
        throw ToolError(fileName + " is not a regular file");
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > static_cast<uintmax_t>(SaveBufCapacity))
        throw ToolError(fileName + " has " + std::to_string(size) + " bytes, more than the "
                        + std::to_string(SaveBufCapacity) + " bytes a savegame may have");
}

} // namespace

std::vector<PlayerEntry> LoadForTool(SaveDocument& document, const std::string& fileName, LoadPurpose purpose)
{
    const std::filesystem::path path = PathOfArgument(fileName);
    refuseWhatTheEditorRefuses(path, fileName);
    if (purpose == LoadPurpose::Edit) {
        if (LoadSavegame(document, path) == LoadResult::Protected)
            throw ToolError(fileName + " is protected (bit 7 of its flags byte), so it is not edited");
    } else {
        // A report only reads: a read-only backup or another user's game folder is fine.
        ReadImage(document.Image, path, OpenFile::Access::Read);
    }
    std::vector<PlayerEntry> players;
    ReadLoadedSavegame(document, [&](int slot, const std::string& name) {
        players.push_back({slot, document.Tables.Players[static_cast<size_t>(slot)].Civ, name});
    });
    return players;
}
