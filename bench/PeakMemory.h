// SPDX-License-Identifier: MIT
#pragma once

// The separate memory mode of the benchmark binary: the process's peak resident size with the
// idle window, and again after each of two loads of the largest savegame (the second fills the spare
// image buffer), or after one load of a savegame packed with player records, every page shown.
// Returns the process's exit code: 0 when the growth stays within one image plus the allowance.
int RunPeakMemory(int argc, char* argv[], bool packedPlayers);
