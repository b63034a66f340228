// SPDX-License-Identifier: MIT
// The file-system seam on Windows: handles from CreateFileW, FlushFileBuffers, ReplaceFileW and
// MoveFileExW with write-through. Names are wide (UTF-16) all the way, so any letter works.
#include "FileSystem.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <system_error>

// windows.h declares an old function OpenFile, which would hide the seam's class of that name.
#define OpenFile Win32OpenFileUnused
#include <windows.h>
#undef OpenFile

namespace {

// Win32 error codes, compared with the std::errc the transfers test for and told with the same
// words as on the other systems where there are such words.
class Win32Errors : public std::error_category {
public:
    const char* name() const noexcept override { return "win32"; }

    std::error_condition default_error_condition(int code) const noexcept override
    {
        if (const int error = errnoOf(code); error != 0)
            return std::error_condition(error, std::generic_category());
        return std::error_condition(code, *this);
    }

    std::string message(int code) const override
    {
        // What another program's hold on the file is, as an open found it (heldHow); the C
        // library's words for "busy" would not tell the user what to do.
        switch (code) {
        case HeldWithoutSharingReading:
            return "the file is open in another program, which lets no other program read it; close it there and "
                   "try again";
        case HeldWithoutSharingWriting:
            return "the file is open in another program, which lets no other program change it; close it there and "
                   "try again";
        case HeldForWriting:
            return "another program has the file open to write it, perhaps the game while it saves; try again when "
                   "it is done";
        default:
            break;
        }
        const int error = errnoOf(code);
        if (error == EBUSY)
            return "the file is open in another program, which lets no other program change it; close it there "
                   "and try again";
        if (error != 0)
            return std::generic_category().message(error);
        return systemText(code);
    }

    // Our own codes (bit 29 marks a code as an application's) for the ways another program can
    // hold the file so that an open of ours fails with a sharing violation.
    static constexpr int HeldWithoutSharingReading = 0x20000001;
    static constexpr int HeldWithoutSharingWriting = 0x20000002;
    static constexpr int HeldForWriting = 0x20000003;

private:
    static int errnoOf(int code)
    {
        switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_PATHNAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case HeldWithoutSharingReading:
        case HeldWithoutSharingWriting:
        case HeldForWriting:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_UNABLE_TO_REMOVE_REPLACED:
            return EBUSY;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE:
            return EIO;
        default:
            return 0;
        }
    }

    static std::string systemText(int code)
    {
        wchar_t* text = nullptr;
        const DWORD length =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::wstring wide = length ? std::wstring(text, length) : std::wstring();
        if (text)
            LocalFree(text);
        // The system's texts end in a full stop and a line break; the messages add their own.
        while (!wide.empty()
               && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.' || wide.back() == L' '))
            wide.pop_back();
        if (wide.empty())
            return "Windows error " + std::to_string(code);
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<size_t>(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), bytes, nullptr, nullptr);
        return utf8;
    }
};

const Win32Errors& win32Errors()
{
    static const Win32Errors category;
    return category;
}

[[noreturn]] void failWith(DWORD code)
{
    throw std::system_error(static_cast<int>(code), win32Errors());
}

[[noreturn]] void failWithLastError()
{
    failWith(GetLastError());
}

HANDLE handleOf(intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

int64_t ticksOf(const FILETIME& time)
{
    return int64_t((uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

FileFacts factsOf(HANDLE file)
{
    FileFacts facts;
    BY_HANDLE_FILE_INFORMATION info{};
    switch (GetFileType(file)) {
    case FILE_TYPE_CHAR:
        facts.kind = FileKind::Device;
        return facts;
    case FILE_TYPE_PIPE:
        facts.kind = FileKind::Fifo;
        return facts;
    case FILE_TYPE_DISK:
        break;
    default:
        facts.kind = FileKind::Other;
        return facts;
    }
    if (!GetFileInformationByHandle(file, &info))
        failWithLastError();
    facts.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Directory : FileKind::Regular;
    facts.identity.device = info.dwVolumeSerialNumber;
    facts.identity.inode = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    facts.identity.size = int64_t((uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    // 100 ns ticks since 1601, in seconds and nanoseconds as the identity keeps them.
    const int64_t ticks = ticksOf(info.ftLastWriteTime);
    facts.identity.mtimeSeconds = ticks / 10000000;
    facts.identity.mtimeNanoseconds = ticks % 10000000 * 100;
    facts.links = info.nNumberOfLinks;
    facts.attributes = info.dwFileAttributes;
    return facts;
}

// The room for a full path without the extended-length prefix, its terminator included.
constexpr DWORD PlainNameRoom = MAX_PATH;

bool isMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Why an open of ours met a sharing violation, asked with opens that share everything: the other
// program shares no reading, or no writing, or shares both but has the file open to write it (which
// our own handle, sharing no writing, cannot stand beside).
int heldHow(const std::filesystem::path& name)
{
    const auto opens = [&name](DWORD rights) {
        const HANDLE probe =
            CreateFileW(SystemFileName(name).c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            return GetLastError() != ERROR_SHARING_VIOLATION;
        CloseHandle(probe);
        return true;
    };
    if (!opens(GENERIC_READ))
        return Win32Errors::HeldWithoutSharingReading;
    if (!opens(GENERIC_READ | GENERIC_WRITE))
        return Win32Errors::HeldWithoutSharingWriting;
    return Win32Errors::HeldForWriting;
}

// A handle that only asks about the file: no sharing mode of another program refuses it.
HANDLE openForFacts(const std::filesystem::path& name)
{
    return CreateFileW(SystemFileName(name).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The largest piece one ReadFile or WriteFile call takes.
constexpr int64_t Piece = int64_t{1} << 30;

OVERLAPPED at(int64_t offset)
{
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(uint64_t(offset));
    position.OffsetHigh = static_cast<DWORD>(uint64_t(offset) >> 32);
    return position;
}

// The temporary files that Ctrl+C or Ctrl+Break in the console removes, one of each role: their
// names, ready before.
constexpr size_t TemporaryRoles = 2;
std::array<std::array<wchar_t, 32768>, TemporaryRoles> temporaryName{};
std::array<std::atomic<bool>, TemporaryRoles> temporaryNoted{};

extern "C" void removeTemporaryAndEnd(int signal)
{
    for (size_t role = 0; role < TemporaryRoles; ++role)
        if (temporaryNoted[role].exchange(false))
            DeleteFileW(temporaryName[role].data());
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

FileFacts StatFile(const std::filesystem::path& name)
{
    const HANDLE file = openForFacts(name);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (isMissing(error))
            return {};
        failWith(error);
    }
    try {
        FileFacts facts = factsOf(file);
        CloseHandle(file);
        return facts;
    } catch (...) {
        CloseHandle(file);
        throw;
    }
}

bool IsMountPoint(const std::filesystem::path&)
{
    // A Windows volume is mounted on a folder, never on a file.
    return false;
}

OpenFile OpenFile::Open(const std::filesystem::path& name, Access access)
{
    // Reading lets every other program go on; writing keeps other writers out while it lasts, so no
    // two programs write the savegame at once. Sharing delete lets ReplaceFileW put the new file in
    // place while the save holds the old one open and locked.
    const DWORD rights = access == Access::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const DWORD sharing = access == Access::Read ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                                                 : FILE_SHARE_READ | FILE_SHARE_DELETE;
    const HANDLE file = CreateFileW(SystemFileName(name).c_str(), rights, sharing, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        failWith(error == ERROR_SHARING_VIOLATION ? DWORD(heldHow(name)) : error);
    }
    OpenFile opened(reinterpret_cast<intptr_t>(file));
    // Windows refuses to write a read-only file; a layer beneath that lets its administrator write
    // anything (Wine run by root) must not make a file the user protected writable.
    if (access == Access::ReadWrite && opened.Facts().attributes & FILE_ATTRIBUTE_READONLY)
        failWith(ERROR_ACCESS_DENIED);
    return opened;
}

OpenFile OpenFile::CreateNew(const std::filesystem::path& name)
{
    const HANDLE file = CreateFileW(SystemFileName(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        failWithLastError();
    return OpenFile(reinterpret_cast<intptr_t>(file));
}

OpenFile::OpenFile(OpenFile&& other) noexcept : handle_(other.handle_)
{
    other.handle_ = -1;
}

OpenFile::~OpenFile()
{
    if (handle_ != -1)
        CloseHandle(handleOf(handle_));
}

bool OpenFile::IsOpen() const
{
    return handle_ != -1;
}

FileFacts OpenFile::Facts() const
{
    return factsOf(handleOf(handle_));
}

int64_t OpenFile::ReadAt(std::span<uint8_t> into, int64_t offset) const
{
    size_t got = 0;
    while (got < into.size()) {
        OVERLAPPED position = at(offset + int64_t(got));
        const auto wanted = static_cast<DWORD>(std::min<int64_t>(Piece, int64_t(into.size() - got)));
        DWORD n = 0;
        if (!ReadFile(handleOf(handle_), into.data() + got, wanted, &n, &position)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF)
                break;
            failWith(error);
        }
        if (n == 0)
            break;
        got += n;
    }
    return static_cast<int64_t>(got);
}

void OpenFile::WriteAt(std::span<const uint8_t> bytes, int64_t offset, int64_t& done)
{
    done = 0;
    while (static_cast<size_t>(done) < bytes.size()) {
        OVERLAPPED position = at(offset + done);
        const auto wanted = static_cast<DWORD>(std::min<int64_t>(Piece, int64_t(bytes.size()) - done));
        DWORD n = 0;
        if (!WriteFile(handleOf(handle_), bytes.data() + done, wanted, &n, &position))
            failWithLastError();
        if (n == 0)
            failWith(ERROR_WRITE_FAULT);
        done += n;
    }
}

void OpenFile::Truncate(int64_t size)
{
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    if (!SetFileInformationByHandle(handleOf(handle_), FileEndOfFileInfo, &end, sizeof end))
        failWithLastError();
}

void OpenFile::Flush()
{
    if (!FlushFileBuffers(handleOf(handle_)))
        failWithLastError();
}

void OpenFile::Close()
{
    const HANDLE file = handleOf(handle_);
    handle_ = -1;
    if (!CloseHandle(file))
        failWithLastError();
}

OpenFile::Mapped OpenFile::VisitMapped(int64_t, Visitor, void*) const
{
    // Reading in pieces is close enough here; no mapping to keep safe from a file cut short.
    return Mapped::Unavailable;
}

bool OpenFile::TryLock(Lock kind)
{
    // The whole range a file can have, as other programs lock it: any lock of theirs overlaps it.
    OVERLAPPED from = at(0);
    const DWORD flags = (kind == Lock::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY;
    if (LockFileEx(handleOf(handle_), flags, 0, MAXDWORD, MAXDWORD, &from))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
        return false;
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION)
        return true;
    failWith(error);
}

OpenFile::Sole OpenFile::TakeSole()
{
    // The save's handle shares neither writing nor a writer's open: no other program can have the
    // file open for writing, nor open it so while the handle lasts.
    return Sole::Held;
}

bool OpenFile::SoleBroken() const
{
    return false;
}

void OpenFile::ReleaseSole() noexcept
{
}

bool OpenFile::OthersWaitForLock() const
{
    return false;
}

bool OpenFile::OpenInOtherProcess() const
{
    return false;
}

bool OpenFile::TakeOwnerModeAndAttributes(const FileFacts& original, const std::filesystem::path&)
{
    // ReplaceFileW gives the new file the old one's security, attributes and alternate streams as it
    // takes its place. A read-only file is no file to replace: the save then tries in place, which
    // the attribute refuses with its own reason.
    return (original.attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

void RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, FileIdentity& identity)
{
    if (StatFile(to).kind == FileKind::Missing) {
        if (!MoveFileExW(SystemFileName(from).c_str(), SystemFileName(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            failWithLastError();
    } else {
        // With a backup name the old file is never lost half-way: it is either still at `to` or
        // under the backup name, from where it goes back.
        std::filesystem::path backup = from;
        backup += ReplacedSuffix;
        if (!ReplaceFileW(SystemFileName(to).c_str(), SystemFileName(from).c_str(), SystemFileName(backup).c_str(), 0,
                          nullptr, nullptr)) {
            const DWORD error = GetLastError();
            // Half-way, the old file went to the backup name: put it back (if that fails too, it stays
            // there, beside the savegame's name, and the document still holds the edited bytes).
            if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 && StatFile(to).kind == FileKind::Missing)
                MoveFileExW(SystemFileName(backup).c_str(), SystemFileName(to).c_str(), MOVEFILE_WRITE_THROUGH);
            failWith(error);
        }
        DeleteFileW(SystemFileName(backup).c_str());
    }
    // The file at `to` may carry another index now; the next save compares with that one.
    identity = StatFile(to).identity;
}

bool ExchangeFiles(const std::filesystem::path&, const std::filesystem::path&)
{
    return false;
}

void FlushFolder(const std::filesystem::path&)
{
}

void RemoveQuietly(const std::filesystem::path& name) noexcept
{
    try {
        DeleteFileW(SystemFileName(name).c_str());
    } catch (...) {
        // no memory for the name: the file stays, as with any other failure here
    }
}

std::filesystem::path SystemFileName(const std::filesystem::path& name)
{
    const std::wstring& text = name.native();
    if (text.empty() || text.starts_with(LR"(\\?\)") || text.starts_with(LR"(\\.\)"))
        return name;
    // The limit holds for the full path, so a relative name is measured with the current folder.
    // The extended form is taken as it stands (no "/" becomes "\", no "." or ".." is resolved): it
    // is made from the full path, which this call makes at any length.
    std::wstring full(text.size() + MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(text.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length);
        length = GetFullPathNameW(text.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (length < PlainNameRoom || length >= full.size())
        return name;  // short enough; or no full path, and the call that takes the name says why
    full.resize(length);
    if (full.starts_with(LR"(\\)"))
        return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

bool NameHasLostLetters(const std::filesystem::path& name)
{
    return name.native().find(L'\xFFFD') != std::wstring::npos;
}

void IgnoreFileSizeSignal()
{
}

namespace {

// The folder named by `variable`, else `inProfile` under the user's profile folder.
std::filesystem::path profileFolder(const wchar_t* variable, const wchar_t* inProfile)
{
    const auto absoluteOrEmpty = [](const wchar_t* value) {
        const std::filesystem::path folder = value ? value : L"";
        return folder.is_absolute() ? folder : std::filesystem::path();
    };
    if (std::filesystem::path folder = absoluteOrEmpty(_wgetenv(variable)); !folder.empty())
        return folder;
    const std::filesystem::path profile = absoluteOrEmpty(_wgetenv(L"USERPROFILE"));
    return profile.empty() ? profile : profile / L"AppData" / inProfile;
}

}  // namespace

std::filesystem::path UserConfigurationFolder()
{
    return profileFolder(L"APPDATA", L"Roaming");
}

std::filesystem::path UserDataFolder()
{
    return profileFolder(L"LOCALAPPDATA", L"Local");
}

uint64_t CurrentProcessId()
{
    return GetCurrentProcessId();
}

void RemoveTemporaryOnSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGBREAK})
        std::signal(signal, removeTemporaryAndEnd);
}

bool NoteTemporaryFile(const std::filesystem::path& name, TemporaryRole role) noexcept
{
    const auto slot = static_cast<size_t>(role);
    temporaryNoted[slot] = false;
    std::wstring text;
    try {
        text = SystemFileName(name).native();
    } catch (...) {
        return false;
    }
    if (text.size() >= temporaryName[slot].size())
        return false;
    std::wmemcpy(temporaryName[slot].data(), text.c_str(), text.size() + 1);
    temporaryNoted[slot] = true;
    return true;
}

void ForgetTemporaryFile(TemporaryRole role) noexcept
{
    temporaryNoted[static_cast<size_t>(role)] = false;
}
