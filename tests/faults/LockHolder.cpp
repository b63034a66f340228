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
