// SPDX-License-Identifier: MIT
#pragma once

#include "MainControls.h"
#include "MainLayout.h"
#include "Win32CheckBox.h"
#include "Win32ComboBox.h"
#include "Win32Edit.h"
#include "Win32Label.h"
#include "Win32ListBox.h"
#include "Win32MessageBox.h"
#include "Win32OpenDialog.h"
#include "Win32SpinEdit.h"
#include "Win32WaitCursor.h"
#include "WindowKeyPresses.h"

#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

struct LayoutControl;
struct SaveDocument;
struct UserEvent;
class MadeControl;
class TfrmMain;
class UserEventSink;

// The editor's main window on the Win32 API: the layout drawn at 96 dpi, scaled by the monitor's
// dpi, with the keyboard of a dialog (IsDialogMessage) and a notebook of four pages. It owns the
// handlers (TfrmMain) and raises each control's user event there, as the layout binds it, inside
// RunHandler so that no exception reaches Windows. Its code is in three files, each using only those
// after it: the messages and the binding of the controls' events (Win32MainWindowMessages.cpp), the
// building (Win32MainWindowBuilding.cpp), and the dpi and the scrolling (Win32MainWindowScaling.cpp).
class Win32MainWindow {
public:
    // quitOnClose: closing the window ends the thread's message loop (the program's window does).
    Win32MainWindow(SaveDocument& document, const MainEnvironment& environment, bool quitOnClose = true);
    ~Win32MainWindow();
    Win32MainWindow(const Win32MainWindow&) = delete;
    Win32MainWindow& operator=(const Win32MainWindow&) = delete;

    [[nodiscard]] TfrmMain& handlers() const { return *handlers_; }
    // The controls the handlers use, as this window made them.
    [[nodiscard]] const MainControls& Controls() const { return controls_; }
    // For a test of the window alone: the user events go to `sink`, and the idle work is its,
    // instead of the handlers'; null gives them to the handlers again.
    void RouteEventsTo(UserEventSink* sink) { sink_ = sink; }

    // Shows the window; the first time, centred on the work area of its monitor and kept within it.
    void Show(int showCommand);
    // Runs the message loop with the dialog keyboard until the loop is told to quit.
    [[nodiscard]] int RunMessageLoop();
    // Delivers one message of the thread's loop, through the dialog keyboard.
    void Deliver(MSG& message);

    [[nodiscard]] HWND Window() const { return window_; }
    [[nodiscard]] int Dpi() const { return dpi_; }
    // The page showing, counted from 0, and the page shown by the tabs.
    [[nodiscard]] int CurrentPage() const;
    [[nodiscard]] HWND Page(int i) const { return pages_[static_cast<size_t>(i)]; }
    // Turns the notebook to page i as a click on its tab would.
    void ChoosePage(int i);

    // The window of the layout's control of this name ("btnLoad", "cb12"); null while its page is
    // not made. A name the layout does not hold throws std::out_of_range.
    [[nodiscard]] HWND ControlWindow(std::string_view name) const;
    // Its wrapper, for a control of a kind the handlers use (Win32SpinEdit, Win32ComboBox, ...),
    // which exists from the start; std::bad_variant_access for another kind.
    template <typename Wrapper>
    [[nodiscard]] Wrapper& Control(std::string_view name) const
    {
        return *std::get<std::unique_ptr<Wrapper>>(wrappers_.at(indexOf(name)));
    }

private:
    // What a control needs besides its place when the layout is applied.
    enum class Kind { Plain, Label, Spin, Combo, List, Notebook };
    struct Placed {
        HWND window;
        RECT at;  // at 96 dpi, in its parent
        Kind kind;
        Win32SpinEdit* spin;
    };
    // A control of a hidden page, made after the window's first paint: its index in the layout, its
    // page's, and its place in the page at 96 dpi.
    struct Later {
        int index;
        int page;
        RECT at;
    };
    using Wrapper = std::variant<std::monostate, std::unique_ptr<Win32Label>, std::unique_ptr<Win32SpinEdit>,
                                 std::unique_ptr<Win32Edit>, std::unique_ptr<Win32ListBox>,
                                 std::unique_ptr<Win32ComboBox>, std::unique_ptr<Win32CheckBox>>;

    // What the building, the messages and the scaling share; sizes at 96 dpi: the client area the
    // layout was drawn for, a spin edit's up-down.
    static constexpr SIZE ClientExtent{MainClientWidth, MainClientHeight};
    static constexpr COLORREF Silver = RGB(192, 192, 192);
    static constexpr int UpDownWidth = 16;
    static constexpr int EditFrame = 2;         // an edit's sunken frame, which a spin edit's up-down covers
    static constexpr int ShownAtStartPage = 0;  // the notebook's page showing at start-up

    [[nodiscard]] static size_t indexOf(std::string_view name) { return static_cast<size_t>(LayoutIndex(name)); }

    // ---- building (Win32MainWindowBuilding.cpp) ----
    // Makes the window, with windowProcedure for its messages, the controls but the hidden pages',
    // their wrappers and the handlers on them.
    void build(WNDPROC windowProcedure, SaveDocument& document, const MainEnvironment& environment);
    // Makes the controls of the layout but the hidden pages', and a wrapper for every control of a
    // kind the handlers use.
    void buildControls();
    // Makes the hidden pages' controls not made yet for about forMs (one at least) and, once all
    // are made, gives the wrappers their windows; true while some are left.
    bool makeLaterPieces(double forMs);
    // at: in the parent window, at 96 dpi.
    HWND makeControl(const LayoutControl& control, HWND parent, RECT at);
    HWND make(const wchar_t* windowClass, const wchar_t* text, DWORD style, DWORD exStyle, HWND parent, RECT at,
              Kind kind = Kind::Plain);
    HWND pane(HWND parent, RECT at);
    // The wrapper for the row's control, its window (null for one made later) given when there.
    Wrapper makeWrapper(const LayoutControl& control, HWND made);
    void attach(Wrapper& wrapper, HWND made);
    // The operations the handlers use on a wrapper.
    static MadeControl operationsOf(const Wrapper& wrapper);
    void makeHandlers(SaveDocument& document, const MainEnvironment& environment);

    // ---- messages (Win32MainWindowMessages.cpp) ----
    // Binds each made control's notifications to its wrapper and its user event, as the layout
    // gives it, to raise(); run again once the later pages are made, it binds only what is new.
    void bindEvents();
    // makeLaterPieces, and once the pages are whole their events bound and the idle work begun.
    bool buildLaterPieces(double forMs);
    // Makes all the hidden pages' controls not made yet, as buildLaterPieces (later calls do nothing).
    void buildLaterPages();
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void command(WORD id, WORD code);
    LRESULT notify(const NMHDR& header);
    void showPage(int i);
    // Runs the event's handler behind the error box, then the idle work it leaves after a timer.
    void raise(const UserEvent& event);
    // Has the handlers' idle work (TfrmMain::PrepareSaveAndNextLoad) begun anew once the paint of
    // what changed has come, a timer later.
    void schedulePreparation();
    // One piece of the idle work (the hidden pages' controls, then the handlers' idle work), unless
    // (mayWait) the user's keys or clicks wait to be taken.
    void idleStep(bool mayWait);
    // Where the user events go and whose idle work runs: the handlers, or what a test routed them to.
    [[nodiscard]] UserEventSink& sink() const;
    // Runs work behind the error box, then draws the lists it filled.
    void run(const std::function<void()>& work);

    // ---- the dpi and the scrolling (Win32MainWindowScaling.cpp) ----
    [[nodiscard]] int scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }
    // Where a control of this kind placed at (96 dpi) stands at the window's dpi: a combo box's
    // window holds its open list too.
    [[nodiscard]] RECT scaledFrame(const RECT& at, Kind kind) const;
    // What a control needs besides its place: item heights, the notebook's shape.
    void settle(const Placed& p);
    void applyLayout();
    void updateFont();
    void updateScrollBars();
    void scrollTo(int x, int y);
    void scrolled(int bar, WORD request);
    void wheeled(int bar, int delta);

    bool quitOnClose_;
    bool shownBefore_ = false;
    bool updatingBars_ = false;
    HWND window_ = nullptr;
    HWND client_ = nullptr;
    HWND notebook_ = nullptr;
    std::array<HWND, 4> pages_{};
    int dpi_ = 96;
    HFONT font_ = nullptr;
    HBRUSH silver_ = nullptr;
    HWND lastFocus_ = nullptr;
    int scrollX_ = 0, scrollY_ = 0;
    int wheelRest_ = 0;  // the part of a notch a fine wheel has turned so far
    WORD nextId_ = 0;
    std::vector<Placed> placed_;
    std::vector<HWND> made_;         // by layout index
    std::vector<Wrapper> wrappers_;  // by layout index
    std::vector<bool> bound_;        // by layout index: its events are bound
    std::vector<Later> later_;
    size_t laterMade_ = 0;         // of later_
    bool preparationDue_ = false;  // the handlers' idle work has pieces left to do
    std::map<WORD, std::function<void(WORD)>> commands_;
    std::map<HWND, Win32SpinEdit*> upDowns_;
    std::map<HWND, HWND> upDownOf_;  // of each spin edit's EDIT, until its Win32SpinEdit is made
    std::vector<HWND> pushButtons_;
    WindowKeyPresses keyPresses_;
    Win32MessageBox boxes_;
    Win32OpenDialog openDialog_;
    Win32WaitCursor waitCursor_;
    MainControls controls_;
    std::unique_ptr<TfrmMain> handlers_;
    UserEventSink* sink_ = nullptr;
};
