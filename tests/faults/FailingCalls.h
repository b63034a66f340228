// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

// Makes calls of the C library fail as a failing disk or a network file system reports them, for
// files inside one folder only. Linked into a test program, it stands in for the library's own
// fdatasync, fsync, close, fcntl, renameat2 and pread and passes every call through while nothing is armed.
// Lease: taking a write lease (fcntl F_SETLEASE); Exchange: swapping two names (RENAME_EXCHANGE),
// as on a file system that can do neither. Read: a pread of more than one byte reads the first half
// of what it asks and then fails with the error, or, with error 0, finds the file's end there (as
// when another program cut the file short meanwhile).
enum class FailingCall { Flush, Close, Lease, Exchange, Read };

// The next `times` calls of `call` on files inside `folder` fail with `error`. A failing close
// still releases the descriptor, as Linux does; closes of files opened only for reading never fail.
void FailNextCalls(FailingCall call, const std::string& folder, int times, int error);
void StopFailingCalls();
// How many calls have been made to fail since the last FailNextCalls.
int FailedCalls();

// Runs `action` once, inside the next fdatasync or fsync of a file inside `folder`, before the
// flush itself: what another program does while a slow disk flushes.
void BeforeNextFlush(const std::string& folder, std::function<void()> action);
// Runs `action` once, inside the next swap of two names inside `folder`, before the swap itself.
void BeforeNextExchange(const std::string& folder, std::function<void()> action);
