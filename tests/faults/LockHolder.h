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

// A game that writes its savegame in place the way many do: it opens the file, waits for its lock
// (flock, or lockf as POSIX record locks go), writes WrittenBytes at WrittenAt, flushes and
// closes. A forked child, started after `delayMicroseconds`; it says whether all of it went well.
class WaitingGame {
public:
    enum class Lock { Flock, Lockf, None };
    static constexpr const char* WrittenBytes = "GAME-WROTE";  // 10 bytes
    static constexpr long WrittenAt = 200;

    WaitingGame(const std::filesystem::path& file, Lock lock, long delayMicroseconds = 0);
    ~WaitingGame();
    WaitingGame(const WaitingGame&) = delete;
    WaitingGame& operator=(const WaitingGame&) = delete;

    // True when the game opened, locked, wrote, flushed and closed without an error: it would tell
    // its player that it saved.
    [[nodiscard]] bool ReportsSuccess();

private:
    pid_t child_ = -1;
    int status_ = -1;
};

// A game that keeps its savegame open without a lock and writes it later, as a game under Wine
// that opened it without sharing does (Wine's sharing modes mean nothing to a Linux program).
class OpenHolder {
public:
    // Returns once the child has the file open.
    explicit OpenHolder(const std::filesystem::path& file);
    ~OpenHolder();
    OpenHolder(const OpenHolder&) = delete;
    OpenHolder& operator=(const OpenHolder&) = delete;

    // The game writes WaitingGame::WrittenBytes at WaitingGame::WrittenAt, flushes and closes; true
    // when all of it went well.
    bool WriteAndClose();

private:
    pid_t child_ = -1;
    int release_ = -1;
};

// True when `file` holds the game's bytes at their place.
[[nodiscard]] bool HoldsTheGamesWrite(const std::filesystem::path& file);

// The kind's name as a test's name takes it.
[[nodiscard]] const char* NameOf(LockHolder::Kind kind);
