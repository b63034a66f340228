// SPDX-License-Identifier: MIT
#pragma once

// The few file-system calls the transfers need that the C++ library does not offer: a file's
// identity, its kind, its links and owner, flushing, and carrying owner, mode and extended attributes
// over to a new file. Everything system-specific lives in FileSystemPosix.cpp and
// FileSystemWin32.cpp; the rest of the document code is the same on both. Failures throw
// std::system_error; its code compares equal to the std::errc the transfers test for (file_exists,
// device_or_resource_busy, cross_device_link) on both, and its message is the reason a user sees.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

// What tells the file at a name apart from any later file there. A game that writes the savegame
// again changes at least one of the facts the file system keeps, unless its clock is coarse (whole
// seconds, or one tick of the kernel's clock) and the size stays; then only the bytes tell, so the
// identity of a loaded or written file also carries a hash of its bytes.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t mtimeSeconds = 0;
    int64_t mtimeNanoseconds = 0;
    // The hash of the bytes (FileHash.h) when they were written or read; 0 from StatFile and Facts,
    // which read none, and while hashInImage holds.
    uint64_t contentHash = 0;
    // Set by a load, which leaves the hash to the image it read into (SaveImage::LoadedHash): the
    // load does not wait for it, and WriteImage takes it from there.
    bool hashInImage = false;

    // The same file by the facts the file system keeps; the hash is compared with the bytes apart.
    [[nodiscard]] bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size
               && mtimeSeconds == other.mtimeSeconds && mtimeNanoseconds == other.mtimeNanoseconds;
    }
};

enum class FileKind { Missing, Regular, Directory, Fifo, Device, Socket, Other };

// "a folder", "a FIFO", "a device", ...: for messages that refuse a file that is not a savegame.
std::string DescribeKind(FileKind kind);

struct FileFacts {
    FileKind kind = FileKind::Missing;
    FileIdentity identity;
    uint64_t links = 1;
    uint32_t owner = 0;
    uint32_t group = 0;
    uint32_t mode = 0;        // permission and special bits (POSIX)
    uint32_t attributes = 0;  // read-only, hidden, system, archive, ... (Windows)
};

// Facts of the file a name leads to, symbolic links followed; kind Missing when nothing is there
// (also when a part of its folder is a file).
FileFacts StatFile(const std::filesystem::path& name);

// True when `name` is the root of a mount of its own (a file bound onto another), which no rename
// can replace.
bool IsMountPoint(const std::filesystem::path& name);

// An open file, closed by its destructor (unchecked) unless Close was called.
class OpenFile {
public:
    enum class Access { Read, ReadWrite };

    // Opens an existing file without waiting on it (a FIFO or a device never blocks the open).
    static OpenFile Open(const std::filesystem::path& name, Access access);
    // Creates a new file that did not exist, for writing; the mode is the usual one for new files.
    static OpenFile CreateNew(const std::filesystem::path& name);

    OpenFile(OpenFile&& other) noexcept;
    OpenFile& operator=(OpenFile&&) = delete;
    OpenFile(const OpenFile&) = delete;
    ~OpenFile();

    bool IsOpen() const;
    FileFacts Facts() const;
    // Reads from `offset` until `into` is full or the file ends; returns the bytes read.
    int64_t ReadAt(std::span<uint8_t> into, int64_t offset) const;
    // Writes all of `bytes` at `offset`; `done` counts the bytes that reached the file, also when
    // it throws part-way.
    void WriteAt(std::span<const uint8_t> bytes, int64_t offset, int64_t& done);
    void Truncate(int64_t size);
    // Waits until the bytes and the size are on the disk.
    void Flush();
    // Closes and reports a failure (a lost write on a network file system shows only here).
    // Closing releases the locks below.
    void Close();

    // Hands the first `size` bytes of the file to `visit`, in one or more pieces, straight from the
    // system's cache through a mapping, without copying them. Unavailable where the file cannot be
    // mapped (the caller then reads it); Shrank when the file got shorter meanwhile, which on POSIX
    // would otherwise end the process with SIGBUS. `visit` must not throw.
    enum class Mapped { Done, Unavailable, Shrank };
    using Visitor = void (*)(void* context, const uint8_t* bytes, size_t count);
    [[nodiscard]] Mapped VisitMapped(int64_t size, Visitor visit, void* context) const;

    // Takes an advisory lock on the whole file without waiting: false when another open file holds
    // one that conflicts (Shared conflicts with Exclusive only). On Linux it is both an flock and an
    // open-file-description fcntl lock, so that programs using either see it; on Windows LockFileEx.
    // A file system that keeps no locks counts as unlocked. Throws on other failures.
    enum class Lock { Shared, Exclusive };
    [[nodiscard]] bool TryLock(Lock kind);

    // Makes this the only open of the file for as long as a save needs to replace it, where the
    // system can promise that: on Linux a write lease, which the kernel grants only while no other
    // open of the file exists anywhere, and which makes any later open by another program wait in
    // the kernel (for at most /proc/sys/fs/lease-break-time) until ReleaseSole, so that
    // SoleBroken can tell of it. OpenElsewhere: another program has the file open (a game waiting
    // for our lock, or one under Wine that keeps it open). Unknown: the file system or the file's
    // owner grants no lease; OpenInOtherProcess is then the check that is left. On Windows the
    // save's own sharing mode already keeps every other writer out, so this is Held there.
    enum class Sole { Held, OpenElsewhere, Unknown };
    [[nodiscard]] Sole TakeSole();
    // True when another program has begun to open the file for writing (or to cut it short) since
    // TakeSole; one that opens it only to read it does not count.
    [[nodiscard]] bool SoleBroken() const;
    void ReleaseSole() noexcept;
    // True when another process waits for a lock on this file (which cannot go while ours lasts).
    [[nodiscard]] bool OthersWaitForLock() const;
    // True when another process that this one may inspect has the file open (Linux: its /proc
    // entries). The check that is left where no lease can be taken.
    [[nodiscard]] bool OpenInOtherProcess() const;

    // Gives this (new) file the owner, group, mode and extended attributes of `original`, the file
    // at `originalName`. False when one of them cannot be carried over.
    bool TakeOwnerModeAndAttributes(const FileFacts& original, const std::filesystem::path& originalName);

private:
    explicit OpenFile(intptr_t handle) : handle_(handle) {}
    intptr_t handle_;
};

// What Windows appends to the name of `from` for the old file while it replaces it (the old file is
// there only when the replace was cut short).
inline constexpr const char* ReplacedSuffix = ".replaced";

// Puts `from` in the place of `to`, in one step. `identity` is that of `from` before and that of the
// file at `to` after (Windows may give the file another identity as it takes the old one's place).
// Where a file is replaced, either it or the new one is at `to` when this throws.
void RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, FileIdentity& identity);
// Swaps the files at two names in one step (Linux: renameat2 with RENAME_EXCHANGE): after it,
// each name leads to the file the other one led to. False where the system or the file system
// cannot (Windows, and some file systems on Linux); the caller then renames.
[[nodiscard]] bool ExchangeFiles(const std::filesystem::path& one, const std::filesystem::path& other);
// Flushes a folder's entries, so that a rename in it survives a crash; Windows renames with
// write-through instead and has nothing to flush.
void FlushFolder(const std::filesystem::path& folder);
// Removes a file; failures are ignored (used to clean up).
void RemoveQuietly(const std::filesystem::path& name) noexcept;

// True when the system could not read some letters of the name and gave U+FFFD for them: on
// Windows under Wine, for a Linux name that is no valid UTF-8. Such a name leads to the file for
// reading, but a file made under it is another file. Always false on POSIX, where names are bytes.
[[nodiscard]] bool NameHasLostLetters(const std::filesystem::path& name);

// A write past the process's file-size limit must fail with an error, not end the process.
void IgnoreFileSizeSignal();

#ifdef _WIN32
// The name the system's file calls take at any length: a name whose full path has MAX_PATH (260)
// characters or more becomes that path in the extended-length form ("\\?\C:\...",
// "\\?\UNC\server\share\..."), which every Windows takes up to 32,767 characters; any other name,
// and one in that form already, stays as it is. Every call of the seam takes its names through it.
[[nodiscard]] std::filesystem::path SystemFileName(const std::filesystem::path& name);
#endif

// The folder for the user's configuration files: on POSIX $XDG_CONFIG_HOME when it is an absolute
// path (a relative or empty one is ignored, as the XDG base directory rules say), else the home
// folder's .config; on Windows %APPDATA%. Empty when the environment names no home at all.
[[nodiscard]] std::filesystem::path UserConfigurationFolder();

// The folder for the user's data files: on POSIX $XDG_DATA_HOME when it is an absolute path, else
// the home folder's .local/share (the home from $HOME when absolute, else from the user's account);
// on Windows %LOCALAPPDATA%. Empty when the environment names no home at all.
[[nodiscard]] std::filesystem::path UserDataFolder();

// The number of this process, to keep names of temporary files of two processes apart.
[[nodiscard]] uint64_t CurrentProcessId();

// While a save has its temporary file, SIGTERM, SIGINT and SIGHUP (on Windows the console's Ctrl+C
// and Ctrl+Break) remove it before they end the process as they would have. The name is copied
// into a buffer made in advance, since the handler may call nothing that allocates. False when the
// name is too long for the buffer (the file is then left on such a signal). The save's temporary
// beside the savegame and the one of the version it keeps of the old bytes exist at the same time,
// so each has its own buffer.
enum class TemporaryRole { Save, History };
void RemoveTemporaryOnSignals();
bool NoteTemporaryFile(const std::filesystem::path& name, TemporaryRole role = TemporaryRole::Save) noexcept;
void ForgetTemporaryFile(TemporaryRole role = TemporaryRole::Save) noexcept;
