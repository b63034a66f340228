// SPDX-License-Identifier: MIT
#pragma once

#include "ErrorBoxControl.h"
#include "MessageBoxControl.h"

#include <windows.h>

#include <string>

// The message box (no icon) and the error box (MB_ICONERROR): MessageBoxW with one OK button, which
// Enter and Esc press too, owned by the window and titled with the program file's name.
class Win32MessageBox final : public MessageBoxControl, public ErrorBoxControl {
public:
    void SetOwner(HWND owner) { owner_ = owner; }

    void ShowMessage(const std::string& text) override;
    void ShowErrorText(const std::string& text) override;

    // The program file's name without its extension, as the boxes' title.
    [[nodiscard]] static std::wstring ApplicationTitle();

private:
    void show(const std::string& text, UINT icon);

    HWND owner_ = nullptr;
};
