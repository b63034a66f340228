// SPDX-License-Identifier: MIT
// The Windows window's messages: the window made and its controls' notifications bound to their
// user events as the layout gives them, the dialog keyboard and the message loop, the notebook's
// pages, the idle work after the paint, the showing and the activation.
#include "Win32MainWindow.h"

#include "Main.h"
#include "MainLayout.h"
#include "MonitorWorkArea.h"
#include "UserEvent.h"

#include <commctrl.h>

#include <algorithm>

namespace {

using LayoutKind = LayoutControl::Kind;
using Event = LayoutControl::Event;

// One piece of the idle work: the hidden pages' controls, then the handlers' idle work.
constexpr UINT IdleStepMessage = WM_APP;
// Timers come after the paint of what a handler changed, so this one's work waits for it.
constexpr UINT_PTR AfterShownTimer = 1;
constexpr UINT AfterShownDelayMs = 30;
// Takes up the idle work again once the user's keys or clicks that made it stop have been taken.
constexpr UINT_PTR IdleResumeTimer = 2;
constexpr UINT IdleResumeDelayMs = 1;
// How long one piece of the hidden pages' making may take: under Wine a control costs most of a
// millisecond, so a key or click waits for a few of them at most.
constexpr double LaterPiecesMs = 4.0;

// A key or a mouse button the user pressed waits in the thread's queue. Mouse moves do not count:
// a pointer passing over the window would keep the idle work from ever going on.
bool userInputWaiting()
{
    return (HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEBUTTON)) & (QS_KEY | QS_MOUSEBUTTON)) != 0;
}

}  // namespace

Win32MainWindow::Win32MainWindow(SaveDocument& document, const MainEnvironment& environment, bool quitOnClose)
    : quitOnClose_(quitOnClose)
{
    build(windowProc, document, environment);
    bindEvents();
}

void Win32MainWindow::bindEvents()
{
    const std::vector<LayoutControl>& layout = MainLayout();
    bound_.resize(layout.size());
    for (size_t i = 0; i < layout.size(); ++i) {
        HWND made = made_[i];
        if (!made || bound_[i])
            continue;  // its page is made later, or it is bound: a binding that may be running stays
        bound_[i] = true;
        const LayoutControl& control = layout[i];
        const UserEvent event{static_cast<int>(i)};
        const WORD id = static_cast<WORD>(GetDlgCtrlID(made));
        // A box's notifications go to it; the user events it lets through raise the row's event.
        const auto bindBox = [&](auto& box, UserEventGate& gate, Event raised) {
            if (control.event == raised)
                gate.SetHandler([this, event] { raise(event); });
            commands_[id] = [&box](WORD code) { box.Notified(code); };
        };
        switch (control.kind) {
        case LayoutKind::Button:
            if (control.event != Event::Click)
                break;
            commands_[id] = [this, made, event](WORD code) {
                // A button on a hidden page cannot be pressed, not even by its mnemonic.
                if (code == BN_CLICKED && IsWindowVisible(made))
                    raise(event);
            };
            break;
        case LayoutKind::ListBox: {
            Win32ListBox& list = *std::get<std::unique_ptr<Win32ListBox>>(wrappers_[i]);
            bindBox(list, list.Click(), Event::Click);
            break;
        }
        case LayoutKind::ComboBox: {
            Win32ComboBox& box = *std::get<std::unique_ptr<Win32ComboBox>>(wrappers_[i]);
            bindBox(box, box.Change(), Event::Change);
            break;
        }
        case LayoutKind::SpinEdit:
            if (control.event == Event::KeyUp)
                std::get<std::unique_ptr<Win32SpinEdit>>(wrappers_[i])
                    ->SetKeyUpHandler(
                        [this, event](int key, unsigned shift) {
                            raise({event.control, key, shift});
                        },
                        &keyPresses_);
            break;
        case LayoutKind::Label:
        case LayoutKind::Edit:
        case LayoutKind::CheckBox:
        case LayoutKind::GroupBox:
        case LayoutKind::Notebook:
        case LayoutKind::Page:
            break;
        }
    }
}

bool Win32MainWindow::buildLaterPieces(double forMs)
{
    const bool pending = !later_.empty();
    if (makeLaterPieces(forMs))
        return true;
    if (pending) {
        bindEvents();
        schedulePreparation();  // the pages are whole: the handlers' idle work follows
    }
    return false;
}

void Win32MainWindow::buildLaterPages()
{
    while (buildLaterPieces(1e9)) {}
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
    SendMessageW(notebook_, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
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
        const RECT work = MonitorWorkArea(window_);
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
    if (!later_.empty())
        PostMessageW(window_, IdleStepMessage, 0, 0);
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

void Win32MainWindow::run(const std::function<void()>& work)
{
    // No handler meets a control whose page is not made yet.
    buildLaterPages();
    RunHandler(boxes_, work);
    // The lists a handler filled are drawn once it is done.
    for (const Wrapper& wrapper : wrappers_)
        if (const auto* list = std::get_if<std::unique_ptr<Win32ListBox>>(&wrapper))
            (*list)->ReleaseRedraw();
}

UserEventSink& Win32MainWindow::sink() const
{
    if (sink_)
        return *sink_;
    return *handlers_;
}

void Win32MainWindow::raise(const UserEvent& event)
{
    run([&] { sink().Raise(event); });
    // Once the window has shown a load, and its paint has come, the loaded bytes are hashed for the
    // save's check and the buffer the next load reads into is made resident.
    if (sink().SaveAndNextLoadUnprepared())
        schedulePreparation();
}

void Win32MainWindow::schedulePreparation()
{
    preparationDue_ = false;  // what it did for the last load is begun anew, after the paint
    SetTimer(window_, AfterShownTimer, AfterShownDelayMs, nullptr);
}

void Win32MainWindow::idleStep(bool mayWait)
{
    // The user first: a key or a click waiting is taken before any more of this work, which a
    // timer takes up again.
    if (mayWait && userInputWaiting()) {
        SetTimer(window_, IdleResumeTimer, IdleResumeDelayMs, nullptr);
        return;
    }
    bool more = false;
    if (!later_.empty()) {
        more = buildLaterPieces(LaterPiecesMs);
    } else if (preparationDue_) {
        // While the user looks at the window: the buffer the next load reads into made resident
        // and, once a load is shown, first the hash a save compares with. At start that buffer is
        // the first load's: under Wine a read into memory never touched is the slowest part of a
        // first load (60 ms against 45 for a read into touched pages of the bare program).
        run([&] { more = sink().PrepareSaveAndNextLoad(); });
        preparationDue_ = more;
    }
    if (more)
        PostMessageW(window_, IdleStepMessage, 0, 0);
}

void Win32MainWindow::command(WORD id, WORD code)
{
    const auto found = commands_.find(id);
    if (found != commands_.end())
        found->second(code);
}

LRESULT Win32MainWindow::notify(const NMHDR& header)
{
    if (header.hwndFrom == notebook_ && header.code == TCN_SELCHANGE) {
        showPage(static_cast<int>(SendMessageW(notebook_, TCM_GETCURSEL, 0, 0)));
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
        if (reinterpret_cast<HWND>(lParam) == ControlWindow("edtDate")) {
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
            SetFocus(lastFocus_ && IsWindow(lastFocus_) && IsWindowVisible(lastFocus_) ? lastFocus_
                                                                                       : ControlWindow("btnLoad"));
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
    case IdleStepMessage:
        idleStep(true);
        return 0;
    case WM_TIMER:
        if (wParam == AfterShownTimer) {
            KillTimer(window_, AfterShownTimer);
            preparationDue_ = true;
            idleStep(true);
            return 0;
        }
        if (wParam == IdleResumeTimer) {
            KillTimer(window_, IdleResumeTimer);
            idleStep(false);  // the keys and clicks that stopped it are taken: a piece at least
            return 0;
        }
        break;
    case WM_DESTROY:
        if (quitOnClose_)
            PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}
