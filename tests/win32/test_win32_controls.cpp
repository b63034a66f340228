// SPDX-License-Identifier: MIT
// The Win32 window in process: its layout, its keyboard, and the control operations and events the
// handlers rely on, driven by the messages that input would send.
#include "ErrorBoxControl.h"
#include "MainLayout.h"
#include "SaveDocument.h"
#include "UserEvent.h"
#include "WideText.h"
#include "Win32Dpi.h"
#include "Win32MainWindow.h"
#include "Win32OpenDialog.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs every message waiting, through the window's dialog keyboard as the program's loop does.
void pump(Win32MainWindow& window)
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        window.Deliver(message);
}

// The window active in this thread again, with its focus back, if another program's window took
// the activation meanwhile (other Wine programs of the test run share the desktop): input posted
// to no focus would reach no control.
void activate(Win32MainWindow& window)
{
    if (GetActiveWindow() != window.Window())
        SetActiveWindow(window.Window());
}

// Presses and releases a key on the control with the focus, as the keyboard would.
void press(Win32MainWindow& window, UINT key)
{
    activate(window);
    PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
    pump(window);
    PostMessageW(GetFocus(), WM_KEYUP, key, 1 | (LPARAM{3} << 30));
    pump(window);
}

void typeChar(Win32MainWindow& window, wchar_t c)
{
    activate(window);
    PostMessageW(GetFocus(), WM_CHAR, c, 1);
    pump(window);
}

void mnemonic(Win32MainWindow& window, wchar_t letter)
{
    activate(window);
    PostMessageW(GetFocus(), WM_SYSCHAR, letter, 1 | (LPARAM{1} << 29));
    pump(window);
}

std::wstring className(HWND w)
{
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return name;
}

// The text and title of the modal box the timer found, and whether it had the error icon.
struct SeenBox {
    std::wstring title;
    std::wstring text;
    bool errorIcon = false;
    int count = 0;
};
SeenBox* seenBox = nullptr;

BOOL CALLBACK findBox(HWND w, LPARAM)
{
    if (className(w) != L"#32770" || !IsWindowVisible(w))
        return TRUE;
    SeenBox& seen = *seenBox;
    wchar_t buffer[512] = {};
    GetWindowTextW(w, buffer, 512);
    seen.title = buffer;
    // The box's text is its static control with the id 0xFFFF; an icon is a static with SS_ICON.
    GetDlgItemTextW(w, 0xFFFF, buffer, 512);
    seen.text = buffer;
    seen.errorIcon = false;
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (className(c) == L"Static" && (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(c)
            && SendMessageW(c, STM_GETICON, 0, 0) != 0)
            seen.errorIcon = true;
    ++seen.count;
    // Closed as its OK button is.
    PostMessageW(w, WM_COMMAND, IDOK, 0);
    return FALSE;
}

void CALLBACK answerBox(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), findBox, 0);
}

// Answers every modal box opened while it lives, from a timer inside the box's own loop.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        seenBox = &seen;
        timer_ = SetTimer(nullptr, 0, 50, answerBox);
    }
    ~BoxAnswerer()
    {
        KillTimer(nullptr, timer_);
        seenBox = nullptr;
    }
    SeenBox seen;

private:
    UINT_PTR timer_;
};

// The rightmost column, counted from the left edge, that holds ink of the text colour (black) in what
// paint() draws into a white bitmap of the given size; 0 when there is none.
template <typename Paint>
int inkRight(int width, int height, Paint paint)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    paint(dc);
    GdiFlush();
    int right = 0;
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((pixels[y * width + x] & 0xFFFFFF) < 0x808080)
                right = std::max(right, x + 1);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return right;
}

// How far a control's text reaches as the control paints it, and as the text reaches unclipped in
// the control's font: equal when nothing of it is cut.
std::pair<int, int> paintedAndWholeText(HWND control, const std::wstring& text)
{
    RECT client{};
    GetClientRect(control, &client);
    const int painted = inkRight(client.right, client.bottom, [&](HDC dc) {
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    });
    const int whole = inkRight(client.right + 400, client.bottom, [&](HDC dc) {
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
    });
    return {painted, whole};
}

// The wrappers of the window's controls that the tests drive, by the design's names; they exist
// from the start, also for the hidden pages' controls.
struct Named {
    explicit Named(const Win32MainWindow& w)
        : seTurn(&w.Control<Win32SpinEdit>("seTurn"))
        , edtDate(&w.Control<Win32Edit>("edtDate"))
        , lblFileName(&w.Control<Win32Label>("lblFileName"))
        , lblDate(&w.Control<Win32Label>("lblDate"))
        , lbCiv(&w.Control<Win32ListBox>("lbCiv"))
        , lbCities(&w.Control<Win32ListBox>("lbCities"))
        , cbPlayer(&w.Control<Win32ComboBox>("cbPlayer"))
        , cbPlayer2(&w.Control<Win32ComboBox>("cbPlayer2"))
        , cbPlayer3(&w.Control<Win32ComboBox>("cbPlayer3"))
        , seCulture(&w.Control<Win32SpinEdit>("seCulture"))
    {
        for (int i = 1; i <= AdvanceCount; ++i)
            cb[static_cast<size_t>(i)] = &w.Control<Win32CheckBox>(AdvanceBoxName(i));
    }

    Win32SpinEdit* seTurn;
    Win32Edit* edtDate;
    Win32Label* lblFileName;
    Win32Label* lblDate;
    Win32ListBox* lbCiv;
    Win32ListBox* lbCities;
    Win32ComboBox* cbPlayer;
    Win32ComboBox* cbPlayer2;
    Win32ComboBox* cbPlayer3;
    Win32SpinEdit* seCulture;
    std::array<Win32CheckBox*, AdvanceCount + 1> cb{};  // cb[1] .. cb[82]
};

// Stands in for the handlers: runs, for each user event, what the test gives for the handler the
// layout binds it to ("btnLoadClick", "seTurnKeyUp"), and nothing for the others.
class StandInHandlers : public UserEventSink {
public:
    void Raise(const UserEvent& event) override
    {
        const LayoutControl& control = MainLayout().at(static_cast<size_t>(event.control));
        static const char* const suffixes[] = {"", "Click", "Change", "KeyUp"};
        const auto found = handlers.find(std::string(control.name) + suffixes[static_cast<int>(control.event)]);
        if (found != handlers.end())
            found->second(event);
    }
    bool PrepareSaveAndNextLoad() override { return preparation && preparation(); }
    bool SaveAndNextLoadUnprepared() const override { return unprepared; }

    std::map<std::string, std::function<void(const UserEvent&)>> handlers;
    std::function<bool()> preparation;  // the idle work's pieces; none without it
    bool unprepared = false;            // what SaveAndNextLoadUnprepared says after each event
};

class Win32Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<Win32MainWindow>(document, MainEnvironment{}, false);
        ui = std::make_unique<Named>(*window);
        for (const char* handler :
             {"btnLoadClick", "btnSaveClick", "btnResetDateClick", "lbCitiesClick", "btnSetCityInfoClick",
              "btnSumTotalClick", "btnUpdateAdvClick", "btnClearAllClick", "btnSelectAllClick"})
            standIn.handlers[handler] = [this, handler](const UserEvent&) { ran.push_back(handler); };
        standIn.handlers["seTurnKeyUp"] = [this](const UserEvent& e) {
            ran.push_back("seTurnKeyUp " + std::to_string(e.key));
        };
        standIn.handlers["cbPlayer2Change"] = [this](const UserEvent&) {
            ran.push_back("cbPlayer2Change " + ui->cbPlayer2->Text());
        };
        standIn.handlers["cbPlayerChange"] = [this](const UserEvent&) {
            ran.push_back("cbPlayerChange " + std::to_string(ui->cbPlayer->ItemIndex()) + " " + ui->cbPlayer->Text());
        };
        window->RouteEventsTo(&standIn);
        window->Show(SW_SHOWNORMAL);
        SetForegroundWindow(window->Window());
        activate(*window);
        pump(*window);
    }

    void TearDown() override
    {
        ui.reset();
        window.reset();
        pump0();
    }

    static void pump0()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }

    // The control's place in the window's scrolled client, at 96 dpi.
    RECT placeOf(HWND control) const
    {
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    void focus(HWND control)
    {
        SetFocus(control);
        pump(*window);
    }

    // The window's control of this name, and the wrappers of the other labels and spin edits.
    HWND control(const char* name) const { return window->ControlWindow(name); }
    Win32Label* label(const char* name) const { return &window->Control<Win32Label>(name); }
    Win32SpinEdit* spin(const char* name) const { return &window->Control<Win32SpinEdit>(name); }

    SaveDocument document;
    StandInHandlers standIn;
    std::unique_ptr<Win32MainWindow> window;
    std::unique_ptr<Named> ui;
    std::vector<std::string> ran;
};

TEST_F(Win32Window, StartsAsTheLayoutSays)
{
    wchar_t caption[128] = {};
    GetWindowTextW(window->Window(), caption, 128);
    EXPECT_STREQ(caption, L"Quorvane Savegame Editor Beta v0.32");
    ASSERT_EQ(window->Dpi(), 96) << "the test prefix runs at 96 dpi";

    RECT frame{};
    GetWindowRect(window->Window(), &frame);
    EXPECT_EQ(frame.right - frame.left, 729);
    EXPECT_EQ(frame.bottom - frame.top, 586);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window->Window(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    if (work.right - work.left >= 729 && work.bottom - work.top >= 586) {
        EXPECT_LE(std::abs((frame.left - work.left) - (work.right - frame.right)), 1);
        EXPECT_LE(std::abs((frame.top - work.top) - (work.bottom - frame.bottom)), 1);
    }

    EXPECT_EQ(window->CurrentPage(), 0);
    EXPECT_EQ(GetFocus(), control("btnLoad"));
    EXPECT_EQ(ui->seTurn->Text(), "0");
    EXPECT_EQ(ui->edtDate->Text(), "4000 B.C.");
    EXPECT_EQ(ui->lblFileName->Caption(), "File Name: ");
    EXPECT_EQ(ui->cbPlayer->Text(), "");
    EXPECT_EQ(ui->lbCiv->ItemIndex(), -1);
    for (size_t i = 1; i <= 82; ++i)
        EXPECT_FALSE(ui->cb[i]->Checked()) << i;
}

TEST_F(Win32Window, PlacesControlsAt96Dpi)
{
    struct Case {
        HWND control;
        RECT expected;
    };
    const Case cases[] = {
        {control("btnLoad"), {8, 8, 105, 33}},
        {control("btnSave"), {120, 8, 217, 33}},
        {control("btnResetDate"), {424, 8, 499, 33}},
        {ui->edtDate->Window(), {336, 40, 409, 61}},
        {control("TabbedNotebook1"), {8, 88, 713, 553}},
        // The spin edit is its edit and its up-down together.
        {ui->lbCiv->Window(), {8, 8, 161, 273}},
        {control("btnClearAll"), {408, 16, 513, 41}},
        {control("gbModern"), {488, 48, 641, 433}},
        {ui->cb[66]->Window(), {496, 72, 625, 89}},
        {ui->cb[82]->Window(), {496, 72 + 16 * 16, 625, 89 + 16 * 16}},
        {control("gbCityInfo"), {184, 48, 681, 417}},
        {control("btnSetCityInfo"), {584, 112, 673, 137}},
        {ui->lbCities->Window(), {8, 56, 177, 417}},
    };
    for (const Case& c : cases) {
        const RECT r = placeOf(c.control);
        EXPECT_EQ(r.left, c.expected.left) << GetDlgCtrlID(c.control);
        EXPECT_EQ(r.top, c.expected.top) << GetDlgCtrlID(c.control);
        EXPECT_EQ(r.right, c.expected.right) << GetDlgCtrlID(c.control);
        EXPECT_EQ(r.bottom, c.expected.bottom) << GetDlgCtrlID(c.control);
    }
    RECT edit = placeOf(ui->seTurn->Edit()), upDown = placeOf(ui->seTurn->UpDown());
    EXPECT_EQ(edit.left, 336);
    EXPECT_EQ(edit.top, 8);
    EXPECT_EQ(upDown.right, 336 + 73);
    EXPECT_EQ(upDown.bottom - upDown.top, 22);
    // Pages begin at 4, 24 in the notebook.
    const RECT page = placeOf(window->Page(1));
    EXPECT_EQ(page.left, 12);
    EXPECT_EQ(page.top, 112);
}

TEST_F(Win32Window, ScalesTheLayoutWithTheMonitorsDpi)
{
    RECT suggested{0, 0, 1458, 1172};
    SendMessageW(window->Window(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window->Dpi(), 192);
    const RECT r = placeOf(control("btnLoad"));
    EXPECT_EQ(r.left, 16);
    EXPECT_EQ(r.right - r.left, 194);
    EXPECT_EQ(r.bottom - r.top, 50);
    const RECT check = placeOf(ui->cb[2]->Window());
    EXPECT_EQ(check.top, 2 * (72 + 16));
    // The font doubles with the layout: a label's text is twice as high.
    RECT label{};
    GetWindowRect(ui->lblDate->Window(), &label);
    EXPECT_GE(label.bottom - label.top, 2 * 11);
}

// Without the dpi calls of Windows 10 the window takes its monitor's dpi (Windows 8.1), else the
// system's one dpi (Windows 7 and 8), and scales by it as by its own.
TEST(Win32DpiFallbacks, TheWindowScalesByTheDpiTheSystemCanTell)
{
    Win32Dpi::LaterCalls windows81;
    windows81.getDpiForMonitor = [](HMONITOR, int type, UINT* x, UINT* y) -> HRESULT {
        *x = *y = type == 0 ? 144 : 0;  // 150 % on the effective dpi alone
        return S_OK;
    };
    const Win32Dpi::LaterCalls windows7;
    struct Case {
        const char* system;
        const Win32Dpi::LaterCalls* calls;
        int dpi;
    };
    const Case cases[] = {{"Windows 8.1", &windows81, 144}, {"Windows 7", &windows7, Win32Dpi::OfSystem()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        Win32Dpi::UseCalls(*c.calls);
        {
            SaveDocument document;
            Win32MainWindow window(document, MainEnvironment{}, false);
            EXPECT_EQ(window.Dpi(), c.dpi);
            RECT button{};
            GetWindowRect(window.ControlWindow("btnLoad"), &button);
            EXPECT_EQ(button.right - button.left, MulDiv(97, c.dpi, 96));
            EXPECT_EQ(button.bottom - button.top, MulDiv(25, c.dpi, 96));
        }
        // The scroll bars' width at that dpi, from the system's at its own, is Windows 10's figure.
        for (const int index : {SM_CXVSCROLL, SM_CYHSCROLL})
            if (Win32Dpi::SystemCalls().getSystemMetricsForDpi) {
                EXPECT_EQ(Win32Dpi::SystemMetric(index, c.dpi),
                          Win32Dpi::SystemCalls().getSystemMetricsForDpi(index, static_cast<UINT>(c.dpi)));
            }
    }
    Win32Dpi::UseCalls(Win32Dpi::SystemCalls());
}

// A screen too small for the window at its dpi: the window comes up within the work area, its
// title bar at the top, and the scroll bars reach every control.
TEST(Win32SmallScreen, TheWindowIsKeptWithinTheWorkAreaAndScrolls)
{
    Win32Dpi::LaterCalls large;
    large.getDpiForWindow = [](HWND) -> UINT { return 192; };
    Win32Dpi::UseCalls(large);
    {
        SaveDocument document;
        Win32MainWindow window(document, MainEnvironment{}, false);
        window.Show(SW_SHOWNORMAL);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromWindow(window.Window(), MONITOR_DEFAULTTOPRIMARY), &monitor);
        const RECT& work = monitor.rcWork;
        ASSERT_LT(work.bottom - work.top, 2 * 586) << "the screen holds the window: no test of a small one";
        RECT frame{};
        GetWindowRect(window.Window(), &frame);
        EXPECT_EQ(frame.top, work.top);
        EXPECT_GE(frame.left, work.left);
        EXPECT_LE(frame.right, work.right);
        EXPECT_LE(frame.bottom, work.bottom);
        EXPECT_TRUE(GetWindowLongW(window.Window(), GWL_STYLE) & WS_VSCROLL);
        // Scrolled to the end, the notebook's bottom edge shows at the client's.
        SendMessageW(window.Window(), WM_VSCROLL, SB_BOTTOM, 0);
        RECT notebook{}, client{};
        GetWindowRect(window.ControlWindow("TabbedNotebook1"), &notebook);
        MapWindowPoints(nullptr, window.Window(), reinterpret_cast<POINT*>(&notebook), 2);
        GetClientRect(window.Window(), &client);
        EXPECT_EQ(notebook.bottom + 2 * 6, client.bottom);
    }
    Win32Dpi::UseCalls(Win32Dpi::SystemCalls());
}

// The tab order of the design: buttons, the tabs, the page showing, then the turn and date.
TEST_F(Win32Window, TabWalksTheDesignsOrderIntoThePageShowing)
{
    const auto walk = [this](HWND from, bool back, size_t steps) {
        std::vector<HWND> order;
        HWND at = from;
        for (size_t i = 0; i < steps; ++i) {
            at = GetNextDlgTabItem(window->Window(), at, back);
            order.push_back(at);
        }
        return order;
    };
    const std::vector<HWND> civilizations{control("btnSave"), control("TabbedNotebook1"), ui->lbCiv->Window(),
                                          ui->seTurn->Edit(), ui->edtDate->Window(),      control("btnResetDate"),
                                          control("btnLoad")};
    EXPECT_EQ(walk(control("btnLoad"), false, civilizations.size()), civilizations);

    window->ChoosePage(1);
    std::vector<HWND> advances{control("btnSave"), control("TabbedNotebook1")};
    for (size_t i = 1; i <= 82; ++i)
        advances.push_back(ui->cb[i]->Window());
    advances.insert(advances.end(), {ui->cbPlayer->Window(), control("btnUpdateAdv"), control("btnSelectAll"),
                                     control("btnClearAll"), ui->seTurn->Edit()});
    EXPECT_EQ(walk(control("btnLoad"), false, advances.size()), advances);

    window->ChoosePage(2);
    const std::vector<HWND> cities{control("TabbedNotebook1"),
                                   ui->lbCities->Window(),
                                   ui->seCulture->Edit(),
                                   spin("seFoodUse")->Edit(),
                                   spin("seFoodStore")->Edit(),
                                   spin("seProductWaste")->Edit(),
                                   spin("seProductEff")->Edit(),
                                   spin("seCorrupt")->Edit(),
                                   spin("seCommHappy")->Edit(),
                                   spin("seCommResearch")->Edit(),
                                   spin("seCommIncome")->Edit(),
                                   spin("seFoodTotal")->Edit(),
                                   spin("seProductTotal")->Edit(),
                                   spin("seCommTotal")->Edit(),
                                   control("btnSetCityInfo"),
                                   control("btnSumTotal"),
                                   ui->cbPlayer3->Window(),
                                   ui->cbPlayer2->Window(),
                                   ui->seTurn->Edit()};
    EXPECT_EQ(walk(control("btnSave"), false, cities.size()), cities);
    // Shift+Tab goes the other way.
    std::vector<HWND> back(cities.rbegin() + 1, cities.rend());
    back.push_back(control("btnSave"));
    EXPECT_EQ(walk(ui->seTurn->Edit(), true, back.size()), back);

    window->ChoosePage(3);
    EXPECT_EQ(walk(control("TabbedNotebook1"), false, 1), std::vector<HWND>{ui->seTurn->Edit()});
}

TEST_F(Win32Window, TabKeyMovesTheFocusAndLeavingClampsTheTurn)
{
    press(*window, VK_TAB);
    EXPECT_EQ(GetFocus(), control("btnSave"));
    focus(ui->seTurn->Edit());
    ui->seTurn->SetText("600");
    press(*window, VK_TAB);
    EXPECT_EQ(GetFocus(), ui->edtDate->Window());
    EXPECT_EQ(ui->seTurn->Text(), "539");
    // Only a real range clamps: a figure edit, and a text that reads as no integer, stay.
    window->ChoosePage(2);
    focus(ui->seCulture->Edit());
    ui->seCulture->SetText("-2147483648");
    press(*window, VK_TAB);
    EXPECT_EQ(ui->seCulture->Text(), "-2147483648");
    focus(ui->seTurn->Edit());
    ui->seTurn->SetText("-");
    press(*window, VK_TAB);
    EXPECT_EQ(ui->seTurn->Text(), "-");
}

TEST_F(Win32Window, ButtonsAnswerMnemonicsEnterAndSpaceButNotOnAHiddenPage)
{
    mnemonic(*window, L'l');
    mnemonic(*window, L'S');
    mnemonic(*window, L'r');
    mnemonic(*window, L'u');  // "&Update City Info" is on the Cities page, not showing
    EXPECT_EQ(ran, (std::vector<std::string>{"btnLoadClick", "btnSaveClick", "btnResetDateClick"}));

    ran.clear();
    window->ChoosePage(2);
    mnemonic(*window, L'u');
    focus(control("btnSumTotal"));
    press(*window, VK_RETURN);
    press(*window, VK_SPACE);
    EXPECT_EQ(ran, (std::vector<std::string>{"btnSetCityInfoClick", "btnSumTotalClick", "btnSumTotalClick"}));

    // Enter elsewhere presses nothing.
    ran.clear();
    focus(ui->edtDate->Window());
    press(*window, VK_RETURN);
    EXPECT_TRUE(ran.empty());
}

TEST_F(Win32Window, SpinEditTypingStepsAndKeyRelease)
{
    focus(ui->seTurn->Edit());
    ui->seTurn->SetText("");
    wchar_t separator[8] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    for (wchar_t c : std::wstring(L"1a2 3\r+-") + separator[0] + L"$")
        typeChar(*window, c);
    EXPECT_EQ(ui->seTurn->Text(), "123+-" + WideText::Narrow(std::wstring(1, separator[0])))
        << "letters, blanks, Enter and \"$\" are refused";
    EXPECT_EQ(ui->seTurn->RefusedCharacters(), 4);

    ui->seTurn->SetValue(538);
    ran.clear();
    press(*window, VK_UP);
    EXPECT_EQ(ui->seTurn->Text(), "539");
    press(*window, VK_UP);
    EXPECT_EQ(ui->seTurn->Text(), "539");
    // Every release runs the handler, after the key's own effect; a release whose press the window
    // never saw (the Enter that closed a box over it) does not.
    EXPECT_EQ(ran, (std::vector<std::string>{"seTurnKeyUp 38", "seTurnKeyUp 38"}));
    ran.clear();
    PostMessageW(GetFocus(), WM_KEYUP, VK_RETURN, 1 | (LPARAM{3} << 30));
    pump(*window);
    EXPECT_TRUE(ran.empty());
    press(*window, VK_SHIFT);
    EXPECT_EQ(ran, (std::vector<std::string>{"seTurnKeyUp 16"}));
    // Tab pressed in the page's last control goes up in the turn edit, where it moved the focus.
    ran.clear();
    focus(ui->lbCiv->Window());
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    pump(*window);
    PostMessageW(GetFocus(), WM_KEYUP, VK_TAB, 1 | (LPARAM{3} << 30));
    pump(*window);
    EXPECT_EQ(ran, (std::vector<std::string>{"seTurnKeyUp 9"}));

    // The up-down's buttons step without a key event; the figure edits wrap in 32 bits.
    window->ChoosePage(2);
    ui->seCulture->SetValue(2147483647);
    ran.clear();
    HWND upDown = ui->seCulture->UpDown();
    RECT r{};
    GetClientRect(upDown, &r);
    PostMessageW(upDown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, 2));
    PostMessageW(upDown, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, 2));
    pump(*window);
    EXPECT_EQ(ui->seCulture->Text(), "-2147483648");
    PostMessageW(upDown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, r.bottom - 2));
    PostMessageW(upDown, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, r.bottom - 2));
    pump(*window);
    EXPECT_EQ(ui->seCulture->Text(), "2147483647");
    EXPECT_TRUE(ran.empty());
}

// How many characters of its text, from the first, a spin edit shows in full.
size_t shownCharacters(const Win32SpinEdit& spin)
{
    const std::wstring text = WideText::Widen(spin.Text());
    RECT room{};
    SendMessageW(spin.Edit(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    HDC dc = GetDC(spin.Edit());
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(spin.Edit(), WM_GETFONT, 0, 0)));
    size_t shown = 0;
    while (shown < text.size()) {
        const std::wstring start = text.substr(0, shown + 1);
        if (Win32Label::TextSize(spin.Edit(), reinterpret_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT)), start).cx
            > room.right - room.left)
            break;
        ++shown;
    }
    SelectObject(dc, old);
    ReleaseDC(spin.Edit(), dc);
    return shown;
}

// At each dpi, with the longest values the fields hold: every label shows its text whole and ends
// before the control it names, the file name too; the figure edits wide enough for
// -2147483648 show it whole, the narrow ones its first seven characters, as the Qt window does.
TEST_F(Win32Window, TextsFitTheirControlsAt96120And144Dpi)
{
    window->ChoosePage(2);
    const std::pair<const Win32Label*, HWND> named[] = {
        {label("lblTurn"), ui->seTurn->Edit()},
        {label("lblDate"), ui->edtDate->Window()},
        {label("Label4"), ui->cbPlayer3->Window()},
        {label("lblCulture"), ui->seCulture->Edit()},
        {label("lblFoodUse"), spin("seFoodUse")->Edit()},
        {label("lblFoodStore"), spin("seFoodStore")->Edit()},
        {label("lblFoodTotal"), spin("seFoodTotal")->Edit()},
        {label("lblProductWaste"), spin("seProductWaste")->Edit()},
        {label("lblProductEff"), spin("seProductEff")->Edit()},
        {label("lblProductTotal"), spin("seProductTotal")->Edit()},
        {label("lblCorrupt"), spin("seCorrupt")->Edit()},
        {label("lblCommHappy"), spin("seCommHappy")->Edit()},
        {label("Label1"), spin("seCommResearch")->Edit()},
        {label("Label3"), spin("seCommIncome")->Edit()},
        {label("lblCommTotal"), spin("seCommTotal")->Edit()},
    };
    Win32SpinEdit* figures[] = {spin("seCulture"),      spin("seFoodUse"),      spin("seFoodStore"),
                                spin("seFoodTotal"),    spin("seProductWaste"), spin("seProductEff"),
                                spin("seProductTotal"), spin("seCorrupt"),      spin("seCommHappy"),
                                spin("seCommResearch"), spin("seCommIncome"),   spin("seCommTotal")};
    const char* fileNames[] = {
        "Z:\\home\\player\\.wine\\drive_c\\Games\\Saved Games of a Long Campaign\\AV1_untick1.sav",
        "C:\\Users\\Player\\Saves\\AV1_untick1.sav", "D:\\Games\\Saves\\WWWWWWWW.SAV"};
    const auto left = [](HWND control) {
        RECT r{};
        GetWindowRect(control, &r);
        return r.left;
    };
    for (const int dpi : {96, 120, 144}) {
        SCOPED_TRACE(dpi);
        RECT suggested{0, 0, MulDiv(729, dpi, 96), MulDiv(586, dpi, 96)};
        SendMessageW(window->Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        for (const auto& [label, control] : named) {
            const std::wstring caption = WideText::Widen(label->Caption());
            const auto [painted, whole] = paintedAndWholeText(label->Window(), caption);
            EXPECT_EQ(painted, whole) << label->Caption();
            RECT at{};
            GetWindowRect(label->Window(), &at);
            EXPECT_LT(at.right, left(control)) << label->Caption() << " runs under its control";
        }
        for (const char* name : fileNames) {
            ui->lblFileName->SetCaption(name);
            const auto [painted, whole] = paintedAndWholeText(ui->lblFileName->Window(), WideText::Widen(name));
            EXPECT_EQ(painted, whole) << name;
        }
        for (Win32SpinEdit* figure : figures) {
            figure->SetText("-2147483648");
            RECT whole{};
            GetWindowRect(figure->UpDown(), &whole);
            const bool wide = whole.right - left(figure->Edit()) >= MulDiv(89, dpi, 96);
            EXPECT_GE(shownCharacters(*figure), wide ? 11u : 7u) << GetDlgCtrlID(figure->Edit());
        }
    }
}

TEST_F(Win32Window, LabelsShowTheirTextAsItIsAndFitIt)
{
    RECT before{};
    GetWindowRect(ui->lblFileName->Window(), &before);
    ui->lblFileName->SetCaption("File Name: C:\\Saves\\R&D of a much longer name.SAV");
    RECT after{};
    GetWindowRect(ui->lblFileName->Window(), &after);
    EXPECT_GT(after.right - after.left, before.right - before.left);
    EXPECT_EQ(ui->lblFileName->Caption(), "File Name: C:\\Saves\\R&D of a much longer name.SAV");
    EXPECT_TRUE(GetWindowLongW(ui->lblFileName->Window(), GWL_STYLE) & SS_NOPREFIX);
}

TEST_F(Win32Window, UserSelectionRaisesTheEventWithThePickedItemShown)
{
    window->ChoosePage(1);
    for (const char* name : {"Romans", "Greeks", "Zulus"})
        ui->cbPlayer->AddItem(name);
    ui->cbPlayer->SelectItem(0);
    focus(ui->cbPlayer->Window());
    press(*window, VK_DOWN);
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.front(), "cbPlayerChange 1 Greeks");

    // A click on an item of the open list is one pick, with the item shown.
    ran.clear();
    SendMessageW(ui->cbPlayer->Window(), CB_SHOWDROPDOWN, TRUE, 0);
    pump(*window);
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetComboBoxInfo(ui->cbPlayer->Window(), &info));
    RECT item{};
    SendMessageW(info.hwndList, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    PostMessageW(info.hwndList, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(info.hwndList, WM_LBUTTONUP, 0, at);
    pump(*window);
    EXPECT_EQ(ran, std::vector<std::string>{"cbPlayerChange 2 Zulus"});
    EXPECT_FALSE(SendMessageW(ui->cbPlayer->Window(), CB_GETDROPPEDSTATE, 0, 0));

    // Typing into the field raises it too.
    ran.clear();
    typeChar(*window, L'x');
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.back().rfind("cbPlayerChange", 0), 0u);

    window->ChoosePage(2);
    ui->lbCities->AddRow("Rome");
    ui->lbCities->AddRow("Veii");
    ui->lbCities->SelectRow(0);
    ran.clear();
    focus(ui->lbCities->Window());
    press(*window, VK_DOWN);
    EXPECT_EQ(ran, (std::vector<std::string>{"lbCitiesClick"}));
    EXPECT_EQ(ui->lbCities->ItemIndex(), 1);
}

TEST_F(Win32Window, AListFilledByAHandlerIsDrawnWithItsScrollBarOnceTheHandlerReturns)
{
    // More rows than the civilization list shows; the list holds its drawing while they come.
    constexpr int Rows = 40;
    HWND list = ui->lbCiv->Window();
    standIn.handlers = {{"btnLoadClick", [&](const UserEvent&) {
                             for (int i = 0; i < Rows; ++i)
                                 ui->lbCiv->AddRow("Civ " + std::to_string(i));
                         }}};
    mnemonic(*window, L'l');

    SCROLLINFO after{sizeof(after), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &after));
    EXPECT_EQ(after.nMax, Rows - 1);
    EXPECT_GT(after.nPage, 0u);
    EXPECT_LT(static_cast<int>(after.nPage), Rows);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), Rows);
}

TEST_F(Win32Window, AnExceptionFromAHandlerIsShownInTheErrorBoxAndTheWindowGoesOn)
{
    standIn.handlers = {
        {"btnLoadClick", [](const UserEvent&) { throw std::runtime_error("Cannot open Z:\\missing.SAV"); }},
        {"btnSaveClick", [this](const UserEvent&) { ran.push_back("btnSaveClick"); }},
    };
    BoxAnswerer answerer;
    mnemonic(*window, L'l');
    EXPECT_EQ(answerer.seen.count, 1);
    EXPECT_EQ(answerer.seen.text, L"Cannot open Z:\\missing.SAV.");
    EXPECT_EQ(answerer.seen.title, L"win32_controls");
    EXPECT_TRUE(answerer.seen.errorIcon);
    mnemonic(*window, L's');
    EXPECT_EQ(ran, std::vector<std::string>{"btnSaveClick"});

    window->Controls().messages->ShowMessage("This file has been protected");
    EXPECT_EQ(answerer.seen.count, 2);
    EXPECT_EQ(answerer.seen.text, L"This file has been protected");
    EXPECT_FALSE(answerer.seen.errorIcon);
}

TEST_F(Win32Window, DateFieldIsSilver)
{
    HDC dc = GetDC(ui->edtDate->Window());
    const LRESULT brush = SendMessageW(GetParent(ui->edtDate->Window()), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(ui->edtDate->Window()));
    EXPECT_NE(brush, 0);
    EXPECT_EQ(GetBkColor(dc), RGB(192, 192, 192));
    LOGBRUSH logical{};
    GetObjectW(reinterpret_cast<HBRUSH>(brush), sizeof(logical), &logical);
    EXPECT_EQ(logical.lbColor, RGB(192, 192, 192));
    ReleaseDC(ui->edtDate->Window(), dc);
}

// Runs the thread's messages, timers included, until `done` or two seconds have passed.
template <typename Done>
void pumpUntil(Win32MainWindow& window, Done done)
{
    const ULONGLONG until = GetTickCount64() + 2000;
    while (!done() && GetTickCount64() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        pump(window);
    }
}

// The hidden pages' controls are made a few at a time once the window has shown itself, so that
// the user's first key or click does not wait for all of them. A handler that runs before they are
// all made finds them made all the same, and their bindings, made then from inside the handler,
// leave the running one in place.
TEST(Win32WindowStart, AHandlerBeforeTheHiddenPagesAreMadeFindsThemMade)
{
    SaveDocument document;
    Win32MainWindow window(document, MainEnvironment{}, false);
    StandInHandlers standIn;
    int clicks = 0;
    bool allMade = false;
    standIn.handlers["btnLoadClick"] = [&](const UserEvent&) {
        ++clicks;
        allMade = true;
        for (const char* name :
             {"cbPlayer", "cbPlayer3", "lbCities", "cb1", "cb82", "seCulture", "seCommTotal", "btnSetCityInfo"})
            allMade = allMade && window.ControlWindow(name);
        allMade = allMade && window.Control<Win32SpinEdit>("seCulture").Edit()
                  && window.Control<Win32CheckBox>("cb82").Window();
    };
    window.RouteEventsTo(&standIn);
    window.Show(SW_SHOWNORMAL);
    HWND load = window.ControlWindow("btnLoad");
    SendMessageW(load, BM_CLICK, 0, 0);  // before the window had any idle time
    EXPECT_TRUE(allMade);
    SendMessageW(load, BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 2);
}

// Idle time makes the hidden pages, then runs the handlers' idle work a piece at a time until a
// piece says none is left, and again after an event that leaves it to do anew.
TEST(Win32WindowStart, IdleTimeMakesThePagesThenRunsTheIdleWorkToItsEnd)
{
    SaveDocument document;
    Win32MainWindow window(document, MainEnvironment{}, false);
    StandInHandlers standIn;
    int pieces = 0;
    int loads = 0;
    standIn.handlers["btnLoadClick"] = [&](const UserEvent&) { ++loads; };
    standIn.preparation = [&] { return ++pieces % 3 != 0; };
    window.RouteEventsTo(&standIn);
    window.Show(SW_SHOWNORMAL);
    pumpUntil(window, [&] { return pieces == 3; });
    EXPECT_TRUE(window.ControlWindow("cb82"));
    EXPECT_EQ(pieces, 3);

    standIn.unprepared = true;
    SendMessageW(window.ControlWindow("btnLoad"), BM_CLICK, 0, 0);
    standIn.unprepared = false;
    pumpUntil(window, [&] { return pieces == 6; });
    EXPECT_EQ(pieces, 6);
    const ULONGLONG until = GetTickCount64() + 100;
    pumpUntil(window, [&] { return GetTickCount64() >= until; });
    EXPECT_EQ(pieces, 6) << "no piece after the last said none was left";
    EXPECT_EQ(loads, 1);
}

// The dialog shows the description alone ("Save Game", as the design names it) and applies the
// pattern between its last parentheses, every file without them.
TEST(Win32OpenDialogFilter, TheDescriptionShownThePatternApplied)
{
    const auto list = [](const wchar_t* shown, const wchar_t* pattern) {
        return std::wstring(shown) + L'\0' + pattern + L'\0';
    };
    EXPECT_EQ(Win32OpenDialog::FilterList("Save Game (*)"), list(L"Save Game", L"*"));
    EXPECT_EQ(Win32OpenDialog::FilterList("Saves (*.SAV;*.sav)"), list(L"Saves", L"*.SAV;*.sav"));
    EXPECT_EQ(Win32OpenDialog::FilterList("Anything"), list(L"Anything", L"*"));
    EXPECT_EQ(Win32OpenDialog::FilterList("(*.SAV)"), list(L"*.SAV", L"*.SAV"));
}

// The file-type box of the open dialog, as it shows, read from a timer inside the dialog's loop;
// the dialog is then cancelled.
std::wstring shownFileType;

BOOL CALLBACK readFileType(HWND w, LPARAM)
{
    if (className(w) != L"#32770" || !IsWindowVisible(w))
        return TRUE;
    constexpr int FileTypeBox = 0x470;  // cmb1 of the common dialog
    wchar_t text[128] = {};
    GetDlgItemTextW(w, FileTypeBox, text, 128);
    shownFileType = text;
    PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
    return FALSE;
}

TEST(Win32OpenDialogFilter, TheDialogShowsSaveGame)
{
    Win32OpenDialog dialog;
    dialog.SetFilter("Save Game (*)");
    shownFileType.clear();
    const UINT_PTR timer = SetTimer(
        nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), readFileType, 0); });
    EXPECT_FALSE(dialog.Execute());
    KillTimer(nullptr, timer);
    EXPECT_EQ(shownFileType, L"Save Game");
}

}  // namespace

namespace {

TEST_F(Win32Window, ScrollBarsOnlyWhileTheClientAreaIsTooSmall)
{
    const auto bars = [this] {
        const LONG style = GetWindowLongW(window->Window(), GWL_STYLE);
        return std::pair<bool, bool>((style & WS_HSCROLL) != 0, (style & WS_VSCROLL) != 0);
    };
    RECT client{};
    GetClientRect(window->Window(), &client);
    EXPECT_EQ(bars(), std::make_pair(client.right < 721, client.bottom < 559)) << client.right << "x" << client.bottom;
    SetWindowPos(window->Window(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(bars(), std::make_pair(true, true));
    // Scrolled to the far end, the notebook's right edge shows at the client's.
    SendMessageW(window->Window(), WM_HSCROLL, SB_BOTTOM, 0);
    RECT notebook{};
    GetWindowRect(control("TabbedNotebook1"), &notebook);
    MapWindowPoints(nullptr, window->Window(), reinterpret_cast<POINT*>(&notebook), 2);
    GetClientRect(window->Window(), &client);
    EXPECT_EQ(notebook.right + 8, client.right);
    SetWindowPos(window->Window(), nullptr, 0, 0, 729, 586, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(window->Window(), &client);
    EXPECT_EQ(bars(), std::make_pair(client.right < 721, client.bottom < 559)) << client.right << "x" << client.bottom;
    GetWindowRect(control("btnLoad"), &notebook);
    MapWindowPoints(nullptr, window->Window(), reinterpret_cast<POINT*>(&notebook), 2);
    EXPECT_EQ(notebook.left, 8) << "back at the start once everything fits";
}

TEST_F(Win32Window, TheWheelScrollsAWindowTooSmallForItsControls)
{
    const auto top = [this] {
        RECT at{};
        GetWindowRect(control("btnLoad"), &at);
        MapWindowPoints(nullptr, window->Window(), reinterpret_cast<POINT*>(&at), 2);
        return at.top;
    };
    const auto wheel = [](HWND over, UINT message, int delta) {
        // A control that does not scroll passes the wheel on to its parents, up to the window.
        SendMessageW(over, message, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))), 0);
    };
    ASSERT_EQ(top(), 8);
    wheel(control("btnLoad"), WM_MOUSEWHEEL, WHEEL_DELTA);
    EXPECT_EQ(top(), 8) << "everything fits: nothing to scroll";

    SetWindowPos(window->Window(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    wheel(control("btnLoad"), WM_MOUSEWHEEL, -WHEEL_DELTA);
    const int down = top();
    EXPECT_LT(down, 8) << "a notch towards the user scrolls down";
    wheel(control("btnLoad"), WM_MOUSEWHEEL, -WHEEL_DELTA / 2);
    EXPECT_EQ(top(), down) << "half a notch waits for the other half";
    wheel(control("btnLoad"), WM_MOUSEWHEEL, -WHEEL_DELTA / 2);
    EXPECT_LT(top(), down);
    for (int i = 0; i < 100; ++i)
        wheel(control("btnLoad"), WM_MOUSEWHEEL, WHEEL_DELTA);
    EXPECT_EQ(top(), 8) << "back at the top, and no further";

    SetWindowPos(window->Window(), nullptr, 0, 0, 729, 586, SWP_NOMOVE | SWP_NOZORDER);
}

}  // namespace
