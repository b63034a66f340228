// SPDX-License-Identifier: MIT
#include "FailingCalls.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Armed {
    bool on = false;
    FailingCall call = FailingCall::Flush;
    std::string folder;
    int left = 0;
    int error = EIO;
    int failed = 0;
};

Armed& armed()
{
    static Armed state;
    return state;
}

template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool inFolder(int fd, const std::string& folder)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    const std::string path(target, static_cast<size_t>(n));
    return path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// True when this call on `fd` is to fail; counts it.
bool failsNow(FailingCall call, int fd)
{
    Armed& a = armed();
    if (!a.on || a.call != call || a.left <= 0 || !inFolder(fd, a.folder))
        return false;
    --a.left;
    ++a.failed;
    return true;
}

struct Pending {
    std::string folder;
    std::function<void()> action;
};

Pending& pending()
{
    static Pending state;
    return state;
}

int flushFailing(const char* name, int fd)
{
    using Flush = int (*)(int);
    static const Flush next = real<Flush>(name);
    if (Pending& p = pending(); p.action && inFolder(fd, p.folder)) {
        const std::function<void()> action = std::move(p.action);
        p.action = nullptr;
        action();
    }
    if (failsNow(FailingCall::Flush, fd)) {
        errno = armed().error;
        return -1;
    }
    return next(fd);
}

} // namespace

void FailNextCalls(FailingCall call, const std::string& folder, int times, int error)
{
    armed() = {true, call, folder, times, error, 0};
}

void BeforeNextFlush(const std::string& folder, std::function<void()> action)
{
    pending() = {folder, std::move(action)};
}

void StopFailingCalls()
{
    armed().on = false;
}

int FailedCalls()
{
    return armed().failed;
}

extern "C" int fdatasync(int fd)
{
    return flushFailing("fdatasync", fd);
}

extern "C" int fsync(int fd)
{
    return flushFailing("fsync", fd);
}

extern "C" int close(int fd)
{
    using Close = int (*)(int);
    static const Close next = real<Close>("close");
    // Only a file that was written has a lost write to report when it is closed.
    const int status = fcntl(fd, F_GETFL);
    const bool fail = status >= 0 && (status & O_ACCMODE) != O_RDONLY && failsNow(FailingCall::Close, fd);
    const int result = next(fd);
    if (fail) {
        errno = armed().error;
        return -1;
    }
    return result;
}
