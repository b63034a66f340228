// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

// The toolkit keeps settings of its own (the open dialog's recent folders, in QtProject.conf) in the
// user's configuration folder, which it finds by itself and would take below the working folder
// from a relative XDG_CONFIG_HOME or HOME. Before the application is made, it is given the editor's
// folder (UserConfigurationFolder, absolute or empty); where that is empty it keeps its settings
// nowhere.
void ShareConfigurationFolder(const std::filesystem::path& folder);
