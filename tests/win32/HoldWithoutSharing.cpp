// SPDX-License-Identifier: MIT
// A Windows game's way with its savegame, for tests that run it under Wine beside Linux programs:
// it opens the file for reading and writing without sharing it, says "held" on its output, and
// keeps it until its input ends; then it writes "GAME-WROTE" at offset 200, flushes and closes.
// Exit status 0 when all of it went well. Usage: hold-without-sharing FILE
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    const HANDLE file =
        CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {}
    OVERLAPPED at{};
    at.Offset = 200;
    DWORD written = 0;
    const bool wrote = WriteFile(file, "GAME-WROTE", 10, &written, &at) && written == 10 && FlushFileBuffers(file);
    return CloseHandle(file) && wrote ? 0 : 4;
}
