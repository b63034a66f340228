// SPDX-License-Identifier: MIT
#pragma once

// Time marks of the editor's start-up and loads, for bench/window-timings. When the environment
// variable QUORVANE_TRACE_FD holds the number of an open file descriptor at the first mark, each
// mark writes one line, "STAGE NANOSECONDS" (the monotonic clock), to it; without the variable a
// mark costs one test of a flag. Marks are written from the main thread only.
class StageTrace {
public:
    static void Mark(const char* stage);
    // Whether marks are written, for the few marks that need a toolkit hook installed first.
    [[nodiscard]] static bool On();
};
