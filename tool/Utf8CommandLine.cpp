// SPDX-License-Identifier: MIT
#include "Utf8CommandLine.h"

#include "TextEncoding.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace {

// The console's output code page before the tool changed it; 0 while it is unchanged. Console
// events come on a thread of their own.
std::atomic<UINT> codePageToRestore{0};

void restoreConsoleCodePage()
{
    if (const UINT codePage = codePageToRestore.exchange(0); codePage != 0)
        SetConsoleOutputCP(codePage);
}

// Ctrl+C, Ctrl+Break and closing the console end the program without exit(): the code page goes
// back first, and the event goes on to the next handler (the C library's signals).
BOOL WINAPI restoreOnConsoleEvent(DWORD)
{
    restoreConsoleCodePage();
    return FALSE;
}

std::string utf8Of(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        throw std::runtime_error("cannot convert the command line to UTF-8");
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.pop_back();  // the terminating zero
    return result;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int, char**)
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words)
        throw std::runtime_error("cannot read the command line");
    std::vector<std::string> arguments;
    try {
        for (int w = 1; w < count; ++w)
            arguments.push_back(utf8Of(words[w]));
    } catch (...) {
        LocalFree(words);
        throw;
    }
    LocalFree(words);
    return arguments;
}

void UseUtf8Console()
{
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)
        && !GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode))
        return;
    const UINT before = GetConsoleOutputCP();
    if (before == 0 || before == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8))
        return;
    codePageToRestore = before;
    std::atexit(restoreConsoleCodePage);
    SetConsoleCtrlHandler(restoreOnConsoleEvent, TRUE);
}

#else

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

void UseUtf8Console()
{
}

#endif

std::filesystem::path PathOfArgument(const std::string& utf8)
{
    return PathFromUtf8(utf8);
}
