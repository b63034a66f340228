// SPDX-License-Identifier: MIT
// The file-system seam on POSIX systems: file descriptors, stat, fsync, rename, chown/chmod and
// extended attributes.
#include "FileSystem.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include <csetjmp>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/sysmacros.h>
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
    struct flock range {};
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
struct sigaction busBefore {};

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

// The temporary files a signal removes, one of each role: their names, ready before the signal comes.
constexpr size_t TemporaryRoles = 2;
std::array<std::array<char, PATH_MAX>, TemporaryRoles> temporaryName{};
std::array<std::atomic<bool>, TemporaryRoles> temporaryNoted{};
constexpr std::array<int, 3> EndingSignals = {SIGTERM, SIGINT, SIGHUP};

extern "C" void removeTemporaryAndEnd(int signal)
{
    const int savedErrno = errno;
    for (size_t role = 0; role < TemporaryRoles; ++role)
        if (temporaryNoted[role].exchange(false))
            unlink(temporaryName[role].data());
    // The default action ends the process as the signal would have, with its status.
    std::signal(signal, SIG_DFL);
    raise(signal);
    errno = savedErrno;
}

}  // namespace

FileFacts StatFile(const std::filesystem::path& name)
{
    struct stat st {};
    if (stat(name.c_str(), &st) != 0) {
        // A part of the path that is a file: nothing is there, as Windows says too.
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        failWithErrno();
    }
    return factsOf(st);
}

bool IsMountPoint(const std::filesystem::path& name)
{
    struct stat file {};
    struct stat folder {};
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
    // Regular files ignore O_NONBLOCK, but reads should block like any others'. F_SETFL ignores the
    // access mode and the creation flags, so the flags just opened with serve: no F_GETFL first.
    if (fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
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

OpenFile::OpenFile(OpenFile&& other) noexcept : handle_(other.handle_)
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
    struct stat st {};
    if (fstat(fdOf(handle_), &st) != 0)
        failWithErrno();
    return factsOf(st);
}

int64_t OpenFile::ReadAt(std::span<uint8_t> into, int64_t offset) const
{
    size_t got = 0;
    while (got < into.size()) {
        const ssize_t n =
            pread(fdOf(handle_), into.data() + got, into.size() - got, static_cast<off_t>(offset + int64_t(got)));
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
    struct sigaction guard {};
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

OpenFile::Sole OpenFile::TakeSole()
{
#if defined(F_SETLEASE)
    const int fd = fdOf(handle_);
    // The kernel tells of a broken lease with a signal, SIGIO unless told otherwise, which would end
    // the process. SIGURG is ignored unless a program asks for it; F_GETLEASE tells what happened.
    if (fcntl(fd, F_SETSIG, SIGURG) != 0)
        return Sole::Unknown;
    if (fcntl(fd, F_SETLEASE, F_WRLCK) == 0)
        return Sole::Held;
    if (errno == EAGAIN || errno == EBUSY)
        return Sole::OpenElsewhere;
    // EACCES: not the file's owner and no CAP_LEASE; EINVAL: a file system without leases (NFS,
    // many FUSE ones) or leases switched off in /proc/sys/fs/leases-enable.
    return Sole::Unknown;
#else
    return Sole::Unknown;
#endif
}

bool OpenFile::SoleBroken() const
{
#if defined(F_GETLEASE)
    // A lease that another open is breaking reads as the kind it is to become: F_RDLCK while only
    // readers wait, who read the old file whole and harm nothing; F_UNLCK once a writer (or a
    // truncation) waits, or when the kernel took the lease back.
    return fcntl(fdOf(handle_), F_GETLEASE) == F_UNLCK;
#else
    return false;
#endif
}

void OpenFile::ReleaseSole() noexcept
{
#if defined(F_SETLEASE)
    fcntl(fdOf(handle_), F_SETLEASE, F_UNLCK);
#endif
}

bool OpenFile::OthersWaitForLock() const
{
#if defined(__linux__)
    const FileFacts facts = Facts();
    // The lines of /proc/locks name the file as MAJOR:MINOR:INODE, the device in hexadecimal; a
    // process that waits for a lock has "->" after the lock's number.
    char file[64];
    std::snprintf(file, sizeof file, " %02x:%02x:%llu ", major(static_cast<dev_t>(facts.identity.device)),
                  minor(static_cast<dev_t>(facts.identity.device)),
                  static_cast<unsigned long long>(facts.identity.inode));
    FILE* locks = std::fopen("/proc/locks", "re");
    if (!locks)
        return false;
    bool waiting = false;
    char line[512];
    while (!waiting && std::fgets(line, sizeof line, locks))
        waiting = std::strstr(line, "->") && std::strstr(line, file);
    std::fclose(locks);
    return waiting;
#else
    return false;
#endif
}

bool OpenFile::OpenInOtherProcess() const
{
#if defined(__linux__)
    const FileFacts facts = Facts();
    const std::string self = std::to_string(getpid());
    DIR* processes = opendir("/proc");
    if (!processes)
        return false;
    bool found = false;
    while (!found) {
        const struct dirent* process = readdir(processes);
        if (!process)
            break;
        if (process->d_name[0] < '1' || process->d_name[0] > '9' || self == process->d_name)
            continue;
        const std::string folder = std::string("/proc/") + process->d_name + "/fd";
        DIR* descriptors = opendir(folder.c_str());
        if (!descriptors)
            continue;  // gone meanwhile, or another user's
        while (!found) {
            const struct dirent* descriptor = readdir(descriptors);
            if (!descriptor)
                break;
            struct stat st {};
            // Follows the descriptor's link to the file itself, without opening it.
            found = descriptor->d_name[0] != '.' && fstatat(dirfd(descriptors), descriptor->d_name, &st, 0) == 0
                    && static_cast<uint64_t>(st.st_dev) == facts.identity.device
                    && static_cast<uint64_t>(st.st_ino) == facts.identity.inode;
        }
        closedir(descriptors);
    }
    closedir(processes);
    return found;
#else
    return false;
#endif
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

bool ExchangeFiles(const std::filesystem::path& one, const std::filesystem::path& other)
{
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    if (renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    // EINVAL: a file system that cannot swap two names (NFS, FAT before Linux 6.0, many FUSE ones).
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
        return false;
    failWithErrno();
#else
    (void)one;
    (void)other;
    return false;
#endif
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

bool NameHasLostLetters(const std::filesystem::path&)
{
    return false;
}

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

std::filesystem::path absoluteOrEmpty(const char* value)
{
    const std::filesystem::path folder = value ? value : "";
    return folder.is_absolute() ? folder : std::filesystem::path();
}

// The XDG base folder named by `variable`, else `inHome` under the home folder.
std::filesystem::path baseFolder(const char* variable, const std::filesystem::path& inHome)
{
    if (std::filesystem::path folder = absoluteOrEmpty(std::getenv(variable)); !folder.empty())
        return folder;
    std::filesystem::path home = absoluteOrEmpty(std::getenv("HOME"));
    if (home.empty()) {
        // No usable $HOME: the home folder of the user's account.
        const struct passwd* account = getpwuid(getuid());
        home = absoluteOrEmpty(account ? account->pw_dir : nullptr);
    }
    return home.empty() ? home : home / inHome;
}

}  // namespace

std::filesystem::path UserConfigurationFolder()
{
    return baseFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path UserDataFolder()
{
    return baseFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share");
}

uint64_t CurrentProcessId()
{
    return static_cast<uint64_t>(getpid());
}

void RemoveTemporaryOnSignals()
{
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : EndingSignals)
        sigaddset(&action.sa_mask, signal);  // one removal at a time
    for (const int signal : EndingSignals) {
        struct sigaction before {};
        // A signal the starting shell made the process ignore (nohup) stays ignored.
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

bool NoteTemporaryFile(const std::filesystem::path& name, TemporaryRole role) noexcept
{
    const auto slot = static_cast<size_t>(role);
    temporaryNoted[slot] = false;
    const std::string& text = name.native();
    if (text.size() >= temporaryName[slot].size())
        return false;
    std::memcpy(temporaryName[slot].data(), text.c_str(), text.size() + 1);
    temporaryNoted[slot] = true;
    return true;
}

void ForgetTemporaryFile(TemporaryRole role) noexcept
{
    temporaryNoted[static_cast<size_t>(role)] = false;
}
