// SPDX-License-Identifier: MIT
#include "SaveImage.h"

#include "FileHash.h"
#include "ImageBuffers.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::string describeField(int64_t offset, int width)
{
    return "Field of " + std::to_string(width) + " bytes at offset " + std::to_string(offset)
        + " lies outside the savegame image";
}

[[noreturn]] void fail(const char* what, const std::string& name, const std::system_error& error)
{
    throw FileError(std::string(what) + " " + name + ": " + error.code().message());
}

// Only regular files are savegames; a FIFO would hang the read and a device would load as nothing.
void refuseUnlessRegular(const FileFacts& facts, const char* what, const std::string& name)
{
    if (facts.kind != FileKind::Regular && facts.kind != FileKind::Missing)
        throw FileError(std::string(what) + " " + name + ": it is " + DescribeKind(facts.kind)
                        + ", not a savegame file");
}

} // namespace

SaveImage::SaveImage()
{
    for (Bytes*& buffer : buffers_)
        buffer = static_cast<Bytes*>(ImageBuffers::Allocate());
    SaveBuf = std::span<uint8_t>(*buffers_[current_]);
}

SaveImage::SaveImage(const SaveImage& other)
    : SaveImage()
{
    std::memcpy(writable(0), other.SaveBuf.data(), SaveBuf.size());
    SaveSize = other.SaveSize;
    written_ = SaveBufCapacity;  // the copy's bytes are all set, whatever they are
    hashPending_ = other.hashPending_;
    loadedHash_ = other.loadedHash_;
}

void SaveImage::PrepareSpare(int64_t bytes)
{
    while (PrepareSpareStep(bytes)) {
    }
}

bool SaveImage::PrepareSpareStep(int64_t bytes)
{
    const int spare = 1 - current_;
    const int64_t target = std::clamp<int64_t>(bytes, 0, SaveBufCapacity);
    int64_t& ready = ready_[spare];
    if (ready >= target)
        return false;
    const int64_t to = std::min(target, ready + PrepareStepBytes);
    ImageBuffers::Prefault(buffers_[spare], static_cast<size_t>(ready), static_cast<size_t>(to));
    ready = to;
    return to < target;
}

int64_t SaveImage::LikelyNextLoad() const
{
    // A quarter more than this file and 64 KiB, and at least what a load copies over from the
    // image's tail: games grow from save to save.
    constexpr int64_t Margin = 64 * 1024;
    return std::min<int64_t>(SaveBufCapacity, std::max<int64_t>(written_, SaveSize + SaveSize / 4 + Margin));
}

uint64_t SaveImage::LoadedHash()
{
    if (hashPending_) {
        loadedHash_ = HashOf(SaveBuf.first(static_cast<size_t>(SaveSize)));
        hashPending_ = false;
    }
    return loadedHash_;
}

void SaveImage::AfterLoadShown()
{
    LoadedHash();
    PrepareSpare(LikelyNextLoad());
}

SaveImage::~SaveImage()
{
    for (Bytes* buffer : buffers_)
        ImageBuffers::Release(buffer);
}

std::string ShownName(const std::filesystem::path& fileName)
{
    const std::u8string text = fileName.u8string();
    return std::string(text.begin(), text.end());
}

FileChangedSinceLoad::FileChangedSinceLoad(const std::string& shownName)
    : FileError("Cannot save " + shownName + ": the file has changed since it was loaded, "
                "so saving would destroy what was written to it since. Load it again, then make the changes anew")
{
}

FileLockedBySomeoneElse::FileLockedBySomeoneElse(const std::string& shownName)
    : FileError("Cannot save " + shownName + ": another program, or another save of it, held the file locked for "
                + std::to_string(SaveLockWaitMilliseconds / 1000)
                + " seconds, so nothing was written. Try again when it is done")
{
}

FieldOutsideImage::FieldOutsideImage(int64_t offset, int width)
    : std::out_of_range(describeField(offset, width))
{
}

bool SaveImage::InImage(int64_t offset, int64_t width)
{
    return offset >= 0 && width >= 0 && offset + width <= SaveBufCapacity;
}

bool SaveImage::InFile(int64_t offset, int64_t width) const
{
    return offset >= 0 && width >= 0 && offset + width <= SaveSize;
}

int32_t SaveImage::ByteToLong(Offset offset) const
{
    if (!InImage(offset, 4))
        throw FieldOutsideImage(offset, 4);
    const uint8_t* b = &SaveBuf[static_cast<size_t>(offset)];
    const uint32_t value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return static_cast<int32_t>(value);
}

uint16_t SaveImage::ByteToInt(Offset offset) const
{
    if (!InImage(offset, 2))
        throw FieldOutsideImage(offset, 2);
    const uint8_t* b = &SaveBuf[static_cast<size_t>(offset)];
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

void SaveImage::LongToByte(Offset offset, int32_t value)
{
    if (!InImage(offset, 4))
        throw FieldOutsideImage(offset, 4);
    noteWrite(int64_t{offset} + 4);
    const auto bits = static_cast<uint32_t>(value);
    uint8_t* b = writable(offset);
    b[0] = static_cast<uint8_t>(bits);
    b[1] = static_cast<uint8_t>(bits >> 8);
    b[2] = static_cast<uint8_t>(bits >> 16);
    b[3] = static_cast<uint8_t>(bits >> 24);
}

void SaveImage::IntToByte(Offset offset, int16_t value)
{
    if (!InImage(offset, 2))
        throw FieldOutsideImage(offset, 2);
    noteWrite(int64_t{offset} + 2);
    const auto bits = static_cast<uint16_t>(value);
    uint8_t* b = writable(offset);
    b[0] = static_cast<uint8_t>(bits);
    b[1] = static_cast<uint8_t>(bits >> 8);
}

uint8_t SaveImage::ByteAt(Offset offset) const
{
    if (!InImage(offset, 1))
        throw FieldOutsideImage(offset, 1);
    return SaveBuf[static_cast<size_t>(offset)];
}

void SaveImage::SetByteAt(Offset offset, uint8_t value)
{
    if (!InImage(offset, 1))
        throw FieldOutsideImage(offset, 1);
    noteWrite(int64_t{offset} + 1);
    *writable(offset) = value;
}

FileIdentity ReadImage(SaveImage& image, const std::filesystem::path& fileName, OpenFile::Access access)
{
    const std::string name = ShownName(fileName);
    std::optional<OpenFile> opened;
    FileFacts facts;
    try {
        refuseUnlessRegular(StatFile(fileName), "Cannot open", name);
        opened.emplace(OpenFile::Open(fileName, access));
        facts = opened->Facts();
    } catch (const std::system_error& e) {
        fail("Cannot open", name, e);
    }
    refuseUnlessRegular(facts, "Cannot open", name);  // it may have been replaced meanwhile
    OpenFile& file = *opened;
    // A shared lock, held while the bytes are read: a writer's lock (the game's, or a save's) refuses
    // the load, and no writer that locks can start half-way through the read.
    try {
        if (!file.TryLock(OpenFile::Lock::Shared))
            throw FileError("Cannot open " + name + ": " + LockedFileReason);
    } catch (const std::system_error& e) {
        fail("Cannot open", name, e);
    }

    const int64_t size = facts.identity.size;
    if (size > SaveBufCapacity)
        throw FileError("Cannot load " + name + ": the file has " + std::to_string(size)
                        + " bytes, more than the " + std::to_string(SaveBufCapacity)
                        + " bytes a savegame may have");

    const std::span<uint8_t> staging = image.spare();
    ImageBuffers::Expect(staging.data(), static_cast<size_t>(size));
    int64_t got = 0;
    try {
        // One read of the whole file: each further call costs more here than the hash of its piece
        // would save by finding the piece still in the cache.
        got = file.ReadAt(staging.first(static_cast<size_t>(size)), 0);
        file.Close();
    } catch (const std::system_error& e) {
        fail("Cannot read", name, e);
    }
    if (got != size)
        throw FileError("Cannot read " + name + ": the file ended after " + std::to_string(got)
                        + " of " + std::to_string(size) + " bytes");

    // The bytes past the new file keep what the image held there.
    if (image.written_ > got)
        std::memcpy(staging.data() + got, image.SaveBuf.data() + got, static_cast<size_t>(image.written_ - got));
    image.ready_[1 - image.current_] = std::max(image.ready_[1 - image.current_], got);
    image.current_ = 1 - image.current_;
    image.SaveBuf = staging;
    image.SaveSize = static_cast<int32_t>(got);
    image.written_ = std::max(image.written_, got);
    image.hashPending_ = true;
    facts.identity.hashInImage = true;
    return facts.identity;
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
    return !rest.empty() && std::all_of(rest.begin(), rest.end(), [](auto c) { return (c >= '0' && c <= '9') || c == '-'; });
}

// Removes what a save of `target` that was killed, or crashed, left beside it. Runs under the
// save's lock on the file at the name: any other save of ours still under way has locked a file
// that is no longer there, and fails its check anyway.
void removeLeftoverTemporaries(const std::filesystem::path& target)
{
    const std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (isOurTemporary(entries->path().filename(), target))
            RemoveQuietly(entries->path());
    }
}

// The savegame, open and locked against every other save and every program that locks it.
// Waits SaveLockWaitMilliseconds at most for a lock (or, on Windows, another writer's hold) to go.
OpenFile lockForSave(const std::filesystem::path& target, const std::string& name)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SaveLockWaitMilliseconds);
    for (;;) {
        const bool late = std::chrono::steady_clock::now() >= deadline;
        try {
            OpenFile held = OpenFile::Open(target, OpenFile::Access::ReadWrite);
            if (held.TryLock(OpenFile::Lock::Exclusive))
                return held;
            if (late)
                throw FileLockedBySomeoneElse(name);
        } catch (const std::system_error& e) {
            if (late || e.code() != std::errc::device_or_resource_busy)
                fail("Cannot write", name, e);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(SaveLockPollMilliseconds));
    }
}

// The last check before the old bytes go, under the lock: the name still leads to the locked file,
// and that file is the one loaded, bytes and all. `scratch` is overwritten.
void confirmUnchanged(const OpenFile& held, const std::filesystem::path& target, const std::optional<FileIdentity>& expected,
                      std::span<uint8_t> scratch, const std::string& name)
{
    FileIdentity now;
    try {
        now = held.Facts().identity;
        if (StatFile(target).identity != now)
            throw FileChangedSinceLoad(name);
        if (!expected)
            return;
        if (now != *expected)
            throw FileChangedSinceLoad(name);
        const HashedRead read = ReadHashedThrough(held, now.size, scratch);
        if (read.got != now.size || read.hash != expected->contentHash)
            throw FileChangedSinceLoad(name);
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

// What the atomic way checks at its last moment, when there is a file to replace.
struct LastCheck {
    const OpenFile& held;
    const std::optional<FileIdentity>& expected;
    std::span<uint8_t> scratch;
};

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
        if (original && !file.TakeOwnerModeAndAttributes(*original, target)) {
            file.Close();
            RemoveQuietly(temporary);
            return Replaced::CannotReplace;
        }
        int64_t done = 0;
        file.WriteAt(bytes, 0, done);
        file.Flush();
        written = file.Facts().identity;
        file.Close();
    } catch (const std::system_error& e) {
        RemoveQuietly(temporary);
        fail("Cannot write", name, e);
    }
    try {
        if (check)
            confirmUnchanged(check->held, target, check->expected, check->scratch, name);
    } catch (...) {
        RemoveQuietly(temporary);
        throw;
    }
    try {
        RenameOver(temporary, target, written);
        written.contentHash = HashOf(bytes);
    } catch (const std::system_error& e) {
        RemoveQuietly(temporary);
        if (original && (e.code() == std::errc::device_or_resource_busy || e.code() == std::errc::cross_device_link))
            return Replaced::CannotReplace;
        fail("Cannot write", name, e);
    }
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
// then the image over them; any failure writes the kept bytes back. `held` is the file, locked.
// `identity` becomes the file's as written, or as put back: either way the file the document holds.
void writeInPlace(std::span<const uint8_t> bytes, std::span<uint8_t> spare, const std::filesystem::path& target,
                  OpenFile&& held, const std::string& name, std::optional<FileIdentity>& identity)
{
    std::optional<OpenFile> opened;
    opened.emplace(std::move(held));
    FileFacts facts;
    try {
        facts = opened->Facts();
        if (StatFile(target).identity != facts.identity)
            throw FileChangedSinceLoad(name);
    } catch (const std::system_error& e) {
        fail("Cannot write", name, e);
    }
    if (identity && facts.identity != *identity)
        throw FileChangedSinceLoad(name);
    if (facts.identity.size > int64_t(spare.size()))
        throw FileError("Cannot write " + name + ": it has to be written in place, and its "
                        + std::to_string(facts.identity.size) + " bytes are too many to keep aside meanwhile");

    std::span<uint8_t> kept = spare.first(static_cast<size_t>(facts.identity.size));
    try {
        if (opened->ReadAt(kept, 0) != int64_t(kept.size()))
            throw std::system_error(EIO, std::generic_category());
    } catch (const std::system_error& e) {
        fail("Cannot write", name, e);  // nothing written yet
    }
    // The last check: the bytes there are the ones loaded.
    if (identity && HashOf(kept) != identity->contentHash)
        throw FileChangedSinceLoad(name);

    int64_t touched = 0;
    int64_t sizeNow = facts.identity.size;
    try {
        opened->WriteAt(bytes, 0, touched);
        sizeNow = std::max<int64_t>(sizeNow, touched);
        if (int64_t(bytes.size()) < facts.identity.size) {
            opened->Truncate(int64_t(bytes.size()));
            sizeNow = int64_t(bytes.size());
        }
        opened->Flush();
        identity = opened->Facts().identity;
        identity->contentHash = HashOf(bytes);
        opened->Close();
        return;
    } catch (const std::system_error& e) {
        sizeNow = std::max<int64_t>(sizeNow, touched);
        std::optional<std::string> restoreFailure;
        try {
            // A failed close has released the file: open it again to put the bytes back.
            if (!opened->IsOpen())
                opened.emplace(OpenFile::Open(target, OpenFile::Access::ReadWrite));
            FileIdentity restored;
            restoreFailure = restore(*opened, kept, touched, sizeNow, restored);
            // Either way the bytes there are ours now, so a retry of the save is no conflict.
            if (!restoreFailure) {
                identity = restored;
                identity->contentHash = HashOf(kept);
            } else if (opened->IsOpen()) {
                identity = opened->Facts().identity;
                std::vector<uint8_t> piece(static_cast<size_t>(HashPieceSize));
                identity->contentHash = ReadHashedThrough(*opened, identity->size, piece).hash;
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

} // namespace

void WriteImage(SaveImage& image, const std::filesystem::path& fileName, std::optional<FileIdentity>& identity)
{
    const std::string name = ShownName(fileName);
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

    OpenFile held = lockForSave(target, name);
    removeLeftoverTemporaries(target);
    const LastCheck check{held, identity, image.spare()};
    if (facts.links == 1 && !IsMountPoint(target)
        && replaceAtomically(loadedBytes(image), target, &facts, name, written, &check) == Replaced::Done) {
        identity = written;
        return;
    }
    writeInPlace(loadedBytes(image), image.spare(), target, std::move(held), name, identity);
}

void WriteImage(SaveImage& image, const std::filesystem::path& fileName)
{
    std::optional<FileIdentity> unchecked;
    WriteImage(image, fileName, unchecked);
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
    try {
        opened.emplace(OpenFile::Open(fileName, OpenFile::Access::Read));
    } catch (const std::system_error& e) {
        fail("Cannot open", name, e);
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
