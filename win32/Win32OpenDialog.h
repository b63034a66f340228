// SPDX-License-Identifier: MIT
#pragma once

#include "OpenDialogControl.h"

#include <windows.h>

#include <string>

// The system's open dialog, GetOpenFileNameW in Explorer style with the read-only box hidden. A
// typed name is accepted whether or not the file exists.
class Win32OpenDialog final : public OpenDialogControl {
public:
    void SetOwner(HWND owner) { owner_ = owner; }

    void SetInitialDir(const std::string& folder) override;
    void SetFilter(const std::string& filter) override;
    [[nodiscard]] bool Execute() override;
    [[nodiscard]] std::string FileName() const override;

    // "Description (pattern)" as the dialog's double-NUL-terminated filter list: the description
    // shown without the pattern, which the dialog applies.
    [[nodiscard]] static std::wstring FilterList(const std::string& filter);

private:
    HWND owner_ = nullptr;
    std::wstring initialDir_;
    std::wstring filter_;
    std::wstring fileName_;
};
