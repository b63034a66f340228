// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "FileSystem.h"

// A byte position in the savegame image, 0 being the first byte of the file.
using Offset = int32_t;

// The image holds at most this many bytes; larger files are refused.
inline constexpr int32_t SaveBufCapacity = 10485760;

// Raised by a field access that would touch bytes below offset 0 or past the image's capacity.
class FieldOutsideImage : public std::out_of_range {
public:
    FieldOutsideImage(int64_t offset, int width);
};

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
inline constexpr const char* LockedFileReason =
    "another program held the file locked for 2 seconds, perhaps the game while it writes it; try again when it is done";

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

// The bytes of the open savegame, unparsed. Bytes from SaveSize up to the capacity keep whatever
// an earlier, longer file left there; they are never written to a file.
//
// The image lives in one of two buffers of the full capacity, both made (zeroed) with the image and
// kept for its whole life. A load reads into the other one and swaps only when the whole file has
// arrived, so a failed read leaves the open document whole without copying 10 MiB on every load.
struct SaveImage {
    using Bytes = std::array<uint8_t, SaveBufCapacity>;

    SaveImage();
    ~SaveImage();
    SaveImage(const SaveImage& other);  // copies the whole image, tail included
    SaveImage& operator=(const SaveImage&) = delete;

    // The image, SaveBufCapacity bytes, for reading. Only ReadImage and the field operations below
    // write it.
    std::span<const uint8_t> SaveBuf;
    int32_t SaveSize = 0;        // bytes the last successful load read

    // True when the `width` bytes from `offset` lie inside the capacity / inside the loaded bytes.
    // Computed in 64 bits so that offsets near the 32-bit limits cannot wrap.
    static bool InImage(int64_t offset, int64_t width);
    bool InFile(int64_t offset, int64_t width) const;

    // Makes the spare buffer, the one the next load reads into, resident as far as a load of
    // `bytes` bytes reaches (all of it by default), so that such a load takes no page faults;
    // changes no byte of the image, nor any that a later load keeps. For idle time: it costs the
    // faults that load would take (a few milliseconds at most).
    void PrepareSpare(int64_t bytes = SaveBufCapacity);
    // The same a piece of at most PrepareStepBytes a call, for a window that takes the user's keys
    // and clicks between the pieces: true while more is left. What a load or an earlier call made
    // resident is not done again.
    bool PrepareSpareStep(int64_t bytes);
    static constexpr int64_t PrepareStepBytes = int64_t{1} << 20;

    // How far the next load likely reaches: a later savegame of the same game, a little longer than
    // this one. Memory in proportion to the file: a small savegame leaves the spare mostly untouched.
    int64_t LikelyNextLoad() const;

    // The hash (FileHash.h) of the SaveSize bytes the last load read. A load leaves it undone, since
    // only a save compares with it; it is taken from the image on the first call, or before the first
    // field write changes those bytes, whichever comes first, and kept.
    uint64_t LoadedHash();

    // What a window does once it has shown a load, while the user looks at it: the loaded bytes'
    // hash and the spare buffer made resident for the likely next load, so that neither a save nor
    // that load waits for them.
    void AfterLoadShown();

    // Little-endian two's-complement fields. Each throws FieldOutsideImage when the field does not
    // lie wholly inside the capacity; it does not compare with SaveSize.
    int32_t ByteToLong(Offset offset) const;       // signed 32 bits
    uint16_t ByteToInt(Offset offset) const;       // 0..65535; callers take it as signed 16 bits
    void LongToByte(Offset offset, int32_t value);
    void IntToByte(Offset offset, int16_t value);
    uint8_t ByteAt(Offset offset) const;
    void SetByteAt(Offset offset, uint8_t value);

private:
    friend FileIdentity ReadImage(SaveImage& image, const std::filesystem::path& fileName, OpenFile::Access access,
                                  LockWaitNotice* notice);
    friend void ReadImageBytes(SaveImage& image, std::span<const uint8_t> bytes);
    friend void WriteImage(SaveImage& image, const std::filesystem::path& fileName,
                           std::optional<FileIdentity>& identity, LockWaitNotice* notice, const KeepReplacedBytes& keep);
    std::span<uint8_t> spare() { return *buffers_[1 - current_]; }
    // Makes the spare buffer, whose first `got` bytes a load has just filled, the image.
    void takeSpare(int64_t got);
    void noteWrite(int64_t end)
    {
        if (hashPending_)
            LoadedHash();  // before the loaded bytes change
        written_ = std::max<int64_t>(written_, end);
    }
    uint8_t* writable(Offset offset) { return buffers_[current_]->data() + offset; }

    Bytes* buffers_[2];
    int current_ = 0;
    // Of each buffer, how many bytes from its start a read into it or PrepareSpareStep has made
    // resident (under Wine, only a read makes a later read into them fast).
    int64_t ready_[2] = {0, 0};
    // One past the last byte that a load or a field write has ever set: beyond it both buffers are
    // zero, so a shorter load need carry over only the bytes below it.
    int64_t written_ = 0;
    bool hashPending_ = false;  // LoadedHash not yet taken from the bytes of the last load
    uint64_t loadedHash_ = 0;
};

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
