// SPDX-License-Identifier: MIT
// The Windows window's building: the window, the controls of the layout, made in its tab walk where
// they stand at the monitor's dpi, their wrappers in layout order, and the handlers on them.
#include "Win32MainWindow.h"

#include "MadeControl.h"
#include "Main.h"
#include "MainLayout.h"
#include "UserEvent.h"
#include "Version.h"
#include "WideText.h"
#include "Win32ControlFont.h"
#include "Win32Dpi.h"

#include <commctrl.h>

#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace {

const wchar_t* const WindowClass = L"QuorvaneEditorWindow";
const wchar_t* const PaneClass = L"QuorvaneEditorPane";

using LayoutKind = LayoutControl::Kind;

// At 96 dpi: the outer size of the window.
constexpr SIZE OuterSize{MainOuterWidth, MainOuterHeight};
constexpr WORD FirstControlId = 100;  // clear of IDOK and IDCANCEL, which the dialog keyboard sends

RECT rect(int x, int y, int width, int height)
{
    return RECT{x, y, x + width, y + height};
}

double millisecondsNow()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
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

}  // namespace

void Win32MainWindow::build(WNDPROC windowProcedure, SaveDocument& document, const MainEnvironment& environment)
{
    registerClasses();
    nextId_ = FirstControlId;
    silver_ = CreateSolidBrush(Silver);
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, WindowClass, WideText::Widen(WindowCaption).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, OuterSize.cx,
                              OuterSize.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_)
        throw std::runtime_error("The main window could not be created");
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProcedure));
    dpi_ = Win32Dpi::OfWindow(window_);
    boxes_.SetOwner(window_);
    openDialog_.SetOwner(window_);
    updateFont();

    client_ = pane(window_, rect(0, 0, ClientExtent.cx, ClientExtent.cy));
    // Every control is made where it stands; applyLayout moves them when the dpi changes.
    buildControls();
    makeHandlers(document, environment);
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

HWND Win32MainWindow::ControlWindow(std::string_view name) const
{
    return made_.at(indexOf(name));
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

// The controls are made in the layout's tab walk: the dialog keyboard follows the order of making.
// The hidden pages' controls wait for the window's first paint and are then made a few at a time
// in idle time (makeLaterPieces): they are most of the window's controls, and each costs most of a
// millisecond to make under Wine, so making them at once kept the user's first key or click waiting
// 130 ms. Within a page the order of making is the walk's still, so the keyboard's order is the same. Their wrappers
// exist from the start, so that the handlers are given the same controls before those pages are made as after.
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
            if (holder.kind == LayoutKind::Page) {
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
    for (size_t i = 0; i < layout.size(); ++i)
        wrappers_.push_back(makeWrapper(layout[i], made_[i]));
}

bool Win32MainWindow::makeLaterPieces(double forMs)
{
    const std::vector<LayoutControl>& layout = MainLayout();
    const double until = millisecondsNow() + forMs;
    while (laterMade_ < later_.size()) {
        const Later& c = later_[laterMade_++];
        made_[static_cast<size_t>(c.index)] =
            makeControl(layout[static_cast<size_t>(c.index)], made_[static_cast<size_t>(c.page)], c.at);
        if (millisecondsNow() >= until)
            break;
    }
    if (laterMade_ < later_.size())
        return true;
    for (const Later& c : later_)
        attach(wrappers_[static_cast<size_t>(c.index)], made_[static_cast<size_t>(c.index)]);
    later_.clear();
    laterMade_ = 0;
    return false;
}

HWND Win32MainWindow::makeControl(const LayoutControl& control, HWND parent, RECT at)
{
    const std::wstring caption = WideText::Widen(control.caption);
    switch (control.kind) {
    case LayoutKind::Button: {
        HWND b = make(WC_BUTTONW, caption.c_str(), WS_TABSTOP | BS_PUSHBUTTON, 0, parent, at);
        pushButtons_.push_back(b);
        return b;
    }
    case LayoutKind::Label:
        // SS_NOPREFIX: a label shows its text as it is; a file name with "&" in it included. One
        // line: a text a pixel too wide for it is clipped, never wrapped out of sight.
        return make(WC_STATICW, caption.c_str(), SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, parent, at, Kind::Label);
    case LayoutKind::SpinEdit: {
        HWND edit =
            make(WC_EDITW, caption.c_str(), WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, parent, at, Kind::Spin);
        // No UDS_SETBUDDYINT: the text is ours to decide.
        const RECT upDown = Win32SpinEdit::UpDownPart(scaledFrame(at, Kind::Spin), scale(UpDownWidth));
        upDownOf_[edit] = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE, upDown.left, upDown.top,
                                          upDown.right - upDown.left, upDown.bottom - upDown.top, parent, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
        return edit;
    }
    case LayoutKind::Edit:
        return make(WC_EDITW, caption.c_str(), WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, parent, at);
    case LayoutKind::ComboBox:
        // The window's height is the field's and the open list's together.
        return make(WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, parent, at,
                    Kind::Combo);
    case LayoutKind::ListBox:
        return make(WC_LISTBOXW, L"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE,
                    parent, at, Kind::List);
    case LayoutKind::CheckBox:
        return make(WC_BUTTONW, caption.c_str(), WS_TABSTOP | BS_AUTOCHECKBOX | BS_NOTIFY, 0, parent, at);
    case LayoutKind::GroupBox:
        return make(WC_BUTTONW, caption.c_str(), BS_GROUPBOX, 0, parent, at);
    case LayoutKind::Notebook:
        // Made before its pages, which put their tabs in it.
        notebook_ = make(WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPSIBLINGS, 0, parent, at, Kind::Notebook);
        return notebook_;
    case LayoutKind::Page: {
        // Each page fills the notebook below its tabs, and only the chosen one shows.
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(caption.c_str());
        SendMessageW(notebook_, TCM_INSERTITEMW, static_cast<WPARAM>(control.tabOrder),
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

Win32MainWindow::Wrapper Win32MainWindow::makeWrapper(const LayoutControl& control, HWND made)
{
    switch (control.kind) {
    case LayoutKind::Label:
        return std::make_unique<Win32Label>(made);
    case LayoutKind::SpinEdit: {
        Wrapper wrapper = std::make_unique<Win32SpinEdit>(nullptr, nullptr);
        if (control.minValue != control.maxValue)
            std::get<std::unique_ptr<Win32SpinEdit>>(wrapper)->SetRange(control.minValue, control.maxValue);
        if (made)
            attach(wrapper, made);
        return wrapper;
    }
    case LayoutKind::Edit:
        return std::make_unique<Win32Edit>(made);
    case LayoutKind::ComboBox:
        return std::make_unique<Win32ComboBox>(made);
    case LayoutKind::ListBox:
        return std::make_unique<Win32ListBox>(made);
    case LayoutKind::CheckBox:
        return std::make_unique<Win32CheckBox>(made);
    case LayoutKind::Button:
    case LayoutKind::GroupBox:
    case LayoutKind::Notebook:
    case LayoutKind::Page:
        break;
    }
    return {};
}

void Win32MainWindow::attach(Wrapper& wrapper, HWND made)
{
    if (auto* spin = std::get_if<std::unique_ptr<Win32SpinEdit>>(&wrapper)) {
        const HWND upDown = upDownOf_.at(made);
        upDownOf_.erase(made);
        (*spin)->Attach(made, upDown);
        for (Placed& p : placed_)
            if (p.window == made)
                p.spin = spin->get();
        upDowns_[upDown] = spin->get();
        return;
    }
    std::visit(
        [made](auto& control) {
            using Held = std::decay_t<decltype(control)>;
            if constexpr (!std::is_same_v<Held,
                                          std::monostate> && !std::is_same_v<Held, std::unique_ptr<Win32SpinEdit>>)
                control->Attach(made);
        },
        wrapper);
}

MadeControl Win32MainWindow::operationsOf(const Wrapper& wrapper)
{
    return std::visit(
        [](const auto& control) -> MadeControl {
            if constexpr (std::is_same_v<std::decay_t<decltype(control)>, std::monostate>)
                return {};
            else
                return control.get();
        },
        wrapper);
}

void Win32MainWindow::makeHandlers(SaveDocument& document, const MainEnvironment& environment)
{
    std::vector<MadeControl> made;
    for (const Wrapper& wrapper : wrappers_)
        made.push_back(operationsOf(wrapper));
    controls_ = MakeMainControls(made, {&boxes_, &boxes_, &openDialog_, &waitCursor_});
    handlers_ = std::make_unique<TfrmMain>(document, controls_, environment);
}
