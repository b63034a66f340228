// SPDX-License-Identifier: MIT
#include "RunProgram.h"

#include <stdexcept>

// On Windows the result is name plus ".exe" in the folder of the running executable, and buildPath
// is not used; elsewhere buildPath comes back unchanged and name is not used, which is why both
// parameters carry [[maybe_unused]].
std::filesystem::path BuiltProgram([[maybe_unused]] const std::string& name,
                                   [[maybe_unused]] const std::filesystem::path& buildPath)
{
#ifdef _WIN32
    return ProgramFolder() / (name + ".exe");
#else
    return buildPath;
#endif
}

std::string WindowsCommandLine(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty())
            line += ' ';
        // An empty word fails this test on purpose: it is written as "" so that it still splits
        // back as an argument of its own.
        if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += word;
            continue;
        }
        line += '"';
        // Counts a run of backslashes that has not been written yet, because how many to write
        // depends on the character that follows the run.
        size_t backslashes = 0;
        for (const char c : word) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Backslashes before a quote escape it and each other; elsewhere they stand for themselves.
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            // The pending run has been written out, so the count starts again for the next run.
            backslashes = 0;
            line += c;
        }
        // The closing quote follows: the backslashes before it must not escape it.
        line.append(2 * backslashes, '\\');
        line += '"';
    }
    return line;
}

#ifdef _WIN32

#include <windows.h>

#include <thread>

namespace {

// Converts in two calls: the first call only measures the UTF-16 length, and the second fills a
// string of exactly that length. Empty input returns before any call, so it never reaches the size
// check that throws.
std::wstring wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // With MB_ERR_INVALID_CHARS, a malformed byte sequence makes the measuring call return 0, so
    // bad input throws instead of being converted with replacement characters.
    if (size <= 0)
        throw std::runtime_error("not UTF-8: " + utf8);
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

// Owns one Windows handle. Null and INVALID_HANDLE_VALUE both mean "none", and close() skips both.
// Copying is deleted so that each handle is closed exactly once.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    HANDLE get() const { return h_; }
    // Closes any handle already held before handing out its address, so an API that fills an
    // output parameter cannot leak the old one.
    HANDLE* put()
    {
        close();
        return &h_;
    }
    void close()
    {
        if (h_ && h_ != INVALID_HANDLE_VALUE)
            CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

// Reads GetLastError itself, so it must be called straight after the API call that failed, before
// anything else can change the error code.
[[noreturn]] void failed(const char* what)
{
    throw std::runtime_error(std::string(what) + " failed: error " + std::to_string(GetLastError()));
}

// A pipe whose write end the child inherits and whose read end stays with us.
void makePipe(Handle& read, Handle& write)
{
    // Both ends are created inheritable. The line below then clears the flag on the read end, so
    // the child inherits only the write end.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(read.put(), write.put(), &inherit, 0))
        failed("CreatePipe");
    if (!SetHandleInformation(read.get(), HANDLE_FLAG_INHERIT, 0))
        failed("SetHandleInformation");
}

// Reads until ReadFile fails or returns zero bytes, which happens once every copy of the write end
// is closed. Each stream is drained on its own thread, so a child that fills one pipe cannot stall
// while the other is being read.
void drain(HANDLE pipe, std::string& into)
{
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        into.append(buffer, got);
}

}  // namespace

// A null module name means this executable. A returned length equal to the buffer size means the
// path was cut short, so the buffer doubles and the call repeats: MAX_PATH, then twice that, and
// so on.
std::filesystem::path ProgramFolder()
{
    std::wstring self(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (length == 0)
            failed("GetModuleFileNameW");
        if (length < self.size()) {
            self.resize(length);
            return std::filesystem::path(self).parent_path();
        }
        self.resize(self.size() * 2);
    }
}

ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const RunOptions& options)
{
    // In C++20, u8string holds char8_t; the reinterpret_cast keeps the same UTF-8 bytes as plain
    // char, which is what WindowsCommandLine and wide take.
    std::vector<std::string> words{std::string(reinterpret_cast<const char*>(program.u8string().c_str()))};
    words.insert(words.end(), args.begin(), args.end());
    std::wstring commandLine = wide(WindowsCommandLine(words));

    Handle outRead, outWrite, errRead, errWrite;
    makePipe(outRead, outWrite);
    makePipe(errRead, errWrite);
    // The NUL device is opened inheritable and becomes the child's stdin, so any read the child
    // makes finds end of input at once.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle nul(
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
    if (nul.get() == INVALID_HANDLE_VALUE)
        failed("CreateFileW(NUL)");

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // STARTF_USESTDHANDLES makes the three handles below the child's standard handles. They reach
    // the child only because CreateProcessW is passed TRUE for inheriting handles.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul.get();
    startup.hStdOutput = outWrite.get();
    startup.hStdError = errWrite.get();
    PROCESS_INFORMATION process{};
    // Wine now and then fails a start with ERROR_INTERNAL_ERROR while other programs start beside
    // it; nothing ran then, so trying again is safe.
    for (int attempt = 1;; ++attempt) {
        // The program path is also passed as the application name, so the first word of the
        // command line matters only to the child's own splitting of its arguments.
        if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                           nullptr, &startup, &process))
            break;
        // At most five attempts, with sleeps of 100, 200, 300 and 400 ms between them. Any other
        // error, or a fifth failure, throws.
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 5)
            failed("CreateProcessW");
        Sleep(100 * attempt);
    }
    // Wrapping both handles from PROCESS_INFORMATION means they are closed on every way out of
    // this function, a throw included.
    Handle processHandle(process.hProcess);
    Handle threadHandle(process.hThread);
    // Only the child may hold the write ends now, so the reads end when it does.
    outWrite.close();
    errWrite.close();
    nul.close();

    ProgramRun run;
    // The readers start before the wait so that output keeps flowing while the child runs;
    // otherwise a child with a full pipe would never exit.
    std::thread outReader(drain, outRead.get(), std::ref(run.out));
    std::thread errReader(drain, errRead.get(), std::ref(run.err));
    // Any result other than WAIT_OBJECT_0, such as a timeout or a failed wait, ends the child with
    // code 1. The second wait makes sure it is gone, so its write ends are closed and both readers
    // reach their end.
    const DWORD waited = WaitForSingleObject(processHandle.get(), static_cast<DWORD>(options.timeout.count()));
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(processHandle.get(), 1);
        WaitForSingleObject(processHandle.get(), INFINITE);
        run.timedOut = true;
    }
    // Joining after the child has ended is what lets the readers finish: their reads stop only
    // when the write ends are closed.
    outReader.join();
    errReader.join();
    DWORD code = 0;
    // exitCode stays at -1 when the run timed out or the exit code cannot be read.
    if (!run.timedOut && GetExitCodeProcess(processHandle.get(), &code))
        run.exitCode = static_cast<int>(code);
    return run;
}

#else

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Owns one file descriptor, with -1 meaning none. set() closes whatever was held before, and
// copying is deleted so that each descriptor is closed once.
class Fd {
public:
    Fd() = default;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    int get() const { return fd_; }
    void set(int fd)
    {
        close();
        fd_ = fd;
    }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

void makePipe(Fd& read, Fd& write)
{
    int ends[2];
    // O_CLOEXEC closes both ends in the child at exec. The child therefore keeps only the dup2
    // copies on 0, 1 and 2, and a successful exec closes the exec pipe's write end.
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe2 failed: ") + std::strerror(errno));
    read.set(ends[0]);
    write.set(ends[1]);
}

int remainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

std::filesystem::path ProgramFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const RunOptions& options)
{
    // Computed once, so that reading the output and waiting for the exit both share a single
    // budget of options.timeout.
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), args.begin(), args.end());
    // The pointers point into the strings in words, so words must stay alive and unchanged until
    // execv. The forked child has its own copy of them.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    Fd outRead, outWrite, errRead, errWrite, execRead, execWrite;
    makePipe(outRead, outWrite);
    makePipe(errRead, errWrite);
    // Closed by a successful exec; a failed one sends its errno through it.
    makePipe(execRead, execWrite);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    // In the child, /dev/null becomes stdin and the two pipe write ends become stdout and stderr.
    // dup2 copies do not carry O_CLOEXEC, so they survive the exec.
    if (pid == 0) {
        const int nul = open("/dev/null", O_RDONLY);
        if (nul >= 0 && dup2(nul, STDIN_FILENO) >= 0 && dup2(outWrite.get(), STDOUT_FILENO) >= 0
            && dup2(errWrite.get(), STDERR_FILENO) >= 0) {
            if (options.inChild)
                options.inChild();
            execv(argv[0], argv.data());
        }
        // This is reached only when open, a dup2 or execv failed. The errno goes to the parent
        // through the exec pipe.
        const int error = errno;
        [[maybe_unused]] const ssize_t ignored = write(execWrite.get(), &error, sizeof error);
        // _exit leaves without running destructors or exit handlers on the state copied from the
        // parent.
        _exit(127);
    }
    // The parent closes its own write ends, so that reads see end of file once the child's copies
    // are gone.
    outWrite.close();
    errWrite.close();
    execWrite.close();
    int execError = 0;
    ssize_t got = 0;
    // A read of 0 means exec closed the pipe, so the program started. A read of more than 0
    // carries errno from a failed start. EINTR retries the read.
    while ((got = read(execRead.get(), &execError, sizeof execError)) < 0 && errno == EINTR) {}
    if (got > 0) {
        // The child has already called _exit; reaping it here leaves no zombie behind the throw.
        waitpid(pid, nullptr, 0);
        throw std::runtime_error("cannot run " + program.string() + ": " + std::strerror(execError));
    }

    ProgramRun run;
    // Pairs each descriptor with its target string, so a poll result can be matched back to where
    // its bytes belong.
    struct Stream {
        Fd& fd;
        std::string& into;
    };
    Stream streams[] = {{outRead, run.out}, {errRead, run.err}};
    // Both pipes at once: a program that fills one while we wait on the other would never finish.
    while (outRead.get() >= 0 || errRead.get() >= 0) {
        // Rebuilt every round from the streams that are still open. A closed stream has fd -1 and
        // is left out, so count is 1 or 2.
        pollfd polled[2];
        nfds_t count = 0;
        for (const Stream& s : streams)
            if (s.fd.get() >= 0)
                polled[count++] = {s.fd.get(), POLLIN, 0};
        // A result of 0 means the deadline passed. A failure other than EINTR is treated the same
        // way as a timeout.
        const int ready = poll(polled, count, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            run.timedOut = true;
            // Once timedOut is set, the wait below blocks until the killed child is reaped.
            kill(pid, SIGKILL);
            break;
        }
        for (nfds_t p = 0; p < count; ++p) {
            // revents also reports POLLHUP, so a closed write end shows up here and the read below
            // returns 0.
            if (!polled[p].revents)
                continue;
            for (Stream& s : streams) {
                if (s.fd.get() != polled[p].fd)
                    continue;
                char buffer[65536];
                // A read of 0, or any error except EINTR, closes that stream. An EINTR leaves it
                // to be read in the next round. The loop ends when both streams are closed.
                const ssize_t got = read(s.fd.get(), buffer, sizeof buffer);
                if (got > 0)
                    s.into.append(buffer, static_cast<size_t>(got));
                else if (got == 0 || errno != EINTR)
                    s.fd.close();
            }
        }
    }

    // A program may close both streams and still run: the deadline holds for the wait too.
    int status = 0;
    while (true) {
        // After a timeout the wait blocks. Otherwise WNOHANG checks without blocking, every 5 ms,
        // until the deadline.
        const pid_t done = waitpid(pid, &status, run.timedOut ? 0 : WNOHANG);
        // An error other than EINTR also ends the loop, so a failed waitpid cannot spin here
        // forever.
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        // The deadline has passed while the child still runs: it is killed, and the next waitpid
        // blocks until it is gone.
        if (done == 0 && remainingMs(deadline) == 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
        } else if (done == 0) {
            // poll with no descriptors serves as a 5 ms sleep.
            poll(nullptr, 0, 5);
        }
    }
    // Only a normal exit sets exitCode; a death by signal leaves it at -1.
    if (!run.timedOut && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

#endif
