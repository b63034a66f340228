// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

#include <sys/types.h>

// Another program that holds a lock on a file, as a game may while it writes its savegame: a
// forked child that takes the lock, says so, and keeps it until Release (or the destructor).
class LockHolder {
public:
    enum class Kind { Flock, OpenFileDescription, Posix };

    // Returns once the child holds the lock; throws std::runtime_error when it cannot take it.
    LockHolder(const std::filesystem::path& file, Kind kind);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Lets go of the lock: the child ends.
    void Release();

private:
    pid_t child_ = -1;
    int release_ = -1;  // our end of the pipe the child waits on
};

// The kind's name as a test's name takes it.
[[nodiscard]] const char* NameOf(LockHolder::Kind kind);
