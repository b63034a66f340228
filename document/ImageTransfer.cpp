// SPDX-License-Identifier: MIT
// Reading a savegame's file into the image and writing the image back: the locks, the temporary
// file, the lease and the exchange, the check under the lock at the last moment, and the hook that
// keeps the replaced bytes.
#include "ImageTransfer.h"

#include "FileHash.h"
#include "ImageBuffers.h"

#include <cerrno>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, const std::string& name, const std::system_error& error)
{
    throw FileError(std::string(what) + " " + name + ": " + error.code().message());
}

// Only regular files are savegames; a FIFO would hang the read and a device would load as nothing.
void refuseUnlessRegular(const FileFacts& facts, const char* what, const std::string& name)
{
    if (RefusalOf(facts) == LoadRefusal::NotRegular)
        throw FileError(std::string(what) + " " + name + ": it is " + DescribeKind(facts.kind)
                        + ", not a savegame file");
}

// Shows a window's wait while a load or a save waits for another program's lock.
class WaitShown {
public:
    explicit WaitShown(LockWaitNotice* notice) : notice_(notice) {}
    ~WaitShown()
    {
        if (shown_)
            notice_->WaitEnds();
    }
    WaitShown(const WaitShown&) = delete;
    WaitShown& operator=(const WaitShown&) = delete;
    void Begin()
    {
        if (notice_ && !shown_) {
            shown_ = true;
            notice_->WaitBegins();
        }
    }

private:
    LockWaitNotice* notice_;
    bool shown_ = false;
};

bool sameFile(const FileIdentity& one, const FileIdentity& other)
{
    return one.device == other.device && one.inode == other.inode;
}

// Opens the file and locks it, waiting up to SaveLockWaitMilliseconds for a conflicting lock (or,
// on Windows, another program's hold on the file) to go: a game's write, or another save, takes
// milliseconds, and an edit that follows another one at once should not fail for it. Nothing when
// the lock is still there at the end; a failure of the open is told as `what`.
//
// The wait is on a shared lock through a file opened only for reading, and `access` is asked for
// once that lock is held: while a save of ours replaces the file (under its exclusive lock) a
// reader's open does not count as a writer's, so a load or a save that waits for it never makes it
// fail. A file that the name no longer leads to once it is locked (a save put another one there)
// is opened again.
//
// For a shared lock, `underLock` gets the facts of the file as they are once the lock is held.
// `firstOpen`, when given, is called once, with the first file opened (a regular file), before any
// wait or lock: when it returns false nothing more is done, `*refused` is set and the result is
// empty. Until it has been called, only a lease (Linux) is waited for, as a plain open would.
using FirstOpenCheck = std::function<bool(const OpenFile& reader, const FileFacts& facts)>;

std::optional<OpenFile> openLocked(const std::filesystem::path& file, OpenFile::Access access, OpenFile::Lock kind,
                                   LockWaitNotice* notice, const char* what, const std::string& name,
                                   FileFacts* underLock = nullptr, const FirstOpenCheck& firstOpen = {},
                                   bool* refused = nullptr)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SaveLockWaitMilliseconds);
    WaitShown wait(notice);
    bool checked = !firstOpen;
    for (;;) {
        const bool late = std::chrono::steady_clock::now() >= deadline;
        try {
            OpenFile reader = OpenFile::Open(file, OpenFile::Access::Read);
            const FileFacts facts = reader.Facts();
            refuseUnlessRegular(facts, what, name);  // it may have been replaced meanwhile
            if (!checked) {
                checked = true;
                if (!firstOpen(reader, facts)) {
                    *refused = true;
                    return std::nullopt;
                }
            }
            FileFacts atName;
            if (!reader.TryLock(OpenFile::Lock::Shared)) {
                if (late)
                    return std::nullopt;
            } else if (late || sameFile((atName = StatFile(file)).identity, facts.identity)) {
                if (kind == OpenFile::Lock::Shared) {
                    if (access != OpenFile::Access::Read)
                        OpenFile::Open(file, access).Close();  // may it be written, and shared so?
                    // What the name showed under the lock is the locked file's: no second fstat.
                    if (underLock)
                        *underLock = late ? reader.Facts() : atName;
                    return reader;
                }
                reader.Close();
                OpenFile held = OpenFile::Open(file, access);
                if (held.TryLock(kind))
                    return held;
                if (late)
                    return std::nullopt;
            }
        } catch (const std::system_error& e) {
            // Busy: held by another program (Windows); would block: a save's lease (Linux). Before
            // the first open's check, a file held so is refused at once, as an open of its own was.
            const bool busy = (checked && e.code() == std::errc::device_or_resource_busy)
                              || e.code() == std::errc::resource_unavailable_try_again;
            if (late || !busy)
                fail(what, name, e);
        }
        wait.Begin();
        std::this_thread::sleep_for(std::chrono::milliseconds(SaveLockPollMilliseconds));
    }
}

// Under Wine, a Linux name that is no valid UTF-8 arrives with U+FFFD for its bytes: a file made
// under that name would not be the savegame, and replacing would leave the game's file behind.
void refuseUnreadableName(const std::filesystem::path& fileName, const char* what, const std::string& name)
{
    if (NameHasLostLetters(fileName))
        throw FileError(std::string(what) + " " + name
                        + ": the file's name cannot be read (letters of it show as "
                          "\uFFFD), so the savegame could not be written back under its own name. Rename the file and "
                          "load it again");
}

}  // namespace

LoadRefusal RefusalOf(const FileFacts& facts)
{
    if (facts.kind != FileKind::Regular && facts.kind != FileKind::Missing)
        return LoadRefusal::NotRegular;
    if (facts.identity.size > SaveBufCapacity)
        return LoadRefusal::TooLarge;
    return LoadRefusal::None;
}

std::string ShownName(const std::filesystem::path& fileName)
{
    const std::u8string text = fileName.u8string();
    return std::string(text.begin(), text.end());
}

FileChangedSinceLoad::FileChangedSinceLoad(const std::string& shownName)
    : FileError("Cannot save " + shownName
                + ": the file has changed since it was loaded, "
                  "so saving would destroy what was written to it since. Load it again, then make the changes anew")
{
}

FileLockedBySomeoneElse::FileLockedBySomeoneElse(const std::string& shownName)
    : FileError("Cannot save " + shownName + ": another program, or another save of it, held the file locked for "
                + std::to_string(SaveLockWaitMilliseconds / 1000)
                + " seconds, so nothing was written. Try again when it is done")
{
}

FileOpenElsewhere::FileOpenElsewhere(const std::string& shownName)
    : FileError("Cannot save " + shownName
                + ": another program has the file open to write it (the game, perhaps, "
                  "or another save of it), so nothing was written and what it writes stays. Try again when it is done")
{
}

std::optional<FileIdentity> ReadImageUnlessFlagged(SaveImage& image, const std::filesystem::path& fileName,
                                                   FlagTest refuseIf, OpenFile::Access access, LockWaitNotice* notice)
{
    const std::string name = ShownName(fileName);
    const bool test = refuseIf.bits != 0;
    // The flag in the file's byte, where the file is long enough to have that byte.
    const auto flagged = [&](const uint8_t* byte) { return test && byte && (*byte & refuseIf.bits) != 0; };
    // A flagged file is refused whatever its name, so the name waits for the flag's test.
    if (access == OpenFile::Access::ReadWrite && !test)
        refuseUnreadableName(fileName, "Cannot open", name);
    try {
        refuseUnlessRegular(StatFile(fileName), "Cannot open", name);
    } catch (const std::system_error& e) {
        fail("Cannot open", name, e);
    }
    FirstOpenCheck firstOpen;
    if (test)
        firstOpen = [&](const OpenFile& reader, const FileFacts& facts) {
            uint8_t byte = 0;
            int64_t got = 0;
            try {
                if (facts.identity.size > refuseIf.offset)
                    got = reader.ReadAt(std::span<uint8_t>(&byte, 1), refuseIf.offset);
            } catch (const std::system_error& e) {
                fail("Cannot read", name, e);
            }
            if (flagged(got == 1 ? &byte : nullptr))
                return false;
            if (access == OpenFile::Access::ReadWrite)
                refuseUnreadableName(fileName, "Cannot open", name);
            return true;
        };
    // A shared lock, held while the bytes are read: a writer's lock (the game's, or a save's) makes
    // the load wait, and no writer that locks can start half-way through the read.
    FileFacts facts;
    bool refused = false;
    std::optional<OpenFile> opened =
        openLocked(fileName, access, OpenFile::Lock::Shared, notice, "Cannot open", name, &facts, firstOpen, &refused);
    if (refused)
        return std::nullopt;
    if (!opened)
        throw FileError("Cannot open " + name + ": " + LockedFileReason);
    OpenFile& file = *opened;

    const int64_t size = facts.identity.size;
    if (RefusalOf(facts) == LoadRefusal::TooLarge)
        throw FileError("Cannot load " + name + ": the file has " + std::to_string(size) + " bytes, more than the "
                        + std::to_string(SaveBufCapacity) + " bytes a savegame may have");

    const std::span<uint8_t> staging = image.spare();
    ImageBuffers::Expect(staging.data(), static_cast<size_t>(size));
    int64_t got = 0;
    try {
        // One read of the whole file: each further call costs more here than the hash of its piece
        // would save by finding the piece still in the cache.
        got = file.ReadAt(staging.first(static_cast<size_t>(size)), 0);
        file.Close();
    } catch (const std::system_error& e) {
        // A failed read may have written any of the bytes it was given: the next load carries the
        // image's own over all of them, as it does over a refused file's.
        image.dropSpare(size);
        fail("Cannot read", name, e);
    }
    if (got != size) {
        image.dropSpare(got);
        throw FileError("Cannot read " + name + ": the file ended after " + std::to_string(got) + " of "
                        + std::to_string(size) + " bytes");
    }
    // The flag again, as the bytes read under the lock hold it: the game may have replaced or
    // rewritten the file while the load waited for its lock.
    if (flagged(got > refuseIf.offset ? staging.data() + refuseIf.offset : nullptr)) {
        image.dropSpare(got);
        return std::nullopt;
    }

    image.takeSpare(got);
    facts.identity.hashInImage = true;
    return facts.identity;
}

FileIdentity ReadImage(SaveImage& image, const std::filesystem::path& fileName, OpenFile::Access access,
                       LockWaitNotice* notice)
{
    return *ReadImageUnlessFlagged(image, fileName, {}, access, notice);
}

void ReadImageBytes(SaveImage& image, std::span<const uint8_t> bytes)
{
    if (bytes.size() > static_cast<size_t>(SaveBufCapacity))
        throw FileError("Cannot load the savegame: it has more than the " + std::to_string(SaveBufCapacity)
                        + " bytes a savegame may have");
    const auto got = static_cast<int64_t>(bytes.size());
    const std::span<uint8_t> staging = image.spare();
    std::copy(bytes.begin(), bytes.end(), staging.begin());
    image.takeSpare(got);
}

namespace {

std::span<const uint8_t> loadedBytes(const SaveImage& image)
{
    return std::span<const uint8_t>(image.SaveBuf.data(), static_cast<size_t>(image.SaveSize));
}

// Symbolic links stay links: the save goes to the file they lead to.
std::filesystem::path resolved(const std::filesystem::path& fileName)
{
    std::error_code error;
    std::filesystem::path target = std::filesystem::weakly_canonical(fileName, error);
    return error ? fileName : target;
}

// ".NAME.saving-": what the names of our temporary files beside NAME start with. Built as a path,
// never through narrow strings, which on Windows lose the letters outside the ANSI code page.
std::filesystem::path temporaryPrefix(const std::filesystem::path& target)
{
    std::filesystem::path leaf = ".";
    leaf += target.filename();
    leaf += ".saving-";
    return leaf;
}

// The process number keeps two programs' temporary files apart, the counter one program's saves.
std::filesystem::path temporaryBeside(const std::filesystem::path& target, int attempt)
{
    static unsigned counter = 0;
    std::filesystem::path leaf = temporaryPrefix(target);
    leaf += std::to_string(CurrentProcessId()) + "-" + std::to_string(++counter) + "-" + std::to_string(attempt);
    return target.parent_path() / leaf;
}

// True for a temporary file of ours beside `target`: the prefix, then numbers and dashes, and on
// Windows perhaps the suffix of the old file that a replace keeps aside.
bool isOurTemporary(const std::filesystem::path& leaf, const std::filesystem::path& target)
{
    using String = std::filesystem::path::string_type;
    const String& text = leaf.native();
    const String prefix = temporaryPrefix(target).native();
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0)
        return false;
    String rest = text.substr(prefix.size());
    const String replaced = std::filesystem::path(ReplacedSuffix).native();
    if (rest.size() > replaced.size() && rest.compare(rest.size() - replaced.size(), replaced.size(), replaced) == 0)
        rest.resize(rest.size() - replaced.size());
    return !rest.empty()
           && std::all_of(rest.begin(), rest.end(), [](auto c) { return (c >= '0' && c <= '9') || c == '-'; });
}

// Removes what a save of `target` that was killed, or crashed, left beside it. Runs under the
// save's lock on the file at the name: any other save of ours still under way has locked a file
// that is no longer there, and fails its check anyway.
void removeLeftoverTemporaries(const std::filesystem::path& target)
{
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (isOurTemporary(entries->path().filename(), target))
            RemoveQuietly(entries->path());
    }
}

// The savegame, open and locked against every other save and every program that locks it.
// Waits SaveLockWaitMilliseconds at most for a lock (or, on Windows, another writer's hold) to go.
OpenFile lockForSave(const std::filesystem::path& target, const std::string& name, LockWaitNotice* notice)
{
    std::optional<OpenFile> held =
        openLocked(target, OpenFile::Access::ReadWrite, OpenFile::Lock::Exclusive, notice, "Cannot write", name);
    if (!held)
        throw FileLockedBySomeoneElse(name);
    return std::move(*held);
}

// Hands the old bytes to the caller's keeper at most once a save (the atomic way may give up and
// write in place after it has checked them), and lets nothing the keeper throws reach the save.
class KeepOnce {
public:
    explicit KeepOnce(const KeepReplacedBytes& keep) : keep_(keep) {}
    [[nodiscard]] bool Wanted() const { return keep_ && !done_; }
    void operator()(std::span<const uint8_t> replaced) noexcept
    {
        if (!Wanted())
            return;
        done_ = true;
        try {
            keep_(replaced);
        } catch (...) {
        }
    }

private:
    const KeepReplacedBytes& keep_;
    bool done_ = false;
};

// The last check before the old bytes go, under the lock: the name still leads to the locked file,
// and that file is the one loaded, bytes and all. `scratch` is overwritten; when the old bytes are
// to be kept, they are read into it whole, checked there and handed to `keep`.
void confirmUnchanged(const OpenFile& held, const std::filesystem::path& target,
                      const std::optional<FileIdentity>& expected, std::span<uint8_t> scratch, const std::string& name,
                      KeepOnce& keep)
{
    FileIdentity now;
    try {
        now = held.Facts().identity;
        if (StatFile(target).identity != now)
            throw FileChangedSinceLoad(name);
        if (expected && now != *expected)
            throw FileChangedSinceLoad(name);
        if (keep.Wanted() && now.size <= int64_t(scratch.size())) {
            const std::span<uint8_t> old = scratch.first(static_cast<size_t>(now.size));
            if (held.ReadAt(old, 0) != now.size || (expected && HashOf(old) != expected->contentHash))
                throw FileChangedSinceLoad(name);
            keep(old);
            // Keeping them took a flush's time: the file must still be the one checked.
            if (held.Facts().identity != now || StatFile(target).identity != now)
                throw FileChangedSinceLoad(name);
            return;
        }
        if (!expected)
            return;
        const HashedRead read = ReadHashedThrough(held, now.size, scratch);
        if (read.got != now.size || read.hash != expected->contentHash)
            throw FileChangedSinceLoad(name);
    } catch (const std::system_error& e) {
        fail("Cannot write", name, e);
    }
}

// Makes the locked file the only open of it (OpenFile::TakeSole), or refuses the save: a program
// that has it open would go on writing into the old file once ours took its name, and lose that
// write while both report success. Another process that waits for our lock cannot close the file
// before we let go, so it is refused at once; any other open gets SaveLockWaitMilliseconds to go.
// Where no lease can be had, the other processes' open files are looked through instead. True when
// a lease is held.
bool claimSoleOpen(OpenFile& held, const std::string& name)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SaveLockWaitMilliseconds);
    try {
        for (;;) {
            const OpenFile::Sole sole = held.TakeSole();
            if (sole == OpenFile::Sole::Held)
                return true;
            if (sole == OpenFile::Sole::Unknown && !held.OpenInOtherProcess())
                return false;
            if (held.OthersWaitForLock() || std::chrono::steady_clock::now() >= deadline)
                throw FileOpenElsewhere(name);
            std::this_thread::sleep_for(std::chrono::milliseconds(SaveLockPollMilliseconds));
        }
    } catch (const std::system_error& e) {
        fail("Cannot write", name, e);
    }
}

// Keeps the name of the temporary file for the signal handlers while it exists.
class NotedTemporary {
public:
    explicit NotedTemporary(const std::filesystem::path& name) { NoteTemporaryFile(name); }
    ~NotedTemporary() { ForgetTemporaryFile(); }
    NotedTemporary(const NotedTemporary&) = delete;
    NotedTemporary& operator=(const NotedTemporary&) = delete;
};

// What either way checks at its last moment, when there is a file to replace.
struct LastCheck {
    OpenFile& held;
    const std::optional<FileIdentity>& expected;
    std::span<uint8_t> scratch;
    KeepOnce& keep;
};

// The one step before the old bytes go, on either way: the file is ours alone (claimSoleOpen, which
// stays in force until ReleaseSole), its name still leads to it, and it holds the bytes loaded
// (confirmUnchanged). From here on, nothing but our replacement touches those bytes. True when a
// lease is held, which SoleBroken can then tell of.
bool readyToReplace(const LastCheck& check, const std::filesystem::path& target, const std::string& name)
{
    const bool leased = claimSoleOpen(check.held, name);
    try {
        confirmUnchanged(check.held, target, check.expected, check.scratch, name, check.keep);
    } catch (...) {
        check.held.ReleaseSole();
        throw;
    }
    return leased;
}

// Raised when a swap could not be undone: the temporary name holds the old file, to be kept.
class OldFileAside : public FileError {
public:
    using FileError::FileError;
};

// Puts the new file at the target's name while the old one is ours alone. Where the two names can
// be swapped, the file that comes out is checked: not the one locked (the game renamed its own
// save into place meanwhile), or the lease broken up to and including the swap (a program began to
// open the old file and waits in the kernel), and the swap is undone, so that program's open and
// write reach the old file at its name, and the save is refused. Elsewhere a plain rename follows
// the last look at the lease.
void putInPlace(const std::filesystem::path& temporary, const std::filesystem::path& target, const LastCheck& check,
                bool leased, FileIdentity& written, const std::string& name)
{
    OpenFile& held = check.held;
    struct Release {
        OpenFile& held;
        ~Release() { held.ReleaseSole(); }
    } release{held};
    if (ExchangeFiles(temporary, target)) {
        const FileIdentity locked = held.Facts().identity;
        const FileIdentity out = StatFile(temporary).identity;
        const bool ours = sameFile(out, locked);
        if (ours && !(leased && held.SoleBroken()))
            return;  // the old file, now at the temporary name, goes with the caller's clean-up
        if (!ExchangeFiles(temporary, target))
            throw OldFileAside("Cannot write " + name
                               + ": the save had to be undone, and that failed; the file "
                                 "that was there is now "
                               + ShownName(temporary));
        if (!ours)
            throw FileChangedSinceLoad(name);
        throw FileOpenElsewhere(name);
    }
    if (leased && held.SoleBroken())
        throw FileOpenElsewhere(name);
    RenameOver(temporary, target, written);
}

enum class Replaced { Done, CannotReplace };

// The atomic way: a new file beside the target, renamed over it once all of it is on the disk.
// CannotReplace when no new file can take the target's place with everything it has (the folder
// takes no new file, the owner or an attribute cannot be given to one, the target is a mount).
// `check` (with `original`) is made after the new file is on the disk, right before the rename.
Replaced replaceAtomically(std::span<const uint8_t> bytes, const std::filesystem::path& target,
                           const FileFacts* original, const std::string& name, FileIdentity& written,
                           const LastCheck* check)
{
    std::optional<OpenFile> created;
    std::filesystem::path temporary;
    std::optional<NotedTemporary> noted;
    for (int attempt = 0; !created; ++attempt) {
        temporary = temporaryBeside(target, attempt);
        noted.emplace(temporary);
        try {
            created.emplace(OpenFile::CreateNew(temporary));
        } catch (const std::system_error& e) {
            if (e.code() == std::errc::file_exists && attempt < 100)
                continue;
            if (original)
                return Replaced::CannotReplace;
            fail("Cannot write", name, e);
        }
    }
    OpenFile& file = *created;
    try {
        int64_t done = 0;
        file.WriteAt(bytes, 0, done);
        // After the bytes: a write by a user without the right to keep them clears the set-user-ID
        // and set-group-ID bits.
        if (original && !file.TakeOwnerModeAndAttributes(*original, target)) {
            file.Close();
            RemoveQuietly(temporary);
            return Replaced::CannotReplace;
        }
        file.Flush();
        written = file.Facts().identity;
        file.Close();
    } catch (const std::system_error& e) {
        // Closed first: Windows deletes no file that is still open without delete sharing.
        created.reset();
        RemoveQuietly(temporary);
        fail("Cannot write", name, e);
    }
    try {
        if (check) {
            const bool leased = readyToReplace(*check, target, name);
            putInPlace(temporary, target, *check, leased, written, name);
        } else {
            RenameOver(temporary, target, written);
        }
        written.contentHash = HashOf(bytes);
    } catch (const OldFileAside&) {
        throw;
    } catch (const std::system_error& e) {
        RemoveQuietly(temporary);
        if (original && (e.code() == std::errc::device_or_resource_busy || e.code() == std::errc::cross_device_link))
            return Replaced::CannotReplace;
        fail("Cannot write", name, e);
    } catch (...) {
        RemoveQuietly(temporary);
        throw;
    }
    // After a swap the temporary name holds the old file.
    RemoveQuietly(temporary);
    try {
        FlushFolder(target.parent_path());
    } catch (const std::system_error& e) {
        throw FileError("Cannot write " + name + ": " + e.code().message()
                        + ". The new savegame is in place, but the folder could not be flushed to the disk");
    }
    return Replaced::Done;
}

// Puts the kept bytes back after a failed write in place; the reason when that fails too.
std::optional<std::string> restore(OpenFile& file, std::span<const uint8_t> kept, int64_t touched, int64_t sizeNow,
                                   FileIdentity& restored)
{
    try {
        // Only the bytes the failed write reached need to go back (past a size limit none did).
        int64_t done = 0;
        file.WriteAt(kept.first(static_cast<size_t>(std::min<int64_t>(touched, int64_t(kept.size())))), 0, done);
        if (sizeNow != int64_t(kept.size()))
            file.Truncate(int64_t(kept.size()));
        file.Flush();
        restored = file.Facts().identity;
        file.Close();
        return std::nullopt;
    } catch (const std::system_error& e) {
        return e.code().message();
    }
}

// The way that keeps the file itself (its links, owner, mode, attributes): its bytes go to `spare`,
// then the image over them; any failure writes the kept bytes back. `check.held` is the file, locked.
// `identity` becomes the file's as written, or as put back: either way the file the document holds.
void writeInPlace(std::span<const uint8_t> bytes, std::span<uint8_t> spare, const std::filesystem::path& target,
                  const LastCheck& check, const std::string& name, std::optional<FileIdentity>& identity)
{
    FileFacts facts;
    try {
        facts = check.held.Facts();
    } catch (const std::system_error& e) {
        fail("Cannot write", name, e);
    }
    if (facts.identity.size > int64_t(spare.size()))
        throw FileError("Cannot write " + name + ": it has to be written in place, and its "
                        + std::to_string(facts.identity.size) + " bytes are too many to keep aside meanwhile");
    (void)readyToReplace(check, target, name);
    struct Release {
        OpenFile& held;
        ~Release() { held.ReleaseSole(); }
    } release{check.held};
    // Until the lease ends, another program's open waits: one that waited opens the file as written.
    std::optional<OpenFile> reopened;
    OpenFile* file = &check.held;

    std::span<uint8_t> kept = spare.first(static_cast<size_t>(facts.identity.size));
    try {
        if (file->ReadAt(kept, 0) != int64_t(kept.size()))
            throw std::system_error(EIO, std::generic_category());
    } catch (const std::system_error& e) {
        fail("Cannot write", name, e);  // nothing written yet
    }

    int64_t touched = 0;
    int64_t sizeNow = facts.identity.size;
    try {
        file->WriteAt(bytes, 0, touched);
        sizeNow = std::max<int64_t>(sizeNow, touched);
        if (int64_t(bytes.size()) < facts.identity.size) {
            file->Truncate(int64_t(bytes.size()));
            sizeNow = int64_t(bytes.size());
        }
        file->Flush();
        identity = file->Facts().identity;
        identity->contentHash = HashOf(bytes);
        file->Close();  // also ends the lease; a lost write on a network file system shows only here
        return;
    } catch (const std::system_error& e) {
        sizeNow = std::max<int64_t>(sizeNow, touched);
        std::optional<std::string> restoreFailure;
        try {
            // A failed close has released the file: open it again to put the bytes back.
            if (!file->IsOpen()) {
                reopened.emplace(OpenFile::Open(target, OpenFile::Access::ReadWrite));
                file = &*reopened;
            }
            FileIdentity restored;
            restoreFailure = restore(*file, kept, touched, sizeNow, restored);
            // Either way the bytes there are ours now, so a retry of the save is no conflict.
            if (!restoreFailure) {
                identity = restored;
                identity->contentHash = HashOf(kept);
            } else if (file->IsOpen()) {
                identity = file->Facts().identity;
                std::vector<uint8_t> piece(static_cast<size_t>(HashPieceSize));
                identity->contentHash = ReadHashedThrough(*file, identity->size, piece).hash;
            }
        } catch (const std::system_error& again) {
            restoreFailure = again.code().message();
        }
        const std::string what = "Cannot write " + name + ": " + e.code().message() + ". ";
        if (!restoreFailure)
            throw FileError(what + "The file was being written in place; its earlier bytes were put back");
        throw FileError(what + "The file was being written in place, and putting its earlier bytes back failed too ("
                        + *restoreFailure + "): the file may be damaged");
    }
}

}  // namespace

void WriteImage(SaveImage& image, const std::filesystem::path& fileName, std::optional<FileIdentity>& identity,
                LockWaitNotice* notice, const KeepReplacedBytes& keepReplaced)
{
    const std::string name = ShownName(fileName);
    refuseUnreadableName(fileName, "Cannot write", name);
    const std::filesystem::path target = resolved(fileName);
    if (identity && identity->hashInImage) {
        identity->contentHash = image.LoadedHash();
        identity->hashInImage = false;
    }
    FileFacts facts;
    try {
        facts = StatFile(target);
    } catch (const std::system_error& e) {
        fail("Cannot write", name, e);
    }
    if (facts.kind == FileKind::Directory)
        fail("Cannot write", name, std::system_error(EISDIR, std::generic_category()));
    refuseUnlessRegular(facts, "Cannot write", name);
    FileIdentity written;
    // A file that is gone holds nothing to lose: it is written anew.
    if (facts.kind == FileKind::Missing) {
        replaceAtomically(loadedBytes(image), target, nullptr, name, written, nullptr);
        identity = written;
        return;
    }
    // Early, before anything is written; the check that counts comes under the lock.
    if (identity && facts.identity != *identity)
        throw FileChangedSinceLoad(name);

    OpenFile held = lockForSave(target, name, notice);
    removeLeftoverTemporaries(target);
    KeepOnce keep(keepReplaced);
    const LastCheck check{held, identity, image.spare(), keep};
    if (facts.links == 1 && !IsMountPoint(target)
        && replaceAtomically(loadedBytes(image), target, &facts, name, written, &check) == Replaced::Done) {
        identity = written;
        return;
    }
    writeInPlace(loadedBytes(image), image.spare(), target, check, name, identity);
}

void WriteImage(SaveImage& image, const std::filesystem::path& fileName)
{
    std::optional<FileIdentity> unchecked;
    WriteImage(image, fileName, unchecked, nullptr);
}

uint8_t ReadFileByte(const std::filesystem::path& fileName, int64_t offset)
{
    const std::string name = ShownName(fileName);
    try {
        refuseUnlessRegular(StatFile(fileName), "Cannot open", name);
    } catch (const std::system_error& e) {
        fail("Cannot open", name, e);
    }
    std::optional<OpenFile> opened;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SaveLockWaitMilliseconds);
    while (!opened) {
        try {
            opened.emplace(OpenFile::Open(fileName, OpenFile::Access::Read));
        } catch (const std::system_error& e) {
            // A save of ours is putting its file in place (Linux: its lease): a moment's wait.
            if (e.code() != std::errc::resource_unavailable_try_again || std::chrono::steady_clock::now() >= deadline)
                fail("Cannot open", name, e);
            std::this_thread::sleep_for(std::chrono::milliseconds(SaveLockPollMilliseconds));
        }
    }
    try {
        const FileFacts facts = opened->Facts();
        refuseUnlessRegular(facts, "Cannot open", name);
        if (facts.identity.size <= offset)
            return 0;
        uint8_t byte = 0;
        return opened->ReadAt(std::span<uint8_t>(&byte, 1), offset) == 1 ? byte : 0;
    } catch (const std::system_error& e) {
        fail("Cannot read", name, e);
    }
}
