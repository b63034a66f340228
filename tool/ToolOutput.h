// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The tool's standard streams. A failed write of the output is an error the user must see, not a
// silent success; a reader that went away (`| head -c1`) ends the output quietly.

// Run first: gives a closed stdin or stderr /dev/null, so that no savegame the tool opens gets
// their numbers and receives its messages. Returns false when stdout is closed (it gets /dev/null
// too): the caller refuses to run, since it could not say what it did. SIGPIPE is ignored, so that
// a reader that goes away cannot kill an edit in the middle of its save; its EPIPE ends the output.
[[nodiscard]] bool PrepareStandardStreams();

enum class OutputResult { Written, ReaderGone, Failed };

// Writes `text` to stdout and flushes it. On Failed, `reason` holds the system's words.
[[nodiscard]] OutputResult WriteOutput(const std::string& text, std::string& reason);
