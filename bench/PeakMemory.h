#pragma once

// The separate memory mode of the benchmark binary: the process's peak resident size with the
// idle window, and again after the window has loaded the largest savegame and shown every page.
// Returns the process's exit code: 0 when the growth stays within the image plus the allowance.
int RunPeakMemory(int argc, char* argv[]);
