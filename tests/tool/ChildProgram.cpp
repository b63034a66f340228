// SPDX-License-Identifier: MIT
// A program for the runner's tests to start: it echoes its arguments as the tool reads them, writes
// much to both streams, sleeps or exits with a chosen code.
#include "Utf8CommandLine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> words = Utf8Arguments(argc, argv);
    if (words.empty())
        return 100;
    const std::string& command = words[0];
    if (command == "echo") {
        // Each argument after the command, ended by a zero byte.
        for (size_t w = 1; w < words.size(); ++w)
            std::fwrite(words[w].c_str(), 1, words[w].size() + 1, stdout);
        return 0;
    }
    if (command == "flood" && words.size() == 2) {
        // Both streams in turn, far more than a pipe holds: a reader that waits on one stream only
        // never sees the end.
        const long total = std::stol(words[1]);
        std::string chunk(4096, '\0');
        for (long written = 0; written < total; written += static_cast<long>(chunk.size())) {
            for (size_t k = 0; k < chunk.size(); ++k)
                chunk[k] = static_cast<char>('a' + (written + static_cast<long>(k)) % 26);
            const size_t size = static_cast<size_t>(std::min<long>(total - written, static_cast<long>(chunk.size())));
            std::fwrite(chunk.data(), 1, size, stdout);
            std::fflush(stdout);
            std::fwrite(chunk.data(), 1, size, stderr);
        }
        return 3;
    }
    if (command == "sleep") {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    }
    if (command == "exit" && words.size() == 2)
        return std::stoi(words[1]);
    return 100;
}
