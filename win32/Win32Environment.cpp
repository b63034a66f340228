// SPDX-License-Identifier: MIT
#include "Win32Environment.h"
#include "SaveDirFile.h"
#include "WideText.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>

namespace {

// The known folder's path, or an empty path when the shell cannot give it.
std::filesystem::path knownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)))
        folder = path;
    // The shell allocates the string with the COM allocator and the caller frees it even when the
    // call fails; freeing null does nothing.
    CoTaskMemFree(path);
    return folder;
}

}  // namespace

MainEnvironment Win32Environment()
{
    MainEnvironment environment;
    environment.saveDirFile = SaveDirFileIn(knownFolder(FOLDERID_RoamingAppData));
    // Narrow turns the UTF-16 path into the UTF-8 the handlers use.
    environment.homeFolder = WideText::Narrow(knownFolder(FOLDERID_Profile).wstring());
    return environment;
}
