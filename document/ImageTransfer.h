// SPDX-License-Identifier: MIT
#pragma once

#include "FileSystem.h"
#include "SaveImage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

// Reading a savegame's file into the image and writing the image back over it, safely beside
// another program that has the file open, locks it or writes it meanwhile.

// Raised by a whole-file transfer that fails; the message names the file and the system's reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file name as messages show it (UTF-8).
std::string ShownName(const std::filesystem::path& fileName);

// Raised by a save that finds another file, or other bytes, than the ones loaded: the game (or
// anything else) wrote the savegame since, and writing the older image would destroy that.
class FileChangedSinceLoad : public FileError {
public:
    explicit FileChangedSinceLoad(const std::string& shownName);
};

// How long a save waits for another program's (or another save's) lock on the savegame to go, and
// how often it looks meanwhile.
inline constexpr int SaveLockWaitMilliseconds = 2000;
inline constexpr int SaveLockPollMilliseconds = 20;

// Raised by a save that finds the savegame still locked after the wait; nothing is written.
class FileLockedBySomeoneElse : public FileError {
public:
    explicit FileLockedBySomeoneElse(const std::string& shownName);
};

// Raised by a save that finds another program with the savegame open (a game waiting for our lock
// to write it, or one that keeps it open, under Wine perhaps): replacing the file would leave that
// program writing into the old one, lost to the name, so nothing is written.
class FileOpenElsewhere : public FileError {
public:
    explicit FileOpenElsewhere(const std::string& shownName);
};

// The reason a load of a savegame that stayed locked for the whole wait gives, after "Cannot open NAME: ".
inline constexpr const char* LockedFileReason = "another program held the file locked for 2 seconds, perhaps the game "
                                                "while it writes it; try again when it is done";

static_assert(SaveLockWaitMilliseconds == 2000, "LockedFileReason says 2 seconds");

// Told when a load or a save begins to wait for another program's lock on the savegame (at most
// SaveLockWaitMilliseconds), and once when that wait is over, so that a window can show it waits.
class LockWaitNotice {
public:
    virtual void WaitBegins() = 0;
    virtual void WaitEnds() = 0;

protected:
    ~LockWaitNotice() = default;
};

// Handed the bytes a save is about to replace, the ones it has just checked under its lock, before
// it replaces them (see WriteImage). It must not throw; whatever becomes of the copy, the save goes on.
using KeepReplacedBytes = std::function<void(std::span<const uint8_t> replaced)>;

// What ReadImage refuses before it reads a byte, as the file's facts (StatFile) tell: anything but
// a regular file, and a file of more than SaveBufCapacity bytes. A missing file is left to the open.
enum class LoadRefusal { None, NotRegular, TooLarge };
[[nodiscard]] LoadRefusal RefusalOf(const FileFacts& facts);

// Reads the whole file into the image and returns the identity of the file it read; the hash of its
// bytes is the image's LoadedHash (hashInImage), which WriteImage takes when it compares. A file
// that another program holds locked for writing is waited for, SaveLockWaitMilliseconds at most
// (`notice` is told of the wait), then refused. On Windows a name with letters the system could not
// read (U+FFFD) is refused for writing, since a save would go to another name. The file must be a regular file and,
// by default, writable too (it is opened for reading and writing), since a file the editor cannot
// save back is of no use to it; a reader that never saves passes Access::Read. Anything else (a
// FIFO, a device, a folder) is refused before a byte is read. The bytes go to the spare buffer
// first, so a failed or short read leaves the image and SaveSize exactly as they were. Throws
// FileError naming the file and the reason; a file larger than the capacity is refused before
// anything is read.
FileIdentity ReadImage(SaveImage& image, const std::filesystem::path& fileName,
                       OpenFile::Access access = OpenFile::Access::ReadWrite, LockWaitNotice* notice = nullptr);

// Bits of one byte of a file that make a load refuse it; no bits, no refusal.
struct FlagTest {
    int64_t offset = 0;
    uint8_t bits = 0;
};

// ReadImage, unless the file's byte at refuseIf.offset has one of refuseIf.bits set (a file too
// short to hold it has none): then the image is left as it was and the result is empty. The byte
// is read through the load's own first open, before any wait for a lock and before the file is
// opened for writing, so such a file is refused at once, even one that is locked or could not be
// loaded; and it is looked at again in the bytes read under the lock, for a file the game replaced
// or rewrote while the load waited.
std::optional<FileIdentity> ReadImageUnlessFlagged(SaveImage& image, const std::filesystem::path& fileName,
                                                   FlagTest refuseIf,
                                                   OpenFile::Access access = OpenFile::Access::ReadWrite,
                                                   LockWaitNotice* notice = nullptr);

// Makes `bytes` the image, as a load of a file that holds them does, for a savegame that comes from
// no file (a pipe). Throws FileError when they are more than the capacity.
void ReadImageBytes(SaveImage& image, std::span<const uint8_t> bytes);

// Replaces the file's bytes with exactly SaveSize bytes of the image. `identity` is the file as it
// was loaded: when a file is there that is not that one (another inode, size, modification time or
// other bytes), nothing is written and FileChangedSinceLoad is thrown. A file that is gone is written
// anew. On success `identity` becomes the file as written, and after a failed write in place whose
// earlier bytes were put back, the file as restored, so that the next save compares with what is there.
//
// Saves of one file are serialised: the save locks the file (as OpenFile::TryLock does), waiting up to
// SaveLockWaitMilliseconds for another lock to go (then FileLockedBySomeoneElse; `notice` is told
// of the wait), and compares the file with `identity`, bytes included, under that lock at the last
// moment: after the new file is on the disk, right before it takes the old one's place, or right
// before the write in place. Right before that comparison it makes sure that no other program has
// the file open (OpenFile::TakeSole), since such a program would write into the replaced file and
// lose its write: FileOpenElsewhere when one has, at once when it waits for our lock, else after
// the same wait. Temporary files an interrupted save of this file left beside it are removed under
// the lock.
//
// Where owner, group, mode and extended attributes can all be carried over, a temporary file beside
// the original is written, flushed and renamed over it, so a failure leaves the original untouched.
// Otherwise (hard links, a folder where no file can be made, attributes that cannot be given to a
// new file, a file that is a mount point of its own) the file is written in place: its bytes are
// kept aside in the spare buffer first and written back if any step fails. Throws FileError, whose
// message then says whether the earlier bytes were put back. Symbolic links are followed.
//
// `notice` is told when the save waits for another program's lock. `keep`, when given, gets the old
// bytes once, after the last check and before the new file takes their place (or the write in place
// begins); not when no file was there.
void WriteImage(SaveImage& image, const std::filesystem::path& fileName, std::optional<FileIdentity>& identity,
                LockWaitNotice* notice = nullptr, const KeepReplacedBytes& keep = {});
// The same without a check against the loaded file.
void WriteImage(SaveImage& image, const std::filesystem::path& fileName);

// The byte at `offset` of a file, or 0 when the file is too short to hold it. Throws FileError
// when the file cannot be opened or read, or is not a regular file.
uint8_t ReadFileByte(const std::filesystem::path& fileName, int64_t offset);
