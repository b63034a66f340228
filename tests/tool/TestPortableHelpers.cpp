// SPDX-License-Identifier: MIT
// The test helpers that the tool's tests judge it with: the program runner and the JSON reader.
// A runner that garbles an argument or a reader that lets malformed text through would let a
// fault of the tool pass.
#include "Json.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Path of the helper program that echoes, floods, sleeps or exits. It is found through
// `BuiltProgram` from its name and a path macro the build defines.
std::filesystem::path child()
{
    return BuiltProgram("quorvane-test-child", QUORVANE_TEST_CHILD);
}

// Splits the child's `echo` output back into words at each zero byte; every word was written with
// its own terminator. For example, "ab\0\0c\0" gives "ab", "" and "c", so empty arguments survive.
// If the output does not end in a zero byte, the test fails and the unterminated tail is dropped.
std::vector<std::string> echoed(const std::string& out)
{
    std::vector<std::string> words;
    for (size_t start = 0; start < out.size();) {
        const size_t end = out.find('\0', start);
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
    // Words that a command-line quoting scheme could split or unescape: empty, spaces, tabs,
    // quotes, backslashes before quotes and at the end, a share path, and non-ASCII text up to a
    // four-byte UTF-8 character. The option-like "--json" and "-" must also arrive untouched.
    const std::vector<std::string> words{
        "plain", "", "two words", "tab\there", "\"quoted\"", "say \"hi\" now", "back\\slash", "trailing\\",
        "trailing space\\", "\\\\server\\share", "slashes before quote\\\\\"", "C:\\Program Files\\x\\",
        "Sp\u00e9l\u00e9o \u00c6gypt\u00e9", "\u0391\u03b8\u03ae\u03bd\u03b1", "\u6e38\u620f", "\U0001F3F0", "--json", "-"};
    std::vector<std::string> args{"echo"};
    args.insert(args.end(), words.begin(), words.end());
    const ProgramRun run = RunProgram(child(), args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(echoed(run.out), words);
    EXPECT_EQ(run.err, "");
}

TEST(RunProgram, ReadsBothStreamsInFullAndTheExitCode)
{
    // 1 << 20 is 1048576 bytes per stream, 256 chunks of 4096. That is far more than a pipe
    // buffers, so a runner that drains one stream at a time would deadlock.
    constexpr size_t Total = 1 << 20;
    const ProgramRun run = RunProgram(child(), {"flood", std::to_string(Total)});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 3);
    ASSERT_EQ(run.out.size(), Total);
    EXPECT_EQ(run.err, run.out);
    // A step of 4093 is not a multiple of the 4096-byte chunk, so samples fall at shifting places
    // inside chunks. Byte k must be 'a' + k % 26 (k = 4093 gives 'l'), so a lost or repeated chunk
    // shifts the letter.
    for (size_t k = 0; k < Total; k += 4093)
        ASSERT_EQ(run.out[k], static_cast<char>('a' + k % 26)) << "at " << k;

    // 255 is the largest code an 8-bit process exit status carries.
    for (const int code : {0, 1, 2, 255})
        EXPECT_EQ(RunProgram(child(), {"exit", std::to_string(code)}).exitCode, code);
}

TEST(RunProgram, KillsAProgramPastItsTimeout)
{
    // The child sleeps 60 s. A 300 ms timeout must end it with `timedOut` set and exit code -1,
    // and the 20 s bound shows it was killed rather than waited out.
    RunOptions quick;
    quick.timeout = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun run = RunProgram(child(), {"sleep"}, quick);
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(RunProgram, AProgramThatCannotStartThrows)
{
    // A path that does not exist must raise `std::runtime_error`, not come back as a failed run.
    EXPECT_THROW(RunProgram(ProgramFolder() / "no-such-program", {}), std::runtime_error);
}

TEST(WindowsCommandLine, QuotesWhatTheStartUpCodeWouldSplitOrUnescape)
{
    // Each case pairs words with the one expected line. A word is quoted only when empty or
    // holding a space, tab or quote, and backslashes are doubled only before a quote. In
    // `C:\Program Files\`, the space forces quotes, so its last backslash comes before the closing
    // quote and becomes two. `dir\` needs no quotes and keeps one backslash.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"plain", "--json"}, R"(plain --json)"},
        {{""}, R"("")"},
        {{"a b", "c\td"}, "\"a b\" \"c\td\""},
        {{R"(a\b)", R"(a\\b)"}, R"(a\b a\\b)"},  // backslashes alone stay as they are
        {{R"(say "hi")"}, R"("say \"hi\"")"},
        {{R"(a\"b)"}, R"("a\\\"b")"},             // a backslash before a quote is doubled
        {{R"(dir\)", R"(C:\Program Files\)"}, R"(dir\ "C:\Program Files\\")"},  // before the closing quote
        {{"\u00c6gypt\u00e9.sav"}, "\u00c6gypt\u00e9.sav"}};
    for (const auto& [words, line] : cases)
        EXPECT_EQ(WindowsCommandLine(words), line);
}

TEST(Json, ReadsEveryKindOfValue)
{
    const JsonValue v = ParseJson(
        " {\"n\": -12, \"big\": 9007199254740993, \"x\": 1.5e2, \"t\": true, \"f\": false, \"z\": null,"
        " \"a\": [1, [], {}], \"s\": \"q\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\u20AC\\ud83c\\udff0\\u0000.\","
        " \"raw\": \"\u00c6\u6e38\"}\r\n");
    EXPECT_EQ(v.size(), 9u);
    EXPECT_EQ(v["n"].toInt(), -12);
    EXPECT_EQ(v["big"].toInt(), 9007199254740993);
    EXPECT_EQ(v["x"].toDouble(), 150.0);
    EXPECT_TRUE(v["t"].toBool());
    EXPECT_FALSE(v["f"].toBool());
    EXPECT_TRUE(v["z"].isNull());
    EXPECT_EQ(v["a"].size(), 3u);
    EXPECT_EQ(v["a"][1].size(), 0u);
    EXPECT_EQ(v["a"][2].kind(), JsonValue::Kind::Object);
    EXPECT_EQ(v["s"].toString(), std::string("q\"\\/\b\f\n\r\t\u00e9\u20ac\U0001F3F0") + '\0' + ".");
    EXPECT_EQ(v["raw"].toString(), "\u00c6\u6e38");
    EXPECT_EQ(v.members()[0].first, "n");  // in the order of the text
}

TEST(Json, AccessorsRefuseTheWrongShape)
{
    // Each lookup fails by kind. A missing key or an index past the end throws `out_of_range`.
    // Asking a non-integral number or a string for an int, a string for a bool, an array for a key
    // or an object for an index throws `logic_error`.
    const JsonValue v = ParseJson(R"({"n": 1.5, "s": "7", "a": [1]})");
    EXPECT_THROW(v["missing"], std::out_of_range);
    EXPECT_THROW(v["a"][1], std::out_of_range);
    EXPECT_THROW(v["n"].toInt(), std::logic_error);
    EXPECT_THROW(v["s"].toInt(), std::logic_error);
    EXPECT_THROW(v["s"].toBool(), std::logic_error);
    EXPECT_THROW(v["a"]["k"], std::logic_error);
    EXPECT_THROW(v[size_t{0}], std::logic_error);
    EXPECT_FALSE(v.contains("m"));
    EXPECT_TRUE(v.contains("a"));
}

TEST(Json, RefusesMalformedTextAndSaysWhere)
{
    // Each case pairs malformed text with the byte offset its `JsonError` must report. "[1,]"
    // fails at 3, where a value is missing, and a repeated key fails at 7, where the second "a"
    // starts. A zero byte after "[1]" is trailing text at 3, not an end. Bad escapes and invalid
    // UTF-8 inside a string are reported at 1, where its contents start. The 600-deep nesting is
    // refused at 513, long before it closes.
    const std::vector<std::pair<std::string, size_t>> cases{
        {"", 0}, {"   ", 3}, {"{", 1}, {"[1,]", 3}, {"[1 2]", 3}, {"{\"a\":1,}", 7}, {"{\"a\" 1}", 5},
        {"{a:1}", 1}, {"{\"a\":1,\"a\":2}", 7}, {"01", 1}, {"-", 0}, {"1.", 2}, {"1e", 2}, {"+1", 0}, {".5", 0},
        {"tru", 0}, {"nul", 0}, {"True", 0}, {"[1] x", 4}, {"\"abc", 4}, {"\"a\nb\"", 2}, {"\"\\x\"", 1},
        {"\"\\u12\"", 5}, {"\"\\ud83c\"", 1}, {"\"\\udff0\"", 1}, {"\"\\ud83c\\u0041\"", 1},
        {"\"\xe9\"", 1}, {"\"\xc0\xaf\"", 1}, {"\"\xed\xa0\x80\"", 1}, {"\"\xf4\x90\x80\x80\"", 1},
        {"\"\xe2\x82\"", 1}, {std::string("[1]\0", 4), 3}, {std::string(600, '[') + std::string(600, ']'), 513}};
    for (const auto& [text, position] : cases) {
        try {
            ParseJson(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const JsonError& e) {
            // Any exception other than `JsonError` is not caught here and fails the test on its
            // own.
            EXPECT_EQ(e.position(), position) << text << ": " << e.what();
        }
    }
}

} // namespace
