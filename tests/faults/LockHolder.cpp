// SPDX-License-Identifier: MIT
#include "LockHolder.h"

#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool takeLock(int fd, LockHolder::Kind kind)
{
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    switch (kind) {
    case LockHolder::Kind::Flock:
        return flock(fd, LOCK_EX | LOCK_NB) == 0;
    case LockHolder::Kind::OpenFileDescription:
        return fcntl(fd, F_OFD_SETLK, &range) == 0;
    case LockHolder::Kind::Posix:
        return fcntl(fd, F_SETLK, &range) == 0;
    }
    return false;
}

// The game's write: its bytes at their place, flushed; the file closed. True when all went well.
bool writeTheGamesBytes(int fd)
{
    const bool wrote = pwrite(fd, WaitingGame::WrittenBytes, 10, WaitingGame::WrittenAt) == 10 && fsync(fd) == 0;
    return close(fd) == 0 && wrote;
}

// A forked child that opens `file` and does `take` with it, tells the parent whether that worked,
// and keeps what it has until the parent closes `release`; then it does `atRelease`, whose answer
// is its exit status (0 for true). Throws when the child could not take what it was to take.
pid_t startHolding(const std::filesystem::path& file, int& release, bool (*take)(int fd, int kind), int kind,
                   bool (*atRelease)(int fd))
{
    int ready[2];
    int letGo[2];
    if (pipe(ready) != 0 || pipe(letGo) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        close(ready[0]);
        close(letGo[1]);
        const int fd = open(file.c_str(), O_RDWR);
        const char answer = fd >= 0 && take(fd, kind) ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1 || answer != 'y')
            _exit(1);
        char none;
        while (read(letGo[0], &none, 1) > 0) {}
        _exit(atRelease(fd) ? 0 : 3);
    }
    close(ready[1]);
    close(letGo[0]);
    release = letGo[1];
    char answer = 'n';
    const bool told = read(ready[0], &answer, 1) == 1;
    close(ready[0]);
    if (told && answer == 'y')
        return child;
    close(release);
    release = -1;
    waitpid(child, nullptr, 0);
    throw std::runtime_error("the helper could not open or lock " + file.string());
}

// Lets the child go on and waits for its end; true when it ended with 0.
bool endHolding(pid_t& child, int& release)
{
    if (release >= 0) {
        close(release);
        release = -1;
    }
    int status = -1;
    if (child > 0) {
        waitpid(child, &status, 0);
        child = -1;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

WaitingGame::WaitingGame(const std::filesystem::path& file, Lock lock, long delayMicroseconds)
{
    child_ = fork();
    if (child_ != 0)
        return;
    if (delayMicroseconds > 0)
        usleep(static_cast<useconds_t>(delayMicroseconds));
    const int fd = open(file.c_str(), O_RDWR);
    if (fd < 0)
        _exit(2);
    const bool locked =
        lock == Lock::None || (lock == Lock::Flock ? flock(fd, LOCK_EX) == 0 : lockf(fd, F_LOCK, 0) == 0);
    _exit(locked && writeTheGamesBytes(fd) ? 0 : 3);
}

WaitingGame::~WaitingGame()
{
    (void)ReportsSuccess();
}

bool WaitingGame::ReportsSuccess()
{
    if (child_ > 0) {
        waitpid(child_, &status_, 0);
        child_ = -1;
    }
    return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

OpenHolder::OpenHolder(const std::filesystem::path& file)
{
    const auto nothing = [](int, int) { return true; };
    child_ = startHolding(file, release_, nothing, 0, writeTheGamesBytes);
}

OpenHolder::~OpenHolder()
{
    WriteAndClose();
}

bool OpenHolder::WriteAndClose()
{
    return endHolding(child_, release_);
}

bool HoldsTheGamesWrite(const std::filesystem::path& file)
{
    char bytes[10] = {};
    const int fd = open(file.c_str(), O_RDONLY);
    const bool read = fd >= 0 && pread(fd, bytes, 10, WaitingGame::WrittenAt) == 10;
    if (fd >= 0)
        close(fd);
    return read && std::string(bytes, 10) == WaitingGame::WrittenBytes;
}

const char* NameOf(LockHolder::Kind kind)
{
    switch (kind) {
    case LockHolder::Kind::Flock:
        return "Flock";
    case LockHolder::Kind::OpenFileDescription:
        return "OpenFileDescriptionFcntl";
    case LockHolder::Kind::Posix:
        return "ClassicFcntl";
    }
    return "?";
}

LockHolder::LockHolder(const std::filesystem::path& file, Kind kind)
{
    const auto take = [](int fd, int k) { return takeLock(fd, static_cast<Kind>(k)); };
    const auto keep = [](int) { return true; };
    child_ = startHolding(file, release_, take, static_cast<int>(kind), keep);
}

LockHolder::~LockHolder()
{
    Release();
}

void LockHolder::Release()
{
    (void)endHolding(child_, release_);
}
