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
    struct flock range{};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    switch (kind) {
    case LockHolder::Kind::Flock: return flock(fd, LOCK_EX | LOCK_NB) == 0;
    case LockHolder::Kind::OpenFileDescription: return fcntl(fd, F_OFD_SETLK, &range) == 0;
    case LockHolder::Kind::Posix: return fcntl(fd, F_SETLK, &range) == 0;
    }
    return false;
}

} // namespace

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
    const bool locked = lock == Lock::None || (lock == Lock::Flock ? flock(fd, LOCK_EX) == 0 : lockf(fd, F_LOCK, 0) == 0);
    const bool wrote = locked && pwrite(fd, WrittenBytes, 10, WrittenAt) == 10 && fsync(fd) == 0;
    _exit(close(fd) == 0 && wrote ? 0 : 3);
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
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0)
        throw std::runtime_error("pipe failed");
    child_ = fork();
    if (child_ == 0) {
        close(ready[0]);
        close(release[1]);
        const int fd = open(file.c_str(), O_RDWR);
        const char answer = fd >= 0 ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1 || fd < 0)
            _exit(1);
        char none;
        while (read(release[0], &none, 1) > 0) {
        }
        const bool wrote = pwrite(fd, WaitingGame::WrittenBytes, 10, WaitingGame::WrittenAt) == 10 && fsync(fd) == 0;
        _exit(close(fd) == 0 && wrote ? 0 : 3);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char answer = 'n';
    const bool told = read(ready[0], &answer, 1) == 1;
    close(ready[0]);
    if (!told || answer != 'y') {
        WriteAndClose();
        throw std::runtime_error("the helper could not open " + file.string());
    }
}

OpenHolder::~OpenHolder()
{
    WriteAndClose();
}

bool OpenHolder::WriteAndClose()
{
    if (release_ >= 0) {
        close(release_);
        release_ = -1;
    }
    int status = -1;
    if (child_ > 0) {
        waitpid(child_, &status, 0);
        child_ = -1;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    case LockHolder::Kind::Flock: return "Flock";
    case LockHolder::Kind::OpenFileDescription: return "OpenFileDescriptionFcntl";
    case LockHolder::Kind::Posix: return "ClassicFcntl";
    }
    return "?";
}

LockHolder::LockHolder(const std::filesystem::path& file, Kind kind)
{
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0)
        throw std::runtime_error("pipe failed");
    child_ = fork();
    if (child_ < 0)
        throw std::runtime_error("fork failed");
    if (child_ == 0) {
        close(ready[0]);
        close(release[1]);
        const int fd = open(file.c_str(), O_RDWR);
        const char answer = fd >= 0 && takeLock(fd, kind) ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1)
            _exit(1);
        char none;
        while (read(release[0], &none, 1) > 0) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char answer = 'n';
    const bool told = read(ready[0], &answer, 1) == 1;
    close(ready[0]);
    if (!told || answer != 'y') {
        Release();
        throw std::runtime_error(std::string("the helper could not take the lock ") + NameOf(kind) + " on " + file.string());
    }
}

LockHolder::~LockHolder()
{
    Release();
}

void LockHolder::Release()
{
    if (release_ >= 0) {
        close(release_);
        release_ = -1;
    }
    if (child_ > 0) {
        waitpid(child_, nullptr, 0);
        child_ = -1;
    }
}
