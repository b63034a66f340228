// SPDX-License-Identifier: MIT
#pragma once

#include "MainControls.h"
#include "Win32CheckBox.h"
#include "Win32ComboBox.h"
#include "Win32Edit.h"
#include "Win32Label.h"
#include "Win32ListBox.h"
#include "Win32MessageBox.h"
#include "Win32OpenDialog.h"
#include "Win32WaitCursor.h"
#include "Win32SpinEdit.h"
#include "WindowKeyPresses.h"

#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct LayoutControl;

// The editor's main window on the Win32 API: the layout drawn at 96 dpi, scaled by the monitor's
// dpi, with the keyboard of a dialog (IsDialogMessage), a notebook of four pages, and the twelve
// events raised only by the user, each run inside RunHandler so that no exception reaches Windows.
class Win32MainWindow {
public:
    // The handled events; any left empty does nothing.
    struct Events {
        std::function<void()> btnLoadClick, btnSaveClick, btnResetDateClick;
        std::function<void(int key, unsigned shift)> seTurnKeyUp;
        std::function<void()> lbCitiesClick, cbPlayer2Change, btnSetCityInfoClick, btnSumTotalClick;
        std::function<void()> cbPlayerChange, btnUpdateAdvClick, btnClearAllClick, btnSelectAllClick;
        // Idle work once the window has shown itself at start, with its later pages made, and
        // once it has shown a load (a timer, after the paint).
        std::function<void()> afterShown;
    };

    // quitOnClose: closing the window ends the thread's message loop (the program's window does).
    explicit Win32MainWindow(bool quitOnClose = true);
    ~Win32MainWindow();
    Win32MainWindow(const Win32MainWindow&) = delete;
    Win32MainWindow& operator=(const Win32MainWindow&) = delete;

    void SetEvents(Events events) { events_ = std::move(events); }
    [[nodiscard]] MainControls Controls();
    [[nodiscard]] ErrorBoxControl& Errors() { return boxes_; }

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

    // The controls, named as the design names them.
    HWND btnLoad = nullptr, btnSave = nullptr, btnResetDate = nullptr, TabbedNotebook1 = nullptr;
    HWND btnUpdateAdv = nullptr, btnSelectAll = nullptr, btnClearAll = nullptr;
    HWND btnSumTotal = nullptr, btnSetCityInfo = nullptr;
    HWND gbAncient = nullptr, gbMiddle = nullptr, gbIndustrial = nullptr, gbModern = nullptr, gbCityInfo = nullptr;
    std::unique_ptr<Win32Label> lblFilesize, lblFileName, lblTurn, lblDate;
    std::unique_ptr<Win32Label> lblcreator, lblUpdateDate, lblEmail, lblURL;
    std::unique_ptr<Win32SpinEdit> seTurn;
    std::unique_ptr<Win32Edit> edtDate;
    std::unique_ptr<Win32ListBox> lbCiv, lbCities;
    std::unique_ptr<Win32ComboBox> cbPlayer, cbPlayer2, cbPlayer3;
    std::array<std::unique_ptr<Win32CheckBox>, 83> cb;  // cb[1] .. cb[82]
    std::unique_ptr<Win32Label> Label2, Label4;
    std::unique_ptr<Win32SpinEdit> seCulture, seFoodUse, seFoodStore, seFoodTotal, seProductWaste, seProductEff,
        seProductTotal, seCorrupt, seCommHappy, seCommResearch, seCommIncome, seCommTotal;
    std::unique_ptr<Win32Label> lblCulture, lblFoodUse, lblFoodStore, lblFoodTotal, lblProductWaste, lblProductEff,
        lblProductTotal, lblCorrupt, lblCommHappy, Label1, Label3, lblCommTotal;

private:
    // What a control needs besides its place when the layout is applied.
    enum class Kind { Plain, Label, Spin, Combo, List, Notebook };
    struct Placed {
        HWND window;
        RECT at;  // at 96 dpi, in its parent
        Kind kind;
        Win32SpinEdit* spin;
    };

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void command(WORD id, WORD code);
    LRESULT notify(const NMHDR& header);

    // A control of a hidden page, made after the window's first paint: its index in the layout, its
    // page's, and its place in the page at 96 dpi.
    struct Later {
        int index;
        int page;
        RECT at;
    };

    // Makes the controls of the layout but the hidden pages', and fills the members from them.
    void buildControls();
    // Makes the hidden pages' controls (once; later calls do nothing) and hands them to the members.
    void buildLaterPages();
    // at: in the parent window, at 96 dpi.
    HWND makeControl(const LayoutControl& control, HWND parent, RECT at);
    // The member that holds a control made from the layout, in the type the window gives it.
    static void keep(HWND& member, HWND made, const LayoutControl& control);
    void keep(std::unique_ptr<Win32SpinEdit>& member, HWND made, const LayoutControl& control);
    template <typename Control>
    static void keep(std::unique_ptr<Control>& member, HWND made, const LayoutControl& control);
    static void attach(HWND& member, HWND made);
    void attach(std::unique_ptr<Win32SpinEdit>& member, HWND made);
    template <typename Control>
    static void attach(std::unique_ptr<Control>& member, HWND made);
    void bindHandledEvents();

    HWND make(const wchar_t* windowClass, const wchar_t* text, DWORD style, DWORD exStyle, HWND parent,
              RECT at, Kind kind = Kind::Plain);
    HWND pane(HWND parent, RECT at);
    // The box's notifications reach it, and its user events run the handler (none when null).
    template <typename Control>
    void bindEvents(Control& control, UserEventGate& gate, std::function<void()>* handler);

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
    void showPage(int i);
    void run(const std::function<void()>& handler);

    bool quitOnClose_;
    bool shownBefore_ = false;
    bool updatingBars_ = false;
    HWND window_ = nullptr;
    HWND client_ = nullptr;
    std::array<HWND, 4> pages_{};
    int dpi_ = 96;
    HFONT font_ = nullptr;
    HBRUSH silver_ = nullptr;
    HWND lastFocus_ = nullptr;
    int scrollX_ = 0, scrollY_ = 0;
    int wheelRest_ = 0;  // the part of a notch a fine wheel has turned so far
    WORD nextId_;
    std::vector<Placed> placed_;
    std::vector<HWND> made_;  // by layout index
    std::vector<Later> later_;
    std::map<WORD, std::function<void(WORD)>> commands_;
    std::map<HWND, Win32SpinEdit*> upDowns_;
    std::map<HWND, HWND> upDownOf_;  // of each spin edit's EDIT, until its Win32SpinEdit is made
    std::vector<HWND> pushButtons_;
    Events events_;
    WindowKeyPresses keyPresses_;
    Win32MessageBox boxes_;
    Win32OpenDialog openDialog_;
    Win32WaitCursor waitCursor_;
};
