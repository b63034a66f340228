// SPDX-License-Identifier: MIT
// The file-system seam on POSIX systems: file descriptors, stat, fsync, rename, chown/chmod and
// extended attributes.
#include "FileSystem.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include <csetjmp>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

namespace {

[[noreturn]] void failWith(int error)
{
    throw std::system_error(error, std::generic_category());
}

[[noreturn]] void failWithErrno()
{
    failWith(errno);
}

FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Directory;
    if (S_ISFIFO(mode))
        return FileKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    return FileKind::Other;
}

FileFacts factsOf(const struct stat& st)
{
    FileFacts facts;
    facts.kind = kindOf(st.st_mode);
    facts.identity.device = static_cast<uint64_t>(st.st_dev);
    facts.identity.inode = static_cast<uint64_t>(st.st_ino);
    facts.identity.size = static_cast<int64_t>(st.st_size);
#if defined(__APPLE__)
    facts.identity.mtimeSeconds = st.st_mtimespec.tv_sec;
    facts.identity.mtimeNanoseconds = st.st_mtimespec.tv_nsec;
#else
    facts.identity.mtimeSeconds = st.st_mtim.tv_sec;
    facts.identity.mtimeNanoseconds = st.st_mtim.tv_nsec;
#endif
    facts.links = static_cast<uint64_t>(st.st_nlink);
    facts.owner = static_cast<uint32_t>(st.st_uid);
    facts.group = static_cast<uint32_t>(st.st_gid);
    facts.mode = static_cast<uint32_t>(st.st_mode & 07777);
    return facts;
}

int fdOf(intptr_t handle)
{
    return static_cast<int>(handle);
}

#if defined(__linux__)
// The names of a file's extended attributes; empty when the file system keeps none.
std::vector<std::string> attributeNames(const std::filesystem::path& name)
{
    std::vector<char> list;
    for (;;) {
        const ssize_t size = listxattr(name.c_str(), nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP)
                return {};
            failWithErrno();
        }
        list.resize(static_cast<size_t>(size));
        const ssize_t got = listxattr(name.c_str(), list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<size_t>(got));
            break;
        }
        if (errno != ERANGE)  // ERANGE: one was added meanwhile
            failWithErrno();
    }
    std::vector<std::string> names;
    for (size_t at = 0; at < list.size();) {
        std::string one(list.data() + at);
        at += one.size() + 1;
        if (!one.empty())
            names.push_back(std::move(one));
    }
    return names;
}

bool copyAttributes(const std::filesystem::path& from, int to)
{
    std::vector<std::string> names;
    try {
        names = attributeNames(from);
    } catch (const std::system_error&) {
        return false;
    }
    std::vector<char> value;
    for (const std::string& attribute : names) {
        const ssize_t size = getxattr(from.c_str(), attribute.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = getxattr(from.c_str(), attribute.c_str(), value.data(), value.size());
        if (got < 0 || fsetxattr(to, attribute.c_str(), value.data(), static_cast<size_t>(got), 0) != 0)
            return false;
    }
    return true;
}
#else
bool copyAttributes(const std::filesystem::path&, int)
{
    return true;
}
#endif

// A file system without locks (some network ones) answers so; a lock it cannot keep stops nothing.
bool keepsNoLocks(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL;
}

// True when the lock is taken (or the file system keeps none), false when another one holds it.
bool tryFlock(int fd, OpenFile::Lock kind)
{
    const int operation = (kind == OpenFile::Lock::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (flock(fd, operation) != 0) {
        if (errno == EWOULDBLOCK)
            return false;
        if (keepsNoLocks(errno))
            return true;
        if (errno != EINTR)
            failWithErrno();
    }
    return true;
}

bool tryRecordLock(int fd, OpenFile::Lock kind)
{
#if defined(F_OFD_SETLK)
    struct flock range{};
    range.l_type = kind == OpenFile::Lock::Exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;  // from 0, length 0: the whole file, however long it grows
    while (fcntl(fd, F_OFD_SETLK, &range) != 0) {
        if (errno == EAGAIN || errno == EACCES)
            return false;
        if (keepsNoLocks(errno))
            return true;
        if (errno != EINTR)
            failWithErrno();
    }
#else
    (void)fd;
    (void)kind;
#endif
    return true;
}

// While VisitMapped reads a mapping, a SIGBUS there (the file was cut shorter by another program)
// jumps back out instead of ending the process.
thread_local sigjmp_buf* mappedJump = nullptr;
thread_local const char* mappedStart = nullptr;
thread_local size_t mappedLength = 0;
struct sigaction busBefore{};

extern "C" void leaveMappedRead(int signal, siginfo_t* info, void* context)
{
    const char* at = static_cast<const char*>(info->si_addr);
    if (mappedJump && at >= mappedStart && at < mappedStart + mappedLength)
        siglongjmp(*mappedJump, 1);
    // Not ours: as it would have been without us.
    if (busBefore.sa_flags & SA_SIGINFO)
        busBefore.sa_sigaction(signal, info, context);
    else if (busBefore.sa_handler != SIG_IGN && busBefore.sa_handler != SIG_DFL)
        busBefore.sa_handler(signal);
    else {
        std::signal(signal, SIG_DFL);
        raise(signal);
    }
}

// The temporary file a signal removes: its name, ready before the signal comes.
std::array<char, PATH_MAX> temporaryName{};
std::atomic<bool> temporaryNoted{false};
constexpr std::array<int, 3> EndingSignals = {SIGTERM, SIGINT, SIGHUP};

extern "C" void removeTemporaryAndEnd(int signal)
{
    const int savedErrno = errno;
    if (temporaryNoted.exchange(false))
        unlink(temporaryName.data());
    // The default action ends the process as the signal would have, with its status.
    std::signal(signal, SIG_DFL);
    raise(signal);
    errno = savedErrno;
}

} // namespace

FileFacts StatFile(const std::filesystem::path& name)
{
    struct stat st{};
    if (stat(name.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return {};
        failWithErrno();
    }
    return factsOf(st);
}

bool IsMountPoint(const std::filesystem::path& name)
{
    struct stat file{};
    struct stat folder{};
    const std::filesystem::path parent = name.parent_path().empty() ? std::filesystem::path(".") : name.parent_path();
    if (stat(name.c_str(), &file) != 0 || stat(parent.c_str(), &folder) != 0)
        return false;
    return file.st_dev != folder.st_dev;
}

OpenFile OpenFile::Open(const std::filesystem::path& name, Access access)
{
    const int flags = (access == Access::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = open(name.c_str(), flags);
    if (fd < 0)
        failWithErrno();
    OpenFile file(fd);
    // Regular files ignore O_NONBLOCK, but reads should block like any others'.
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        failWithErrno();
    return file;
}

OpenFile OpenFile::CreateNew(const std::filesystem::path& name)
{
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        failWithErrno();
    return OpenFile(fd);
}

OpenFile::OpenFile(OpenFile&& other) noexcept
    : handle_(other.handle_)
{
    other.handle_ = -1;
}

OpenFile::~OpenFile()
{
    if (handle_ >= 0)
        close(fdOf(handle_));
}

bool OpenFile::IsOpen() const
{
    return handle_ >= 0;
}

FileFacts OpenFile::Facts() const
{
    struct stat st{};
    if (fstat(fdOf(handle_), &st) != 0)
        failWithErrno();
    return factsOf(st);
}

int64_t OpenFile::ReadAt(std::span<uint8_t> into, int64_t offset) const
{
    size_t got = 0;
    while (got < into.size()) {
        const ssize_t n = pread(fdOf(handle_), into.data() + got, into.size() - got, static_cast<off_t>(offset + int64_t(got)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failWithErrno();
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(got);
}

void OpenFile::WriteAt(std::span<const uint8_t> bytes, int64_t offset, int64_t& done)
{
    done = 0;
    while (static_cast<size_t>(done) < bytes.size()) {
        const ssize_t n = pwrite(fdOf(handle_), bytes.data() + done, bytes.size() - static_cast<size_t>(done),
                                 static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failWithErrno();
        }
        if (n == 0)
            failWith(EIO);
        done += n;
    }
}

void OpenFile::Truncate(int64_t size)
{
    while (ftruncate(fdOf(handle_), static_cast<off_t>(size)) != 0) {
        if (errno != EINTR)
            failWithErrno();
    }
}

void OpenFile::Flush()
{
#if defined(__APPLE__)
    const int result = fsync(fdOf(handle_));
#else
    const int result = fdatasync(fdOf(handle_));
#endif
    if (result != 0)
        failWithErrno();
}

void OpenFile::Close()
{
    const int fd = fdOf(handle_);
    handle_ = -1;
    // Linux releases the descriptor even when close fails, so it is never closed twice.
    if (close(fd) != 0 && errno != EINTR)
        failWithErrno();
}

OpenFile::Mapped OpenFile::VisitMapped(int64_t size, Visitor visit, void* context) const
{
    if (size <= 0)
        return Mapped::Done;
    void* mapping = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, fdOf(handle_), 0);
    if (mapping == MAP_FAILED)
        return Mapped::Unavailable;
    struct sigaction guard{};
    guard.sa_sigaction = leaveMappedRead;
    guard.sa_flags = SA_SIGINFO;
    sigemptyset(&guard.sa_mask);
    if (sigaction(SIGBUS, &guard, &busBefore) != 0) {
        munmap(mapping, static_cast<size_t>(size));
        return Mapped::Unavailable;
    }
    sigjmp_buf jump;
    // Volatile: the value must survive the jump back.
    volatile Mapped result = Mapped::Done;
    if (sigsetjmp(jump, 1) == 0) {
        mappedStart = static_cast<const char*>(mapping);
        mappedLength = static_cast<size_t>(size);
        mappedJump = &jump;
        visit(context, static_cast<const uint8_t*>(mapping), static_cast<size_t>(size));
    } else {
        result = Mapped::Shrank;
    }
    mappedJump = nullptr;
    sigaction(SIGBUS, &busBefore, nullptr);
    munmap(mapping, static_cast<size_t>(size));
    return result;
}

bool OpenFile::TryLock(Lock kind)
{
    const int fd = fdOf(handle_);
    if (!tryFlock(fd, kind))
        return false;
    if (tryRecordLock(fd, kind))
        return true;
    flock(fd, LOCK_UN);
    return false;
}

bool OpenFile::TakeOwnerModeAndAttributes(const FileFacts& original, const std::filesystem::path& originalName)
{
    const int fd = fdOf(handle_);
    FileFacts now = Facts();
    // The owner first: a change of owner clears the set-user-ID and set-group-ID bits.
    if ((now.owner != original.owner || now.group != original.group)
        && fchown(fd, static_cast<uid_t>(original.owner), static_cast<gid_t>(original.group)) != 0)
        return false;
    if (fchmod(fd, static_cast<mode_t>(original.mode)) != 0)
        return false;
    now = Facts();
    // The system may drop a bit silently (set-group-ID for a group the user is not in).
    if (now.owner != original.owner || now.group != original.group || now.mode != original.mode)
        return false;
    return copyAttributes(originalName, fd);
}

void RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, FileIdentity&)
{
    if (rename(from.c_str(), to.c_str()) != 0)
        failWithErrno();
}

void FlushFolder(const std::filesystem::path& folder)
{
    const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        failWithErrno();
    const int result = fsync(fd);
    const int error = errno;
    close(fd);
    // Some file systems cannot flush a folder at all; that is no failure of the save.
    if (result != 0 && error != EINVAL && error != ENOTSUP)
        failWith(error);
}

void RemoveQuietly(const std::filesystem::path& name) noexcept
{
    unlink(name.c_str());
}

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

std::filesystem::path UserConfigurationFolder()
{
    const auto absoluteOrEmpty = [](const char* value) {
        const std::filesystem::path folder = value ? value : "";
        return folder.is_absolute() ? folder : std::filesystem::path();
    };
    if (std::filesystem::path folder = absoluteOrEmpty(std::getenv("XDG_CONFIG_HOME")); !folder.empty())
        return folder;
    std::filesystem::path home = absoluteOrEmpty(std::getenv("HOME"));
    if (home.empty()) {
        // No usable $HOME: the home folder of the user's account.
        const struct passwd* account = getpwuid(getuid());
        home = absoluteOrEmpty(account ? account->pw_dir : nullptr);
    }
    return home.empty() ? home : home / ".config";
}

uint64_t CurrentProcessId()
{
    return static_cast<uint64_t>(getpid());
}

void RemoveTemporaryOnSignals()
{
    struct sigaction action{};
    action.sa_handler = removeTemporaryAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : EndingSignals)
        sigaddset(&action.sa_mask, signal);  // one removal at a time
    for (const int signal : EndingSignals) {
        struct sigaction before{};
        // A signal the starting shell made the process ignore (nohup) stays ignored.
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

bool NoteTemporaryFile(const std::filesystem::path& name) noexcept
{
    temporaryNoted = false;
    const std::string& text = name.native();
    if (text.size() >= temporaryName.size())
        return false;
    std::memcpy(temporaryName.data(), text.c_str(), text.size() + 1);
    temporaryNoted = true;
    return true;
}

void ForgetTemporaryFile() noexcept
{
    temporaryNoted = false;
}
