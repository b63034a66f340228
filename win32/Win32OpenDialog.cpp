// SPDX-License-Identifier: MIT
#include "Win32OpenDialog.h"
#include "WideText.h"

#include <commdlg.h>

#include <vector>

namespace {

// Room for the longest path the system takes, with its terminator.
constexpr size_t NameCapacity = 32768;

}  // namespace

void Win32OpenDialog::SetInitialDir(const std::string& folder)
{
    initialDir_ = WideText::Widen(folder);
}

void Win32OpenDialog::SetFilter(const std::string& filter)
{
    filter_ = FilterList(filter);
}

std::wstring Win32OpenDialog::FilterList(const std::string& filter)
{
    std::wstring description = WideText::Widen(filter);
    // The pattern is what stands between the last parentheses; without them, every file. The
    // dialog shows the description alone, so the pattern leaves it: "Save Game (*)" reads
    // "Save Game", as the design names the filter.
    std::wstring pattern = L"*";
    const size_t open = description.rfind(L'(');
    const size_t close = description.rfind(L')');
    if (open != std::wstring::npos && close != std::wstring::npos && close > open + 1) {
        pattern = description.substr(open + 1, close - open - 1);
        description.erase(open);
        while (!description.empty() && description.back() == L' ')
            description.pop_back();
        if (description.empty())
            description = pattern;
    }
    std::wstring list = description;
    list += L'\0';
    list += pattern;
    list += L'\0';
    return list;  // the string's own terminator ends the list
}

bool Win32OpenDialog::Execute()
{
    std::vector<wchar_t> name(NameCapacity, L'\0');
    fileName_.copy(name.data(), std::min(fileName_.size(), NameCapacity - 1));

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner_;
    ofn.lpstrFilter = filter_.empty() ? nullptr : filter_.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    ofn.lpstrInitialDir = initialDir_.empty() ? nullptr : initialDir_.c_str();
    // No OFN_FILEMUSTEXIST or OFN_PATHMUSTEXIST: a typed name of a missing file is the load's to refuse.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&ofn))
        return false;
    fileName_ = name.data();
    return true;
}

std::string Win32OpenDialog::FileName() const
{
    return WideText::Narrow(fileName_);
}
