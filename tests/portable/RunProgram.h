// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What a finished program left: its exit code (-1 when it was killed, died of a signal or did not
// finish in time) and everything it wrote to stdout and stderr, as bytes.
struct ProgramRun {
    int exitCode = -1;
    bool timedOut = false;
    std::string out;
    std::string err;
};

struct RunOptions {
    std::chrono::milliseconds timeout{30000};
#ifndef _WIN32
    // Runs in the child between fork and exec, e.g. to set a resource limit for the program alone.
    std::function<void()> inChild;
#endif
};

// Runs `program` with `args` (UTF-8, without the program's own name), stdin empty, and waits for it.
// Throws std::runtime_error when the program cannot be started at all.
ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const RunOptions& options = {});

// The folder of the running program's own executable.
std::filesystem::path ProgramFolder();

// A program of this build that a test runs. On Windows it is beside the test (name.exe), because
// the build's path is a Unix one that means nothing to a Windows program under Wine.
std::filesystem::path BuiltProgram(const std::string& name, const std::filesystem::path& buildPath);

// The command line that a Windows program's start-up code (CommandLineToArgvW's rules) splits back
// into exactly these words: backslashes are literal except before a quote, where they are doubled.
std::string WindowsCommandLine(const std::vector<std::string>& words);
