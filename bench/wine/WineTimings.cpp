// SPDX-License-Identifier: MIT
// Start-up and loads through the Windows windows under Wine, for bench/wine-window-timings. Times
// are QueryPerformanceCounter milliseconds.
//   --startup PROGRAM.exe      starts the program and prints the milliseconds from CreateProcess to
//                              its window shown and painted (visible, and a message sent to it
//                              answered: the first paint runs before the message loop), then to
//                              ready for input: a command posted to the window then (minimize, as
//                              from its system menu) carried out
//   --loads editor|bare A B    two loads through the editor's window or the bare window, files A
//                              then B (Windows paths), by the open dialog filled in and confirmed
//                              in process: prints, for each file, the milliseconds from OK to the
//                              window painted, and to the dialog returned, the file read and the
//                              handler returned (where the time went): eight figures on one line
//   --startup-split editor|bare
//                              where a start-up goes, in this process: milliseconds from the
//                              process's creation to main, the window built, the handlers bound,
//                              the window shown and painted, ready for input (a message posted
//                              once it was shown taken, a key pressed then taken), and every
//                              control made (the editor's hidden pages; the bare window has none)
//   --write-fixtures DIR       writes the two largest savegames the loads use (first.sav, second.sav)
#include "BareWindow.h"
#include "LargeSave.h"
#include "Main.h"
#include "MainLayout.h"
#include "SaveDocument.h"
#include "SaveLayout.h"
#include "TimedLabel.h"
#include "TimedOpenDialog.h"
#include "Win32Environment.h"
#include "Win32MainWindow.h"

#include <dlgs.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

// How long any one step may take before the run gives up and says which step it was: far above
// what a step takes on the busiest machine, so only a step that would never end reaches it.
constexpr DWORD StepLimitMs = 30000;
constexpr UINT DialogPollMs = 5;
constexpr DWORD WindowPollMs = 1;
constexpr DWORD WatchdogPollMs = 100;
// A user looks at the window, and at each load, before choosing a file; idle work the window does
// once shown has that long.
constexpr DWORD UserPauseMs = 300;

LONGLONG now()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

double millisecondsBetween(LONGLONG from, LONGLONG to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to - from) / static_cast<double>(frequency.QuadPart);
}

[[noreturn]] void stepFailed(const char* step, const char* why)
{
    std::fprintf(stderr, "wine-timings: %s %s\n", step, why);
    std::fflush(stderr);
    std::_Exit(3);
}

// Watches the step in progress from a thread of its own, so that a modal box nobody answers or a
// dialog that never shows ends the run with the step's name.
class Watchdog {
public:
    Watchdog()
        : thread_([this] {
            for (;;) {
                Sleep(WatchdogPollMs);
                const char* step = step_.load();
                if (step && millisecondsBetween(since_.load(), now()) > StepLimitMs)
                    stepFailed(step, "did not end within the step limit");
            }
        })
    {
        thread_.detach();
    }
    void Begin(const char* step)
    {
        since_ = now();
        step_ = step;
    }
    void End() { step_ = nullptr; }

private:
    std::atomic<const char*> step_{nullptr};
    std::atomic<LONGLONG> since_{0};
    std::thread thread_;
};

// --startup

struct WindowSearch {
    DWORD process;
    HWND found;
};

BOOL CALLBACK visibleWindowOf(HWND window, LPARAM search)
{
    auto* s = reinterpret_cast<WindowSearch*>(search);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == s->process && IsWindowVisible(window)) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

int startup(const wchar_t* program)
{
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child{};
    const LONGLONG start = now();
    if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
        stepFailed("the start of the program", "failed (CreateProcess)");
    WindowSearch search{child.dwProcessId, nullptr};
    while (!search.found) {
        if (WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0)
            stepFailed("the program's window", "never showed: the program ended");
        if (millisecondsBetween(start, now()) > StepLimitMs)
            stepFailed("the program's window", "did not show within the step limit");
        Sleep(WindowPollMs);
        EnumWindows(visibleWindowOf, reinterpret_cast<LPARAM>(&search));
    }
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(search.found, WM_NULL, 0, 0, SMTO_NORMAL, StepLimitMs, &answer))
        stepFailed("the program's first paint", "did not end within the step limit");
    const LONGLONG shown = now();
    // Posted messages are taken in turn, after what the program posted itself at start-up, and a
    // sent one would go before them: the minimize shows when the program takes its next command.
    PostMessageW(search.found, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    while (!IsIconic(search.found)) {
        if (millisecondsBetween(shown, now()) > StepLimitMs)
            stepFailed("the program's first posted command", "was not carried out within the step limit");
        Sleep(0);
    }
    const LONGLONG ready = now();
    std::printf("%.2f %.2f\n", millisecondsBetween(start, shown), millisecondsBetween(start, ready));
    PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(child.hProcess, StepLimitMs) != WAIT_OBJECT_0)
        TerminateProcess(child.hProcess, 1);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return 0;
}

// --loads: the open dialog filled in from a timer, which the dialog's own message loop runs.

std::wstring pendingPath;
LONGLONG confirmedAt = 0;

BOOL CALLBACK openDialogOfThread(HWND window, LPARAM out)
{
    wchar_t windowClass[16] = {};
    GetClassNameW(window, windowClass, static_cast<int>(std::size(windowClass)));
    // A message box is a dialog too, but has no file name field.
    if (std::wcscmp(windowClass, L"#32770") == 0 && IsWindowVisible(window)
        && (GetDlgItem(window, edt1) || GetDlgItem(window, cmb13))) {
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK fillInOpenDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), openDialogOfThread, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog)
        return;
    KillTimer(nullptr, timer);
    HWND name = GetDlgItem(dialog, edt1);
    if (!name)
        name = GetDlgItem(dialog, cmb13);
    SetWindowTextW(name, pendingPath.c_str());
    confirmedAt = now();
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

// Milliseconds after OK: the dialog returned, the file read (its size shown), the handler returned,
// the window painted.
struct LoadTimes {
    double closed = 0, read = 0, handler = 0, painted = 0;
};

// Starts a load of the file and runs the window's messages until it has been timed.
void timeLoad(const std::wstring& path, const std::function<void()>& startLoad, const bool& done,
              const std::function<void(MSG&)>& deliver)
{
    pendingPath = path;
    SetTimer(nullptr, 0, DialogPollMs, fillInOpenDialog);
    startLoad();
    MSG message{};
    while (!done && GetMessageW(&message, nullptr, 0, 0) > 0)
        deliver(message);
}

// Runs the window's messages, timers included, for the user's pause between two loads.
void pauseAsAUser(const std::function<void(MSG&)>& deliver)
{
    const LONGLONG start = now();
    for (;;) {
        const double left = UserPauseMs - millisecondsBetween(start, now());
        if (left <= 0)
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left) + 1, QS_ALLINPUT);
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            deliver(message);
    }
}

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());  // the fixtures' names are ASCII
}

int loads(bool editor, const std::wstring& first, const std::wstring& second)
{
    static Watchdog watchdog;  // its thread runs until the process ends
    LoadTimes times[2];
    bool done = false;
    LONGLONG closedAt = 0, readAt = 0, handlerAt = 0, paintedAt = 0;
    const auto painted = [&](HWND window) {
        handlerAt = now();
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        paintedAt = now();
        done = true;
    };
    const auto elapsed = [&] {
        return LoadTimes{millisecondsBetween(confirmedAt, closedAt), millisecondsBetween(confirmedAt, readAt),
                         millisecondsBetween(confirmedAt, handlerAt), millisecondsBetween(confirmedAt, paintedAt)};
    };
    const std::wstring paths[2] = {first, second};
    const char* const steps[2][2] = {
        {"the first load through the bare window", "the second load through the bare window"},
        {"the first load through the editor's window", "the second load through the editor's window"}};

    if (editor) {
        MainEnvironment environment = Win32Environment();
        std::error_code ignored;
        std::filesystem::remove(environment.saveDirFile, ignored);  // every run starts with no folder
        Win32MainWindow window(theDocument(), environment);
        // The load runs on handlers of the benchmark's own, on the window's controls but for the
        // dialog and the file size's label, which note when the dialog returned and when the file
        // was read; the window's idle work runs on them too.
        MainControls controls = window.Controls();
        TimedOpenDialog dialog(*controls.OpenDialog1);
        TimedLabel sizeLabel(*controls.lblFilesize);
        controls.OpenDialog1 = &dialog;
        controls.lblFilesize = &sizeLabel;
        TfrmMain frmMain(theDocument(), controls, environment);
        struct TimedLoads : UserEventSink {
            TfrmMain& handlers;
            std::function<void()> loaded;
            TimedLoads(TfrmMain& h, std::function<void()> l) : handlers(h), loaded(std::move(l)) {}
            void Raise(const UserEvent& event) override
            {
                handlers.Raise(event);
                if (event.control == LayoutIndex("btnLoad"))
                    loaded();
            }
            bool PrepareSaveAndNextLoad() override { return handlers.PrepareSaveAndNextLoad(); }
            bool SaveAndNextLoadUnprepared() const override { return handlers.SaveAndNextLoadUnprepared(); }
        } timedLoads(frmMain, [&] {
            closedAt = dialog.ReturnedAt();
            readAt = sizeLabel.SetAt();
            painted(window.Window());
        });
        window.RouteEventsTo(&timedLoads);
        watchdog.Begin("the editor's window shown");
        window.Show(SW_SHOWNORMAL);
        watchdog.End();
        const auto click = [&window] {
            HWND load = window.ControlWindow("btnLoad");
            PostMessageW(window.Window(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(load), BN_CLICKED),
                         reinterpret_cast<LPARAM>(load));
        };
        for (int i = 0; i < 2; ++i) {
            pauseAsAUser([&window](MSG& m) { window.Deliver(m); });
            watchdog.Begin(steps[1][i]);
            done = false;
            timeLoad(paths[i], click, done, [&window](MSG& m) { window.Deliver(m); });
            watchdog.End();
            const std::string shown = window.Control<Win32Label>("lblFileName").Caption();
            const std::wstring& path = paths[i];
            if (shown.find(narrow(path.substr(path.find_last_of(L'\\') + 1))) == std::string::npos)
                stepFailed(steps[1][i], ("shows another file: " + shown).c_str());
            times[i] = elapsed();
        }
    } else {
        BareWindow window;
        watchdog.Begin("the bare window shown");
        window.Show(SW_SHOWNORMAL);
        watchdog.End();
        // The load runs inside a posted message, as the editor's handler does.
        const auto load = [&] {
            if (!window.Load())
                stepFailed("the bare window's load", "was refused");
            closedAt = window.DialogReturnedAt();
            readAt = window.ReadAt();
            painted(window.Window());
        };
        const auto deliver = [&](MSG& m) {
            if (m.hwnd == window.Window() && m.message == WM_APP) {
                load();
                return;
            }
            TranslateMessage(&m);
            DispatchMessageW(&m);
        };
        for (int i = 0; i < 2; ++i) {
            pauseAsAUser(deliver);
            watchdog.Begin(steps[0][i]);
            done = false;
            timeLoad(
                paths[i], [&window] { PostMessageW(window.Window(), WM_APP, 0, 0); }, done, deliver);
            watchdog.End();
            times[i] = elapsed();
        }
    }
    for (const LoadTimes& t : times)
        std::printf("%.2f %.2f %.2f %.2f ", t.painted, t.closed, t.read, t.handler);
    std::printf("\n");
    return 0;
}

// Milliseconds from the process's creation (as Windows recorded it) to now.
double sinceProcessCreated()
{
    FILETIME created, exited, kernel, user, nowTime;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimePreciseAsFileTime(&nowTime);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    constexpr double TicksPerMs = 10000.0;  // FILETIME counts 100 ns
    return static_cast<double>(ticks(nowTime) - ticks(created)) / TicksPerMs;
}

// A key no control handles, pressed and let go as the keyboard would: the user's first key.
constexpr WORD ProbeKey = VK_F24;

void pressProbeKey(HWND window)
{
    SetForegroundWindow(window);
    INPUT keys[2] = {};
    for (INPUT& key : keys) {
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = ProbeKey;
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}

// Where the editor's start-up goes, in this process (which holds the editor's code): milliseconds
// from the process's creation to main, the window built, the form's handlers bound, the window
// shown and painted, then ready for input: a message posted right after it was shown taken (posted
// messages are taken in turn, so it waits for what start-up posted before it), and a key pressed
// then (keys are taken after every posted message, unless the window lets them in first); and every
// control made (the editor makes its hidden pages' controls in idle time after its first paint).
int startupSplit(bool editor)
{
    static Watchdog watchdog;
    const double entered = sinceProcessCreated();
    double built = 0, bound = 0, shown = 0, posted = -1, key = -1, allMade = -1;
    const auto settle = [&](HWND window, const std::function<bool()>& made, const std::function<void(MSG&)>& deliver) {
        PostMessageW(window, WM_NULL, 0, 0);
        pressProbeKey(window);
        watchdog.Begin("the start-up's probe message, probe key and idle work");
        while (posted < 0 || key < 0 || allMade < 0) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (posted < 0 && message.message == WM_NULL && message.hwnd == window)
                    posted = sinceProcessCreated();
                if (key < 0 && message.message == WM_KEYDOWN && message.wParam == ProbeKey)
                    key = sinceProcessCreated();
                deliver(message);
                if (allMade < 0 && made())
                    allMade = sinceProcessCreated();
            }
        }
        watchdog.End();
    };
    if (editor) {
        // The window makes its handlers and binds them as it is built.
        Win32MainWindow window(theDocument(), Win32Environment());
        built = bound = sinceProcessCreated();
        window.Show(SW_SHOWNORMAL);
        shown = sinceProcessCreated();
        settle(
            window.Window(), [&window] { return window.ControlWindow(AdvanceBoxName(AdvanceCount)) != nullptr; },
            [&window](MSG& m) { window.Deliver(m); });
    } else {
        BareWindow window;
        built = bound = sinceProcessCreated();
        window.Show(SW_SHOWNORMAL);
        shown = sinceProcessCreated();
        settle(
            window.Window(), [] { return true; },
            [](MSG& m) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            });
    }
    std::printf("%.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", entered, built, bound, shown, posted, key, allMade);
    return 0;
}

int writeFixtures(const std::filesystem::path& folder)
{
    LargeSave::Build().writeFile(folder, "first.sav");
    LargeSave::Build({false, 1}).writeFile(folder, "second.sav");
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: quorvane-wine-timings --startup PROGRAM.exe | --loads editor|bare A B | "
                         "--write-fixtures DIR\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"--startup" && argc == 3)
        return startup(argv[2]);
    if (mode == L"--loads" && argc == 5)
        return loads(std::wstring(argv[2]) == L"editor", argv[3], argv[4]);
    if (mode == L"--startup-split" && argc == 3)
        return startupSplit(std::wstring(argv[2]) == L"editor");
    if (mode == L"--write-fixtures" && argc == 3)
        return writeFixtures(argv[2]);
    return usage();
}
