// SPDX-License-Identifier: MIT
#include "ToolOutput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
// True when `fd` was closed and now holds /dev/null.
bool fillIfClosed(int fd)
{
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
        return false;
    // open() takes the lowest free number; the lower ones are open already, as they are checked first.
    const int null = open("/dev/null", O_RDWR);
    if (null != fd && null >= 0) {
        dup2(null, fd);
        close(null);
    }
    return true;
}
#endif

}  // namespace

bool PrepareStandardStreams()
{
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
    fillIfClosed(STDIN_FILENO);
    const bool stdoutClosed = fillIfClosed(STDOUT_FILENO);
    fillIfClosed(STDERR_FILENO);
    return !stdoutClosed;
#else
    return true;
#endif
}

OutputResult WriteOutput(const std::string& text, std::string& reason)
{
    errno = 0;
    const size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
    if (written == text.size() && std::fflush(stdout) == 0)
        return OutputResult::Written;
    const int error = errno;
    if (error == EPIPE)
        return OutputResult::ReaderGone;
    reason = error != 0 ? std::strerror(error) : "the write failed";
    return OutputResult::Failed;
}
