// SPDX-License-Identifier: MIT
#include "StageTrace.h"

#if !defined(_WIN32)
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>
#endif

namespace {

#if !defined(_WIN32)
// The descriptor the marks go to, or -1; read from the environment once.
int traceDescriptor()
{
    static const int fd = [] {
        const char* named = std::getenv("QUORVANE_TRACE_FD");
        if (!named || !*named)
            return -1;
        char* end = nullptr;
        const long value = std::strtol(named, &end, 10);
        return *end == '\0' && value >= 0 && value < INT_MAX ? static_cast<int>(value) : -1;
    }();
    return fd;
}
#endif

}  // namespace

bool StageTrace::On()
{
#if defined(_WIN32)
    return false;
#else
    return traceDescriptor() >= 0;
#endif
}

void StageTrace::Mark(const char* stage)
{
#if defined(_WIN32)
    (void)stage;  // the timings run on the X display only
#else
    const int fd = traceDescriptor();
    if (fd < 0)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%s %lld\n", stage,
                                static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    if (n > 0 && static_cast<size_t>(n) < sizeof line)
        (void)!write(fd, line, static_cast<size_t>(n));  // a lost mark costs the figure, never the editor
#endif
}
