// SPDX-License-Identifier: MIT
#include "Win32SpinEdit.h"
#include "KeyRelease.h"
#include "SpinEditRules.h"
#include "WideText.h"
#include "WindowKeyPresses.h"

#include <commctrl.h>

namespace {

// The subclass of every spin edit's EDIT.
constexpr UINT_PTR SubclassId = 1;
// The up-down's own position never moves (every step is cancelled): any range around it will do.
constexpr int UpDownRange = 100;

char32_t userDecimalSeparator()
{
    wchar_t text[8] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, text, 8) > 0 && text[0] != 0)
        return text[0];
    return U'.';
}

unsigned shiftState()
{
    unsigned shift = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        shift |= Win32SpinEdit::ShiftKey;
    if (GetKeyState(VK_CONTROL) < 0)
        shift |= Win32SpinEdit::ControlKey;
    if (GetKeyState(VK_MENU) < 0)
        shift |= Win32SpinEdit::AltKey;
    return shift;
}

bool isLowSurrogate(WPARAM unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

Win32SpinEdit::Win32SpinEdit(HWND edit, HWND upDown)
    : edit_(nullptr)
    , upDown_(nullptr)
    , decimalSeparator_(userDecimalSeparator())
{
    if (edit)
        Attach(edit, upDown);
}

void Win32SpinEdit::Attach(HWND edit, HWND upDown)
{
    edit_ = edit;
    upDown_ = upDown;
    SendMessageW(upDown_, UDM_SETRANGE32, static_cast<WPARAM>(-UpDownRange), UpDownRange);
    SendMessageW(upDown_, UDM_SETPOS32, 0, 0);
    SetWindowSubclass(edit_, editProc, SubclassId, reinterpret_cast<DWORD_PTR>(this));
}

Win32SpinEdit::~Win32SpinEdit()
{
    if (edit_)
        RemoveWindowSubclass(edit_, editProc, SubclassId);
}

void Win32SpinEdit::Place(int x, int y, int width, int height, int upDownWidth, int frame)
{
    const RECT whole{x, y, x + width, y + height};
    const RECT edit = EditPart(whole, upDownWidth, frame), upDown = UpDownPart(whole, upDownWidth);
    SetWindowPos(edit_, nullptr, edit.left, edit.top, edit.right - edit.left, edit.bottom - edit.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(upDown_, nullptr, upDown.left, upDown.top, upDown.right - upDown.left, upDown.bottom - upDown.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Not as the up-down's buddy, which would be shrunk and end the whole short of its width: the edit
// reaches under the up-down by its frame, as a buddy's does, so that its text has those pixels.
RECT Win32SpinEdit::EditPart(const RECT& whole, int upDownWidth, int frame)
{
    return RECT{whole.left, whole.top, whole.right - upDownWidth + frame, whole.bottom};
}

RECT Win32SpinEdit::UpDownPart(const RECT& whole, int upDownWidth)
{
    return RECT{whole.right - upDownWidth, whole.top, whole.right, whole.bottom};
}

std::string Win32SpinEdit::Text() const
{
    return WideText::Narrow(WideText::WindowText(edit_));
}

void Win32SpinEdit::SetText(const std::string& text)
{
    if (WideText::SetWindowTextIfChanged(edit_, WideText::Widen(text)))
        SendMessageW(edit_, EM_SETSEL, 0, 0);
}

void Win32SpinEdit::UpDownClicked(int delta)
{
    StepBy(delta > 0 ? 1 : -1);
}

LRESULT CALLBACK Win32SpinEdit::editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                         DWORD_PTR self)
{
    auto* spin = reinterpret_cast<Win32SpinEdit*>(self);
    if (!spin || spin->edit_ != window)
        return DefSubclassProc(window, message, wParam, lParam);
    return spin->handle(message, wParam, lParam);
}

LRESULT Win32SpinEdit::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE: {
        // Enter must reach the edit, to be refused with a beep like any other character.
        LRESULT code = DefSubclassProc(edit_, message, wParam, lParam);
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && msg->wParam == VK_RETURN)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_CHAR:
        if (!SpinEditRules::AcceptsCharacter(static_cast<char32_t>(wParam), decimalSeparator_)) {
            if (!isLowSurrogate(wParam)) {  // one beep for a character outside the basic plane
                MessageBeep(MB_OK);
                ++refused_;
            }
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN) {
            StepBy(wParam == VK_UP ? 1 : -1);
            return 0;
        }
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const LRESULT result = DefSubclassProc(edit_, message, wParam, lParam);
        const bool pressedInWindow = !presses_ || presses_->Pressed(wParam);
        if (keyUp_ && KeyReleaseCounts(static_cast<int>(wParam), pressedInWindow))
            keyUp_(static_cast<int>(wParam), shiftState());
        return result;
    }
    case WM_KILLFOCUS: {
        const LRESULT result = DefSubclassProc(edit_, message, wParam, lParam);
        // Only a move to another control of this window is leaving; another program or a box the
        // editor opened taking the focus is not.
        const auto next = reinterpret_cast<HWND>(wParam);
        if (next && GetAncestor(next, GA_ROOT) == GetAncestor(edit_, GA_ROOT))
            Leave();
        return result;
    }
    default:
        break;
    }
    return DefSubclassProc(edit_, message, wParam, lParam);
}
