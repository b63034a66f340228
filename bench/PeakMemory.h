// SPDX-License-Identifier: MIT
#pragma once

// The separate memory mode of the benchmark binary: the process's peak resident size with the
// idle window, and again after each of two loads of the largest savegame (the second fills the spare
// image buffer), after one load of a savegame packed with player records, or after two loads of a
// small savegame, every page shown and the window's work after each load done. Returns the
// process's exit code: 0 when the growth stays within its allowance (the largest savegames: one
// image and 30 MiB; the small one: 5 MiB, memory in proportion to the file).
enum class PeakMemoryLoads { Largest, Packed, Small };
int RunPeakMemory(int argc, char* argv[], PeakMemoryLoads loads);
