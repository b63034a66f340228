// SPDX-License-Identifier: MIT
// The test helper that the tool's tests judge it with: the program runner. A runner that garbles
// an argument would let a fault of the tool pass.
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Each test starts the helper program built beside the tests, and the first argument chooses what
// it does: echo, flood, exit or sleep.
std::filesystem::path child()
{
    return BuiltProgram("quorvane-test-child", QUORVANE_TEST_CHILD);
}

std::vector<std::string> echoed(const std::string& out)
{
    // Splits the child's "echo" output into words, each ended by a zero byte, so an empty argument
    // comes back as an empty word: "a\0\0" gives {"a", ""}, and empty output gives no words.
    std::vector<std::string> words;
    for (size_t start = 0; start < out.size();) {
        const size_t end = out.find('\0', start);
        // An output whose end has no zero byte fails the test, and its last, unended piece is
        // dropped.
        if (end == std::string::npos) {
            ADD_FAILURE() << "output not ended by a zero byte: " << out;
            break;
        }
        words.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

TEST(RunProgram, ArgumentsArriveAsTheyWereGiven)
{
    // Each word is one that a command line could split, unescape or re-encode: spaces, a tab,
    // quotes, backslashes before a quote or at the end, a path with two leading backslashes, a
    // drive path ending in a backslash, non-ASCII text up to a character outside the Basic
    // Multilingual Plane, and words that look like options.
    const std::vector<std::string> words{"plain",
                                         "",
                                         "two words",
                                         "tab\there",
                                         "\"quoted\"",
                                         "say \"hi\" now",
                                         "back\\slash",
                                         "trailing\\",
                                         "trailing space\\",
                                         "\\\\server\\share",
                                         "slashes before quote\\\\\"",
                                         "C:\\Program Files\\x\\",
                                         "Sp\u00e9l\u00e9o \u00c6gypt\u00e9",
                                         "\u0391\u03b8\u03ae\u03bd\u03b1",
                                         "\u6e38\u620f",
                                         "\U0001F3F0",
                                         "--json",
                                         "-"};
    // The command word goes first; the child echoes only what follows it, which is why the result
    // is compared with `words` alone.
    std::vector<std::string> args{"echo"};
    args.insert(args.end(), words.begin(), words.end());
    const ProgramRun run = RunProgram(child(), args);
    // On a failed start the child's stderr is shown.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(echoed(run.out), words);
    EXPECT_EQ(run.err, "");
}

TEST(RunProgram, ReadsBothStreamsInFullAndTheExitCode)
{
    // 1 MiB on each stream, far more than a pipe's buffer typically holds, so the child can only
    // finish if the runner keeps reading both streams while it writes.
    constexpr size_t Total = 1 << 20;
    const ProgramRun run = RunProgram(child(), {"flood", std::to_string(Total)});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 3);
    ASSERT_EQ(run.out.size(), Total);
    EXPECT_EQ(run.err, run.out);
    // Probes every 4093rd byte against the repeating alphabet: at k = 4093, 4093 % 26 = 11, so the
    // byte must be 'l'.
    for (size_t k = 0; k < Total; k += 4093)
        ASSERT_EQ(run.out[k], static_cast<char>('a' + k % 26)) << "at " << k;

    // Exit codes from 0 up to 255, the largest value an exit status carries on POSIX.
    for (const int code : {0, 1, 2, 255})
        EXPECT_EQ(RunProgram(child(), {"exit", std::to_string(code)}).exitCode, code);
}

TEST(RunProgram, KillsAProgramPastItsTimeout)
{
    RunOptions quick;
    quick.timeout = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    // A run past its timeout is reported with timedOut set and exit code -1.
    const ProgramRun run = RunProgram(child(), {"sleep"}, quick);
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.exitCode, -1);
    // The 20-second bound is loose on purpose; it only shows that the runner did not wait for the
    // child to end by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(RunProgram, AProgramThatCannotStartThrows)
{
    // A program that does not exist throws instead of giving an exit code.
    EXPECT_THROW(RunProgram(ProgramFolder() / "no-such-program", {}), std::runtime_error);
}

TEST(WindowsCommandLine, QuotesWhatTheStartUpCodeWouldSplitOrUnescape)
{
    // Worked cases: `a\"b` has one backslash before a quote, so it becomes two plus the escaped
    // quote, `a\\\"b`, inside quotes; `C:\Program Files\` needs quotes for its space, so its final
    // backslash is doubled before the closing quote, while `dir\` needs no quotes and keeps its
    // single backslash.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"plain", "--json"}, R"(plain --json)"},
        {{""}, R"("")"},
        {{"a b", "c\td"}, "\"a b\" \"c\td\""},
        {{R"(a\b)", R"(a\\b)"}, R"(a\b a\\b)"},  // backslashes alone stay as they are
        {{R"(say "hi")"}, R"("say \"hi\"")"},
        {{R"(a\"b)"}, R"("a\\\"b")"},                                           // a backslash before a quote is doubled
        {{R"(dir\)", R"(C:\Program Files\)"}, R"(dir\ "C:\Program Files\\")"},  // before the closing quote
        {{"\u00c6gypt\u00e9.sav"}, "\u00c6gypt\u00e9.sav"}};
    for (const auto& [words, line] : cases)
        EXPECT_EQ(WindowsCommandLine(words), line);
}

}  // namespace
