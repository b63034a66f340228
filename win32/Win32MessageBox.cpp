// SPDX-License-Identifier: MIT
#include "Win32MessageBox.h"
#include "WideText.h"

#include <filesystem>
#include <vector>

std::wstring Win32MessageBox::ApplicationTitle()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return L"quorvane-editor";
        if (n < path.size())
            return std::filesystem::path(std::wstring(path.data(), n)).stem().wstring();
        path.resize(path.size() * 2);
    }
}

void Win32MessageBox::ShowMessage(const std::string& text)
{
    show(text, 0);
}

void Win32MessageBox::ShowErrorText(const std::string& text)
{
    show(text, MB_ICONERROR);
}

void Win32MessageBox::show(const std::string& text, UINT icon)
{
    const std::wstring title = ApplicationTitle();
    // MB_TASKMODAL would leave the window taking input if the owner were gone; the owner is the
    // main window, which takes none while the box is up.
    MessageBoxW(owner_, WideText::Widen(text).c_str(), title.c_str(), MB_OK | icon);
}
