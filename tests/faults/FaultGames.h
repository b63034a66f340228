// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class ModalAnswerer;

// A small game with players, cities and advances, unprotected.
std::vector<uint8_t> SampleGame(size_t size = 8192);
// The bytes a save with no edits gives: the file's bytes with the editor's marker bit set.
std::vector<uint8_t> SavedAsIs(std::vector<uint8_t> bytes);
// Every entry of a folder, hidden ones too: a stray temporary file shows up here.
QStringList FolderEntries(const QString& folder);
// The text of the one error box a failed command showed, or what went wrong instead (another box,
// none, more than one, or a modal nobody expected), which then fails any comparison with a message.
QString SoleErrorBoxText(const ModalAnswerer& modals);

// What a child process reported, and how it ended.
struct ChildReport {
    int exitCode = -1;
    QString text;
};

// Runs `body` in a forked child and returns what it wrote back. The child never returns into the
// test runner: it leaves with _exit whatever happens.
ChildReport RunInChild(const std::function<QString()>& body);

// The uid and gid of "nobody", for tests that must run as an ordinary user.
inline constexpr unsigned NobodyId = 65534;
