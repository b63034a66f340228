// SPDX-License-Identifier: MIT
#include "FailingCalls.h"

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The fault state of one kind of call: `left` counts the calls still to fail, `error` is the errno
// they set, and `failed` counts the failures since arming.
struct Armed {
    bool on = false;
    FailingCall call = FailingCall::Flush;
    std::string folder;
    int left = 0;
    int error = EIO;
    int failed = 0;
};

// One per kind of call, so that a test can make a lease and a swap both fail; the one armed last
// is the one FailedCalls counts.
std::array<Armed, 5> calls;
// The kind that was armed last; it is the default of armed(), and so the kind FailedCalls reports.
FailingCall last = FailingCall::Flush;
// The file a Read fault with error 0 has cut short: its further reads find the end.
int cutShort = -1;

Armed& armed(FailingCall call = last)
{
    return calls[static_cast<size_t>(call)];
}

template <typename Function>
Function real(const char* name)
{
    // RTLD_NEXT finds the next definition of `name` after this one, the library's own; each caller
    // keeps the result in a function-local static.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool pathInFolder(const std::string& path, const std::string& folder)
{
    // Compares the first folder.size()+1 characters with folder + "/": "/tmp/a" matches "/tmp/a/x"
    // but neither "/tmp/ab/x" nor "/tmp/a" itself.
    return path.compare(0, folder.size() + 1, folder + "/") == 0;
}

bool inFolder(int fd, const std::string& folder)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    // readlink does not end the path with a null, so only n bytes are used; a failed or empty read
    // counts as outside the folder.
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    return pathInFolder(std::string(target, static_cast<size_t>(n)), folder);
}

// True when this call, on `fd` or on the file at `path`, is to fail; counts it.
bool failsNow(FailingCall call, int fd, const char* path = nullptr)
{
    Armed& a = armed(call);
    // A path, when one is given as renameat2 gives it, is matched directly, and otherwise the
    // descriptor is matched. With times 2, the third matching call passes through.
    if (!a.on || a.left <= 0 || !(path ? pathInFolder(path, a.folder) : inFolder(fd, a.folder)))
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

Pending& pendingExchange()
{
    static Pending state;
    return state;
}

int flushFailing(const char* name, int fd)
{
    using Flush = int (*)(int);
    static const Flush next = real<Flush>(name);
    if (Pending& p = pending(); p.action && inFolder(fd, p.folder)) {
        // The action is moved out and cleared before it runs, so a flush it makes itself in that
        // folder does not run it again.
        const std::function<void()> action = std::move(p.action);
        p.action = nullptr;
        action();
    }
    // The pending action runs before the fault check, so it happens even when this flush then
    // fails.
    if (failsNow(FailingCall::Flush, fd)) {
        errno = armed(FailingCall::Flush).error;
        return -1;
    }
    return next(fd);
}

}  // namespace

void FailNextCalls(FailingCall call, const std::string& folder, int times, int error)
{
    // Re-arming a kind replaces its folder, count and error, and resets `failed` to 0.
    armed(call) = {true, call, folder, times, error, 0};
    last = call;
}

void BeforeNextFlush(const std::string& folder, std::function<void()> action)
{
    pending() = {folder, std::move(action)};
}

void BeforeNextExchange(const std::string& folder, std::function<void()> action)
{
    pendingExchange() = {folder, std::move(action)};
}

void StopFailingCalls()
{
    // Disarming keeps `failed`, so FailedCalls still reports after a stop.
    for (Armed& a : calls)
        a.on = false;
    cutShort = -1;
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
    // A descriptor opened read-only never fails, and a failed F_GETFL counts as no fault.
    const bool fail = status >= 0 && (status & O_ACCMODE) != O_RDONLY && failsNow(FailingCall::Close, fd);
    // The descriptor number is freed here, so a later file that reuses it reads normally.
    if (fd == cutShort)
        cutShort = -1;
    // The real close always runs, so the descriptor is released even when the call reports a
    // failure.
    const int result = next(fd);
    if (fail) {
        errno = armed(FailingCall::Close).error;
        return -1;
    }
    return result;
}

extern "C" int fcntl(int fd, int command, ...)
{
    using Fcntl = int (*)(int, int, ...);
    static const Fcntl next = real<Fcntl>("fcntl");
    va_list rest;
    va_start(rest, command);
    // Every command takes one word or none; a pointer or an int travels the same way.
    const long argument = va_arg(rest, long);
    va_end(rest);
    // Only taking a write lease fails; read leases and unlocks pass through.
    if (command == F_SETLEASE && argument == F_WRLCK && failsNow(FailingCall::Lease, fd)) {
        errno = armed(FailingCall::Lease).error;
        return -1;
    }
    return next(fd, command, argument);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    using Rename = int (*)(int, const char*, int, const char*, unsigned);
    static const Rename next = real<Rename>("renameat2");
    // Plain renames pass untouched. The action runs before the fault check, so it happens even
    // when the swap then fails.
    if (flags & RENAME_EXCHANGE) {
        if (Pending& p = pendingExchange(); p.action && pathInFolder(from, p.folder)) {
            const std::function<void()> action = std::move(p.action);
            p.action = nullptr;
            action();
        }
        if (failsNow(FailingCall::Exchange, -1, from)) {
            errno = armed(FailingCall::Exchange).error;
            return -1;
        }
    }
    return next(fromFolder, from, toFolder, to, flags);
}

extern "C" ssize_t pread(int fd, void* into, size_t count, off_t offset)
{
    using Pread = ssize_t (*)(int, void*, size_t, off_t);
    static const Pread next = real<Pread>("pread");
    // Once a file is cut short, every further pread on that descriptor returns 0, which is end of
    // file.
    if (fd == cutShort)
        return 0;
    // One byte cannot be halved. For a count of 4096, the real call reads 2048 bytes at `offset`;
    // then it returns -1 with the error, or with error 0 returns 2048 and marks the file.
    if (count > 1 && failsNow(FailingCall::Read, fd)) {
        const ssize_t half = next(fd, into, count / 2, offset);
        if (const int error = armed(FailingCall::Read).error; error != 0) {
            errno = error;
            return -1;
        }
        cutShort = fd;
        return half;
    }
    return next(fd, into, count, offset);
}

extern "C" ssize_t pread64(int fd, void* into, size_t count, off64_t offset)
{
    // Forwards to the pread above, so both names go through the same faults.
    return pread(fd, into, count, offset);
}
