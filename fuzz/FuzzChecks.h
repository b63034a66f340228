// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>

// A broken invariant is a finding: libFuzzer keeps the input that caused the abort.
[[noreturn]] inline void finding(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what)
{
    if (!ok)
        finding(what);
}

// Runs one input; an exception that leaves it is a finding too, since in the editor it would end
// a handler mid-way.
template <typename Body>
int RunFuzzInput(Body&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "exception: %s\n", e.what());
        std::abort();
    }
    return 0;
}
