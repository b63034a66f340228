// SPDX-License-Identifier: MIT
// The two Windows programs as Windows meets them: the version and the manifest each carries, and
// the console that quorvane-save.exe hands back as it found it.
#include "RunProgram.h"
#include "SaveBuilder.h"
#include "ScratchDir.h"
#include "Version.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests check the two built Windows executables as the system sees them: their version resource,
// their embedded manifest, and the console code page that the save tool leaves behind. The version
// and manifest tests read each executable as data, without running it, and compare it with the
// numbers parsed from ProgramVersion. The console tests run quorvane-save.exe on a console they
// share with it. Before each run the fixture sets a non-UTF-8 code page. After the tool exits
// normally, fails, refuses its arguments or is ended by Ctrl+C, the fixture checks that this code
// page is still set.
std::filesystem::path program(const char* name)
{
    return BuiltProgram(name, "");
}

// The project's version as Windows numbers it, in four parts: 0.32 is 0.32.0.0.
std::vector<unsigned> versionParts()
{
    std::vector<unsigned> parts;
    unsigned part = 0;
    // The appended dot makes the last number end like the others, so "0.32" gives 0 and 32. The
    // resize then pads to 0, 32, 0, 0.
    for (const char c : std::string(ProgramVersion) + ".") {
        if (c == '.') {
            parts.push_back(part);
            part = 0;
        } else {
            part = part * 10 + static_cast<unsigned>(c - '0');
        }
    }
    parts.resize(4, 0);
    return parts;
}

std::wstring versionString(const std::vector<uint8_t>& block, const wchar_t* name)
{
    // Only this one string table key is searched. Strings stored under any other language and code
    // page key come back empty, and the comparisons fail.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    // A failed lookup or an empty value gives an empty string, so a missing entry shows up as a
    // mismatch rather than an error.
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0)
        return {};
    // The value points into block, so it is copied up to its terminator before block can go away.
    return std::wstring(static_cast<const wchar_t*>(value));
}

std::string manifestOf(const std::filesystem::path& file)
{
    // Loading the file as a data file and resource image lets its resources be read without
    // running or linking its code.
    const HMODULE module =
        LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return {};
    std::string text;
    // This asks for resource type 24 with ID 1, the manifest that the loader applies to an
    // executable. If that resource is absent, the text stays empty.
    if (const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const HGLOBAL loaded = LoadResource(module, found);
        // The resource memory belongs to the loaded module, so the bytes are copied before
        // FreeLibrary releases it.
        text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
    }
    FreeLibrary(module);
    return text;
}

// The window field marks the windowed program. The manifest test expects the common-controls and
// DPI entries only when it is true.
struct ProgramCase {
    const char* name;
    bool window;
};
const ProgramCase Programs[] = {{"quorvane-editor", true}, {"quorvane-save", false}};

TEST(WindowsPrograms, EachCarriesTheProjectsVersion)
{
    const std::vector<unsigned> parts = versionParts();
    const std::wstring version(ProgramVersion.begin(), ProgramVersion.end());
    for (const ProgramCase& c : Programs) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = program(c.name);
        DWORD ignored = 0;
        // A size of zero means the file has no version resource, and the assert stops this case
        // there.
        const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
        ASSERT_GT(size, 0u) << "no version resource";
        std::vector<uint8_t> block(size);
        ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, block.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The root query returns the fixed binary block, not a string.
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        // The major part sits in the high word of MS and the minor part in the low word, so
        // version 0.32 gives MS = 0x00000020.
        EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), parts[0]);
        EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), parts[1]);
        EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), parts[2]);
        EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), parts[3]);
        // Only the high half of the product version is checked, and it must equal the file
        // version.
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(versionString(block, L"FileVersion"), version);
        EXPECT_EQ(versionString(block, L"ProductVersion"), version);
        EXPECT_EQ(versionString(block, L"OriginalFilename"), file.filename().wstring());
        EXPECT_FALSE(versionString(block, L"FileDescription").empty());
    }
}

TEST(WindowsPrograms, EachManifestNamesWindows7To11LongPathsAndTheUsersOwnRights)
{
    const std::vector<unsigned> parts = versionParts();
    const std::string version = "version=\"" + std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "."
                                + std::to_string(parts[2]) + "." + std::to_string(parts[3]) + "\"";
    for (const ProgramCase& c : Programs) {
        SCOPED_TRACE(c.name);
        const std::string manifest = manifestOf(program(c.name));
        ASSERT_FALSE(manifest.empty()) << "no manifest";
        const auto has = [&](const std::string& text) { return manifest.find(text) != std::string::npos; };
        const std::string identity = manifest.substr(manifest.find("<assemblyIdentity"));
        // The first version= after the identity tag must be the expected one. A matching version
        // later in the manifest, such as a dependency's, does not count.
        EXPECT_EQ(identity.find(version), identity.find("version=")) << "the program's own version";
        EXPECT_TRUE(has("level=\"asInvoker\""));
        EXPECT_TRUE(has(">true</longPathAware>"));
        // Each of the four entries must appear word for word, in this self-closing form.
        for (const char* system : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                                   "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
            EXPECT_TRUE(has(std::string("<supportedOS Id=\"") + system + "\"/>")) << system;
        // Only the window needs the common controls and scales itself.
        EXPECT_EQ(has("Microsoft.Windows.Common-Controls"), c.window);
        EXPECT_EQ(has("PerMonitorV2"), c.window);
    }
}

// A console of the test's own, shared with the tool as a shell shares its console, set to a code
// page that is not UTF-8.
class ToolConsole : public ::testing::Test {
protected:
    // Code page 850 is not UTF-8. A tool that switches the console to UTF-8 and does not switch it
    // back would leave a visible change.
    static constexpr UINT Western = 850;

    void SetUp() override
    {
        // Run from a pipe, the test has no console it can use (under Wine one whose handles are
        // gone): it takes one of its own.
        if (GetConsoleOutputCP() == 0) {
            FreeConsole();
            ASSERT_TRUE(AllocConsole());
        }
        // This is the code page TearDown puts back, so the test leaves the console as it found it.
        before_ = GetConsoleOutputCP();
        ASSERT_TRUE(SetConsoleOutputCP(Western));
        // The value is read back so that the later equality checks compare against a change that
        // really took effect.
        ASSERT_EQ(GetConsoleOutputCP(), Western);
    }

    void TearDown() override { SetConsoleOutputCP(before_); }

    // Starts the tool with the console as its output, as typed at a prompt.
    PROCESS_INFORMATION start(const std::vector<std::string>& args)
    {
        // The handle is made inheritable because CreateProcessW is called with inheritance on.
        // This lets the child write to the same console.
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        // CONOUT$ opens the console screen buffer itself, even when the test's own standard output
        // is a pipe.
        output_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(output_, INVALID_HANDLE_VALUE);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = output_;
        startup.hStdError = output_;
        std::vector<std::string> words{Utf8(program("quorvane-save"))};
        words.insert(words.end(), args.begin(), args.end());
        // CreateProcessW needs a writable command-line buffer, hence line.data() on a local
        // string.
        std::wstring line = PathFromUtf8(WindowsCommandLine(words)).wstring();
        PROCESS_INFORMATION started{};
        EXPECT_TRUE(
            CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started));
        // Each start must be followed by finish. That call closes both process handles and
        // output_, which holds only one console handle at a time.
        return started;
    }

    DWORD finish(PROCESS_INFORMATION& started)
    {
        // The wait is limited to 30 seconds, so a hung tool fails this expectation instead of
        // blocking the suite.
        EXPECT_EQ(WaitForSingleObject(started.hProcess, 30000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(started.hProcess, &code);
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        CloseHandle(output_);
        return code;
    }

private:
    UINT before_ = 0;
    HANDLE output_ = INVALID_HANDLE_VALUE;
};

TEST_F(ToolConsole, GetsItsCodePageBackWhenTheToolEnds)
{
    ScratchDir dir;
    const std::string game = Utf8(SaveBuilder(2048).turn(7).writeFile(dir.path(), "game.sav"));
    const std::vector<std::vector<std::string>> runs{
        {"info", game},               // output written, success
        {"info", game + ".missing"},  // a file error
        {"--no-such-option"},         // refused usage
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args.front());
        PROCESS_INFORMATION started = start(args);
        // The exit code is ignored here. Each kind of ending is judged only by the code page left
        // behind.
        finish(started);
        EXPECT_EQ(GetConsoleOutputCP(), Western);
    }
}

TEST_F(ToolConsole, GetsItsCodePageBackWhenCtrlCEndsTheTool)
{
    ScratchDir dir;
    const std::filesystem::path game = SaveBuilder(2048).turn(7).writeFile(dir.path(), "game.sav");
    // The save waits for a lock another program holds: long enough for the key to come meanwhile.
    HANDLE held =
        CreateFileW(game.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    OVERLAPPED from{};
    // An exclusive lock from offset 0 over the largest range covers the whole file, so the tool's
    // write has to wait.
    ASSERT_TRUE(LockFileEx(held, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &from));
    PROCESS_INFORMATION started = start({"set-turn", Utf8(game), "9"});
    // The tool gets time to start and reach its wait before the event is sent.
    Sleep(700);
    // Ctrl+C reaches every program on the console, as the key does; the test lets it pass.
    const PHANDLER_ROUTINE ignore = [](DWORD) -> BOOL { return TRUE; };
    SetConsoleCtrlHandler(ignore, TRUE);
    // Process group 0 sends the event to every process attached to this console, including the
    // tool.
    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    const DWORD code = finish(started);
    // The handler is removed only after finish, so it stays in place for as long as the event
    // might still arrive.
    SetConsoleCtrlHandler(ignore, FALSE);
    CloseHandle(held);
    EXPECT_NE(code, 0u) << "Ctrl+C ended the tool";
    EXPECT_EQ(GetConsoleOutputCP(), Western);
    // The file must still match a freshly built turn-7 save, which shows the interrupted set-turn
    // wrote nothing.
    EXPECT_EQ(ReadFileBytes(game), SaveBuilder(2048).turn(7).data()) << "nothing was written";
}

}  // namespace
