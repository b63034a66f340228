// SPDX-License-Identifier: MIT
// Preloaded into a program under test (LD_PRELOAD): every fdatasync and fsync of a file inside the
// folder $QUORVANE_SLOW_FLUSH_FOLDER waits $QUORVANE_SLOW_FLUSH_MS milliseconds first, as on a slow
// disk, so that a test can act while a save is flushing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <unistd.h>

namespace {

void delayIfInFolder(int fd)
{
    const char* folder = std::getenv("QUORVANE_SLOW_FLUSH_FOLDER");
    const char* ms = std::getenv("QUORVANE_SLOW_FLUSH_MS");
    if (!folder || !ms)
        return;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    const size_t length = std::strlen(folder);
    if (n <= 0 || size_t(n) <= length || std::strncmp(target, folder, length) != 0 || target[length] != '/')
        return;
    const long wait = std::atol(ms);
    struct timespec left = {wait / 1000, wait % 1000 * 1000000};
    // A signal handler that returns (not one that ends the program) leaves the rest of the wait.
    while (nanosleep(&left, &left) != 0) {}
}

template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fdatasync(int fd)
{
    static const auto next = real<int (*)(int)>("fdatasync");
    delayIfInFolder(fd);
    return next(fd);
}

extern "C" int fsync(int fd)
{
    static const auto next = real<int (*)(int)>("fsync");
    delayIfInFolder(fd);
    return next(fd);
}
