// SPDX-License-Identifier: MIT
// The window of the layout, made in its tab walk and scaled by the monitor's dpi, and the messages
// that become the twelve events.
#include "Win32MainWindow.h"
#include "LayoutMembers.h"
#include "MainLayout.h"
#include "Version.h"
#include "WideText.h"
#include "Win32ControlFont.h"
#include "Win32Dpi.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

const wchar_t* const WindowClass = L"QuorvaneEditorWindow";
const wchar_t* const PaneClass = L"QuorvaneEditorPane";

using Layout = LayoutControl::Kind;

// At 96 dpi: the outer size of the window, and the client area the layout was drawn for.
constexpr SIZE OuterSize{MainOuterWidth, MainOuterHeight};
constexpr SIZE ClientExtent{MainClientWidth, MainClientHeight};
constexpr POINT PageOrigin{NotebookPageLeft, NotebookPageTop};
constexpr int RowHeight = 13;
constexpr int ComboListRows = 8;
constexpr int UpDownWidth = 16;
constexpr int SpinTextMargin = 1;  // between a spin edit's frame and its text, either side
constexpr int EditFrame = 2;       // an edit's sunken frame, which a spin edit's up-down covers
constexpr COLORREF Silver = RGB(192, 192, 192);
constexpr WORD FirstControlId = 100;  // clear of IDOK and IDCANCEL, which the dialog keyboard sends
constexpr int ScrollLine = 16;
constexpr UINT BuildLaterPagesMessage = WM_APP;
// Timers come after the paint of what a handler changed, so this one's work waits for it.
constexpr UINT_PTR AfterShownTimer = 1;
constexpr UINT AfterShownDelayMs = 30;
constexpr int ShownAtStartPage = 0;  // the notebook's page showing at start-up

RECT rect(int x, int y, int width, int height)
{
    return RECT{x, y, x + width, y + height};
}

LRESULT CALLBACK paneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // The panes hold controls only; their notifications are the window's.
        return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void registerClasses()
{
    static const bool registered = [] {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
        InitCommonControlsEx(&controls);
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW main{};
        main.cbSize = sizeof(main);
        main.lpfnWndProc = DefWindowProcW;
        main.hInstance = instance;
        main.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        main.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        main.lpszClassName = WindowClass;
        main.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        RegisterClassExW(&main);
        WNDCLASSEXW pane = main;
        pane.lpfnWndProc = paneProc;
        pane.lpszClassName = PaneClass;
        pane.hIcon = nullptr;
        RegisterClassExW(&pane);
        return true;
    }();
    (void)registered;
}

} // namespace

Win32MainWindow::Win32MainWindow(bool quitOnClose)
    : quitOnClose_(quitOnClose), nextId_(FirstControlId)
{
    registerClasses();
    silver_ = CreateSolidBrush(Silver);
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, WindowClass, WideText::Widen(WindowCaption).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                              CW_USEDEFAULT, OuterSize.cx, OuterSize.cy, nullptr, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    if (!window_)
        throw std::runtime_error("The main window could not be created");
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc));
    dpi_ = Win32Dpi::OfWindow(window_);
    boxes_.SetOwner(window_);
    openDialog_.SetOwner(window_);
    updateFont();

    client_ = pane(window_, rect(0, 0, ClientExtent.cx, ClientExtent.cy));
    // Every control is made where it stands; applyLayout moves them when the dpi changes.
    buildControls();
    bindHandledEvents();
    SetWindowPos(window_, nullptr, 0, 0, scale(OuterSize.cx), scale(OuterSize.cy),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    updateScrollBars();
}

Win32MainWindow::~Win32MainWindow()
{
    if (IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    // The subclasses go with their edits.
    if (font_)
        DeleteObject(font_);
    DeleteObject(silver_);
}

HWND Win32MainWindow::make(const wchar_t* windowClass, const wchar_t* text, DWORD style, DWORD exStyle, HWND parent,
                           RECT at, Kind kind)
{
    const WORD id = nextId_++;
    // Made where it stands at the window's dpi: under Wine a later move of each control costs a
    // third as much again as its making.
    RECT frame = scaledFrame(at, kind);
    if (kind == Kind::Label) {
        const SIZE size = Win32Label::TextSize(parent, font_, text);
        frame.right = frame.left + size.cx;
        frame.bottom = frame.top + size.cy;
    } else if (kind == Kind::Spin) {
        frame = Win32SpinEdit::EditPart(frame, scale(UpDownWidth), scale(EditFrame));
    }
    HWND w = CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, frame.left, frame.top,
                             frame.right - frame.left, frame.bottom - frame.top, parent,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (!w)
        throw std::runtime_error("A control of the main window could not be created");
    SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    placed_.push_back({w, at, kind, nullptr});
    settle(placed_.back());
    return w;
}

HWND Win32MainWindow::pane(HWND parent, RECT at)
{
    // WS_EX_CONTROLPARENT: the dialog keyboard walks into the pane's controls.
    return make(PaneClass, L"", WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, parent, at);
}

template <typename Control>
void Win32MainWindow::bindEvents(Control& control, UserEventGate& gate, std::function<void()>* handler)
{
    if (!control.Window())
        return;  // its page is made later
    if (handler)
        gate.SetHandler([this, handler] { run(*handler); });
    commands_[static_cast<WORD>(GetDlgCtrlID(control.Window()))] = [&control](WORD code) { control.Notified(code); };
}

// The controls are made in the layout's tab walk: the dialog keyboard follows the order of making.
// The hidden pages' controls wait for the window's first paint (buildLaterPages): they are most of
// the window's controls, and each costs most of a millisecond to make under Wine. Within a page the
// order of making is the walk's still, so the keyboard's order is the same.
void Win32MainWindow::buildControls()
{
    const std::vector<LayoutControl>& layout = MainLayout();
    made_.assign(layout.size(), nullptr);
    for (int i : MainTabWalk()) {
        const LayoutControl& control = layout[static_cast<size_t>(i)];
        // Group boxes and the notebook hold no windows: what stands in them is a child of the page or
        // the client area they stand in, moved by their place.
        int page = LayoutControl::None;
        POINT at{control.x, control.y};
        for (int p = control.parent; p != LayoutControl::None; p = layout[static_cast<size_t>(p)].parent) {
            const LayoutControl& holder = layout[static_cast<size_t>(p)];
            if (holder.kind == Layout::Page) {
                page = p;
                break;
            }
            at.x += holder.x;
            at.y += holder.y;
        }
        if (page != LayoutControl::None && layout[static_cast<size_t>(page)].tabOrder != ShownAtStartPage) {
            later_.push_back({i, page, rect(at.x, at.y, control.width, control.height)});
            continue;
        }
        HWND parent = page == LayoutControl::None ? client_ : made_[static_cast<size_t>(page)];
        made_[static_cast<size_t>(i)] = makeControl(control, parent, rect(at.x, at.y, control.width, control.height));
    }
    BindLayoutMembers(*this, [&](std::string_view name, auto& member) {
        const auto i = static_cast<size_t>(LayoutIndex(name));
        keep(member, made_[i], layout[i]);
    });
}

void Win32MainWindow::buildLaterPages()
{
    if (later_.empty())
        return;
    const std::vector<LayoutControl>& layout = MainLayout();
    for (const Later& c : later_)
        made_[static_cast<size_t>(c.index)] =
            makeControl(layout[static_cast<size_t>(c.index)], made_[static_cast<size_t>(c.page)], c.at);
    later_.clear();
    BindLayoutMembers(*this, [&](std::string_view name, auto& member) {
        attach(member, made_[static_cast<size_t>(LayoutIndex(name))]);
    });
    bindHandledEvents();
}

HWND Win32MainWindow::makeControl(const LayoutControl& control, HWND parent, RECT at)
{
    const std::wstring caption = WideText::Widen(control.caption);
    switch (control.kind) {
    case Layout::Button: {
        HWND b = make(WC_BUTTONW, caption.c_str(), WS_TABSTOP | BS_PUSHBUTTON, 0, parent, at);
        pushButtons_.push_back(b);
        return b;
    }
    case Layout::Label:
        // SS_NOPREFIX: a label shows its text as it is; a file name with "&" in it included. One
        // line: a text a pixel too wide for it is clipped, never wrapped out of sight.
        return make(WC_STATICW, caption.c_str(), SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, parent, at, Kind::Label);
    case Layout::SpinEdit: {
        HWND edit = make(WC_EDITW, caption.c_str(), WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, parent, at,
                         Kind::Spin);
        // No UDS_SETBUDDYINT: the text is ours to decide.
        const RECT upDown = Win32SpinEdit::UpDownPart(scaledFrame(at, Kind::Spin), scale(UpDownWidth));
        upDownOf_[edit] = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE, upDown.left, upDown.top,
                                          upDown.right - upDown.left, upDown.bottom - upDown.top, parent, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
        return edit;
    }
    case Layout::Edit:
        return make(WC_EDITW, caption.c_str(), WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, parent, at);
    case Layout::ComboBox:
        // The window's height is the field's and the open list's together.
        return make(WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, parent, at,
                    Kind::Combo);
    case Layout::ListBox:
        return make(WC_LISTBOXW, L"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE,
                    parent, at, Kind::List);
    case Layout::CheckBox:
        return make(WC_BUTTONW, caption.c_str(), WS_TABSTOP | BS_AUTOCHECKBOX | BS_NOTIFY, 0, parent, at);
    case Layout::GroupBox:
        return make(WC_BUTTONW, caption.c_str(), BS_GROUPBOX, 0, parent, at);
    case Layout::Notebook:
        // Made before its pages, which put their tabs in it.
        TabbedNotebook1 = make(WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPSIBLINGS, 0, parent, at, Kind::Notebook);
        return TabbedNotebook1;
    case Layout::Page: {
        // Each page fills the notebook below its tabs, and only the chosen one shows.
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(caption.c_str());
        SendMessageW(TabbedNotebook1, TCM_INSERTITEMW, static_cast<WPARAM>(control.tabOrder),
                     reinterpret_cast<LPARAM>(&item));
        HWND page = pane(parent, at);
        if (control.tabOrder != ShownAtStartPage)
            ShowWindow(page, SW_HIDE);
        pages_.at(static_cast<size_t>(control.tabOrder)) = page;
        return page;
    }
    }
    throw std::logic_error("A control of the layout has no kind");
}

void Win32MainWindow::keep(HWND& member, HWND made, const LayoutControl&)
{
    member = made;
}

// A control made later gets its wrapper now, without its windows, so that Controls() hands out the
// same wrappers before its page is made as after.
void Win32MainWindow::keep(std::unique_ptr<Win32SpinEdit>& member, HWND made, const LayoutControl& control)
{
    member = std::make_unique<Win32SpinEdit>(nullptr, nullptr);
    if (control.minValue != control.maxValue)
        member->SetRange(control.minValue, control.maxValue);
    if (made)
        attach(member, made);
}

template <typename Control>
void Win32MainWindow::keep(std::unique_ptr<Control>& member, HWND made, const LayoutControl&)
{
    member = std::make_unique<Control>(made);
}

void Win32MainWindow::attach(HWND& member, HWND made)
{
    if (!member)
        member = made;
}

void Win32MainWindow::attach(std::unique_ptr<Win32SpinEdit>& member, HWND made)
{
    if (member->Edit())
        return;
    const HWND upDown = upDownOf_.at(made);
    upDownOf_.erase(made);
    member->Attach(made, upDown);
    for (Placed& p : placed_)
        if (p.window == made)
            p.spin = member.get();
    upDowns_[upDown] = member.get();
}

template <typename Control>
void Win32MainWindow::attach(std::unique_ptr<Control>& member, HWND made)
{
    if (!member->Window())
        member->Attach(made);
}

void Win32MainWindow::bindHandledEvents()
{
    const std::pair<HWND, std::function<void()>*> clicks[] = {
        {btnLoad, &events_.btnLoadClick},           {btnSave, &events_.btnSaveClick},
        {btnResetDate, &events_.btnResetDateClick}, {btnUpdateAdv, &events_.btnUpdateAdvClick},
        {btnSelectAll, &events_.btnSelectAllClick}, {btnClearAll, &events_.btnClearAllClick},
        {btnSetCityInfo, &events_.btnSetCityInfoClick}, {btnSumTotal, &events_.btnSumTotalClick},
    };
    // Run again once the later pages are made: it binds what is made, and binding twice is harmless.
    for (const auto& [b, handler] : clicks) {
        if (!b)
            continue;  // its page is made later
        commands_[static_cast<WORD>(GetDlgCtrlID(b))] = [this, b, handler](WORD code) {
            // A button on a hidden page cannot be pressed, not even by its mnemonic.
            if (code != BN_CLICKED || !IsWindowVisible(b))
                return;
            run(*handler);
            if (handler == &events_.btnLoadClick && events_.afterShown)
                SetTimer(window_, AfterShownTimer, AfterShownDelayMs, nullptr);
        };
    }
    bindEvents(*lbCiv, lbCiv->Click(), nullptr);
    bindEvents(*cbPlayer, cbPlayer->Change(), &events_.cbPlayerChange);
    bindEvents(*cbPlayer2, cbPlayer2->Change(), &events_.cbPlayer2Change);
    bindEvents(*lbCities, lbCities->Click(), &events_.lbCitiesClick);
    bindEvents(*cbPlayer3, cbPlayer3->Change(), nullptr);
    seTurn->SetKeyUpHandler([this](int key, unsigned shift) {
        run([&] {
            if (events_.seTurnKeyUp)
                events_.seTurnKeyUp(key, shift);
        });
    }, &keyPresses_);
}

MainControls Win32MainWindow::Controls()
{
    MainControls c;
    c.lblFilesize = lblFilesize.get();
    c.lblFileName = lblFileName.get();
    c.seTurn = seTurn.get();
    c.edtDate = edtDate.get();
    c.lbCiv = lbCiv.get();
    c.cbPlayer = cbPlayer.get();
    for (size_t i = 1; i < cb.size(); ++i)
        c.cb[i] = cb[i].get();
    c.cbPlayer2 = cbPlayer2.get();
    c.lbCities = lbCities.get();
    c.cbPlayer3 = cbPlayer3.get();
    c.figures = {seCulture.get(), seFoodTotal.get(), seProductTotal.get(), seCommTotal.get(), seFoodUse.get(),
                 seFoodStore.get(), seProductWaste.get(), seProductEff.get(), seCorrupt.get(), seCommHappy.get(),
                 seCommResearch.get(), seCommIncome.get()};
    c.messages = &boxes_;
    c.errors = &boxes_;
    c.OpenDialog1 = &openDialog_;
    c.waitCursor = &waitCursor_;
    return c;
}

void Win32MainWindow::updateFont()
{
    HFONT old = font_;
    font_ = CreateWin32ControlFont(dpi_);
    for (const Placed& p : placed_)
        SendMessageW(p.window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (old)
        DeleteObject(old);
}

RECT Win32MainWindow::scaledFrame(const RECT& at, Kind kind) const
{
    RECT frame{scale(at.left), scale(at.top), scale(at.right), scale(at.bottom)};
    // The window's height is the field's and the open list's together.
    if (kind == Kind::Combo)
        frame.bottom += scale(RowHeight * ComboListRows + 2);
    return frame;
}

void Win32MainWindow::settle(const Placed& p)
{
    switch (p.kind) {
    case Kind::Combo: {
        const int h = scale(p.at.bottom - p.at.top);
        // The field's height, without the box's own border of three pixels above and below.
        SendMessageW(p.window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), h - 6);
        SendMessageW(p.window, CB_SETITEMHEIGHT, 0, scale(RowHeight));
        SendMessageW(p.window, CB_SETMINVISIBLE, ComboListRows, 0);
        break;
    }
    case Kind::List:
        SendMessageW(p.window, LB_SETITEMHEIGHT, 0, scale(RowHeight));
        break;
    case Kind::Notebook: {
        const int w = scale(p.at.right - p.at.left), h = scale(p.at.bottom - p.at.top);
        // The tabs draw their frame and row only: the pages lie under the notebook in the window
        // order (it comes before them in the tab order) and must show through it.
        HRGN shape = CreateRectRgn(0, 0, w, h);
        HRGN hole = CreateRectRgn(scale(PageOrigin.x), scale(PageOrigin.y), w - scale(PageOrigin.x),
                                  h - scale(PageOrigin.x));
        CombineRgn(shape, shape, hole, RGN_DIFF);
        DeleteObject(hole);
        SetWindowRgn(p.window, shape, TRUE);
        break;
    }
    case Kind::Spin: {
        // The edit's own margins take three or four of the few pixels a figure has: one is enough.
        const WORD margin = static_cast<WORD>(scale(SpinTextMargin));
        SendMessageW(p.window, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, margin));
        // The edit's right frame lies under its up-down: the edit shows all but that strip, so the
        // up-down shows whole whichever of the two draws last.
        RECT edit{};
        GetWindowRect(p.window, &edit);
        SetWindowRgn(p.window, CreateRectRgn(0, 0, edit.right - edit.left - scale(EditFrame), edit.bottom - edit.top),
                     TRUE);
        break;
    }
    case Kind::Plain:
    case Kind::Label:
        break;
    }
}

void Win32MainWindow::applyLayout()
{
    for (const Placed& p : placed_) {
        const RECT frame = scaledFrame(p.at, p.kind);
        if (p.kind == Kind::Spin)
            p.spin->Place(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                          scale(UpDownWidth), scale(EditFrame));
        else if (p.kind == Kind::Label)
            SetWindowPos(p.window, nullptr, frame.left, frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        else
            SetWindowPos(p.window, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        settle(p);
    }
    for (const Placed& p : placed_)
        if (p.kind == Kind::Label)
            Win32Label(p.window).FitToText();
}

void Win32MainWindow::updateScrollBars()
{
    // The client area as it would be without bars; a bar takes room from the other direction.
    RECT client{};
    GetClientRect(window_, &client);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    const int barWidth = Win32Dpi::SystemMetric(SM_CXVSCROLL, dpi_);
    const int barHeight = Win32Dpi::SystemMetric(SM_CYHSCROLL, dpi_);
    int width = client.right + ((style & WS_VSCROLL) ? barWidth : 0);
    int height = client.bottom + ((style & WS_HSCROLL) ? barHeight : 0);
    const SIZE extent{scale(ClientExtent.cx), scale(ClientExtent.cy)};
    bool horizontal = width < extent.cx;
    bool vertical = height < extent.cy;
    if (horizontal && !vertical)
        vertical = height - barHeight < extent.cy;
    if (vertical && !horizontal)
        horizontal = width - barWidth < extent.cx;
    if (horizontal)
        height -= barHeight;
    if (vertical)
        width -= barWidth;
    const auto set = [this](int bar, bool shown, int range, int page) {
        SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE, 0, shown ? range - 1 : 0, static_cast<UINT>(shown ? page : 0), 0, 0};
        SetScrollInfo(window_, bar, &info, TRUE);
        ShowScrollBar(window_, bar, shown);
    };
    set(SB_HORZ, horizontal, extent.cx, width);
    set(SB_VERT, vertical, extent.cy, height);
    const int maxX = horizontal ? static_cast<int>(extent.cx - width) : 0;
    const int maxY = vertical ? static_cast<int>(extent.cy - height) : 0;
    scrollTo(std::clamp(scrollX_, 0, std::max(0, maxX)), std::clamp(scrollY_, 0, std::max(0, maxY)));
}

void Win32MainWindow::scrollTo(int x, int y)
{
    scrollX_ = x;
    scrollY_ = y;
    SetScrollPos(window_, SB_HORZ, x, TRUE);
    SetScrollPos(window_, SB_VERT, y, TRUE);
    SetWindowPos(client_, nullptr, -x, -y, scale(ClientExtent.cx), scale(ClientExtent.cy), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32MainWindow::scrolled(int bar, WORD request)
{
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(window_, bar, &info);
    int pos = info.nPos;
    const int page = static_cast<int>(info.nPage);
    switch (request) {
    case SB_LINEUP: pos -= scale(ScrollLine); break;
    case SB_LINEDOWN: pos += scale(ScrollLine); break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = info.nTrackPos; break;
    case SB_TOP: pos = info.nMin; break;
    case SB_BOTTOM: pos = info.nMax; break;
    default: return;
    }
    pos = std::clamp(pos, 0, std::max(0, info.nMax + 1 - page));
    if (bar == SB_HORZ)
        scrollTo(pos, scrollY_);
    else
        scrollTo(scrollX_, pos);
}

void Win32MainWindow::wheeled(int bar, int delta)
{
    // A wheel over any control that does not scroll itself reaches the window, which scrolls as a
    // page does: the vertical bar, or the horizontal one when only it shows.
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    if (bar == SB_VERT && !(style & WS_VSCROLL))
        bar = SB_HORZ;
    if (!(style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)))
        return;
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    wheelRest_ += delta;
    const int notches = wheelRest_ / WHEEL_DELTA;
    wheelRest_ %= WHEEL_DELTA;
    if (notches == 0)
        return;
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(window_, bar, &info);
    const int page = static_cast<int>(info.nPage);
    const int step = lines == WHEEL_PAGESCROLL ? page : static_cast<int>(lines) * scale(ScrollLine);
    const int pos = std::clamp(info.nPos - notches * step, 0, std::max(0, info.nMax + 1 - page));
    if (bar == SB_HORZ)
        scrollTo(pos, scrollY_);
    else
        scrollTo(scrollX_, pos);
}

int Win32MainWindow::CurrentPage() const
{
    for (size_t i = 0; i < pages_.size(); ++i)
        if (IsWindowVisible(pages_[i]))
            return static_cast<int>(i);
    return -1;
}

void Win32MainWindow::ChoosePage(int i)
{
    SendMessageW(TabbedNotebook1, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
    showPage(i);
}

void Win32MainWindow::showPage(int i)
{
    buildLaterPages();  // no page shows before its controls are made
    for (size_t p = 0; p < pages_.size(); ++p)
        ShowWindow(pages_[p], static_cast<int>(p) == i ? SW_SHOWNA : SW_HIDE);
}

void Win32MainWindow::Show(int showCommand)
{
    if (!shownBefore_) {
        shownBefore_ = true;
        RECT frame{};
        GetWindowRect(window_, &frame);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
        const RECT& work = monitor.rcWork;
        // Centred on the work area, and kept within it: on a screen too small for the window at its
        // dpi (1366 x 768 at 125 %, with the taskbar) its title bar and every edge stay where the
        // user reaches them, and the scroll bars reach every control.
        const int w = static_cast<int>(std::min(frame.right - frame.left, work.right - work.left));
        const int h = static_cast<int>(std::min(frame.bottom - frame.top, work.bottom - work.top));
        const int x = std::max(work.left, work.left + (work.right - work.left - w) / 2);
        const int y = std::max(work.top, work.top + (work.bottom - work.top - h) / 2);
        SetWindowPos(window_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    // Posted messages are taken before input: no key or click reaches the window before its later
    // pages are made.
    if (!later_.empty())
        PostMessageW(window_, BuildLaterPagesMessage, 0, 0);
}

void Win32MainWindow::Deliver(MSG& message)
{
    keyPresses_.Saw(message);
    if (!IsWindow(window_) || !IsDialogMessageW(window_, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    keyPresses_.Delivered(message);
}

int Win32MainWindow::RunMessageLoop()
{
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        Deliver(message);
    return static_cast<int>(message.wParam);
}

void Win32MainWindow::run(const std::function<void()>& handler)
{
    if (handler)
        RunHandler(boxes_, handler);
    // The lists a handler filled are drawn once it is done.
    for (Win32ListBox* list : {lbCiv.get(), lbCities.get()})
        if (list)
            list->ReleaseRedraw();
}

void Win32MainWindow::command(WORD id, WORD code)
{
    const auto found = commands_.find(id);
    if (found != commands_.end())
        found->second(code);
}

LRESULT Win32MainWindow::notify(const NMHDR& header)
{
    if (header.hwndFrom == TabbedNotebook1 && header.code == TCN_SELCHANGE) {
        showPage(static_cast<int>(SendMessageW(TabbedNotebook1, TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    if (header.code == UDN_DELTAPOS) {
        const auto found = upDowns_.find(header.hwndFrom);
        if (found != upDowns_.end()) {
            found->second->UpDownClicked(reinterpret_cast<const NMUPDOWN&>(header).iDelta);
            return TRUE;  // the up-down keeps its own position
        }
    }
    return 0;
}

LRESULT CALLBACK Win32MainWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    try {
        return self->handle(message, wParam, lParam);
    } catch (...) {
        // The handlers run inside RunHandler; nothing else here throws, and nothing may reach Windows.
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT Win32MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        command(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_NOTIFY:
        return notify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CTLCOLOREDIT:
        if (edtDate && reinterpret_cast<HWND>(lParam) == edtDate->Window()) {
            auto dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, Silver);
            SetTextColor(dc, RGB(0, 0, 0));  // dark themes' light text would not read on silver
            return reinterpret_cast<LRESULT>(silver_);
        }
        break;
    case DM_GETDEFID: {
        // Enter presses the push button that has the focus, as in a dialog.
        HWND focus = GetFocus();
        if (std::find(pushButtons_.begin(), pushButtons_.end(), focus) != pushButtons_.end())
            return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(window_, focus))
                lastFocus_ = focus;
        } else {
            SetFocus(lastFocus_ && IsWindow(lastFocus_) && IsWindowVisible(lastFocus_) ? lastFocus_ : btnLoad);
        }
        return 0;
    case WM_SIZE:
        // Showing or hiding a bar resizes the client area again.
        if (!updatingBars_) {
            updatingBars_ = true;
            updateScrollBars();
            updatingBars_ = false;
        }
        return 0;
    case WM_HSCROLL:
        scrolled(SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        scrolled(SB_VERT, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        wheeled(SB_VERT, GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_MOUSEHWHEEL:  // tilted right is a positive delta, as scrolling down is a negative one
        wheeled(SB_HORZ, -GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        updateFont();
        applyLayout();
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        updateScrollBars();
        return 0;
    }
    case BuildLaterPagesMessage:
        buildLaterPages();
        if (events_.afterShown)
            SetTimer(window_, AfterShownTimer, AfterShownDelayMs, nullptr);
        return 0;
    case WM_TIMER:
        if (wParam != AfterShownTimer)
            break;
        KillTimer(window_, AfterShownTimer);
        run(events_.afterShown);
        return 0;
    case WM_DESTROY:
        if (quitOnClose_)
            PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}
