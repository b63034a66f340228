// SPDX-License-Identifier: MIT
// The shared control cases on the Win32 controls, in a shown window of their own under Wine,
// driven by the messages that input sends.
#include "ControlHarness.h"

#include "WideText.h"
#include "Win32CheckBox.h"
#include "Win32ComboBox.h"
#include "Win32Edit.h"
#include "Win32Label.h"
#include "Win32ListBox.h"
#include "Win32SpinEdit.h"
#include "Win32WaitCursor.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// Pixel sizes: each control is ControlWidth wide and ControlHeight high, its up-down UpDownWidth
// wide, and rows lie Pitch apart.
constexpr int ControlWidth = 160, ControlHeight = 22, UpDownWidth = 16, Pitch = 26;

// The Win32 control behind an interface this harness made.
Win32SpinEdit& win32(const SpinEditControl& c)
{
    // These helpers throw std::bad_cast for a control of another type, and they remove const so
    // that both queries and actions can use them.
    return const_cast<Win32SpinEdit&>(dynamic_cast<const Win32SpinEdit&>(c));
}
Win32Edit& win32(const EditControl& c)
{
    return const_cast<Win32Edit&>(dynamic_cast<const Win32Edit&>(c));
}
Win32ComboBox& win32(const ComboBoxControl& c)
{
    return const_cast<Win32ComboBox&>(dynamic_cast<const Win32ComboBox&>(c));
}

class Win32ControlHarness : public ControlHarness {
public:
    Win32ControlHarness()
    {
        // A function-local static runs this once per process: it sets up the standard and up-down
        // common controls and registers the host window class.
        static const bool registered = [] {
            INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
            InitCommonControlsEx(&controls);
            WNDCLASSEXW host{};
            host.cbSize = sizeof(host);
            host.lpfnWndProc = hostProc;
            host.hInstance = GetModuleHandleW(nullptr);
            host.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            host.lpszClassName = L"QuorvaneControlCases";
            return RegisterClassExW(&host) != 0;
        }();
        (void)registered;
        // hostProc finds the harness through GWLP_USERDATA, which is set only after creation, so
        // messages sent while the window is being made go straight to DefWindowProc.
        window_ = CreateWindowExW(0, L"QuorvaneControlCases", L"control cases", WS_OVERLAPPEDWINDOW, 0, 0, 400, 700,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // other_ is the button that FocusAndLeave moves the focus to.
        other_ = child(WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, 0);
        ShowWindow(window_, SW_SHOWNORMAL);
        SetForegroundWindow(window_);
        // Handles the show and activation messages before any case runs.
        pump();
    }

    ~Win32ControlHarness() override
    {
        // With the user data cleared, hostProc no longer reaches this harness while the windows
        // are destroyed; the spin edits are released while their windows still exist.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        spins_.clear();
        DestroyWindow(window_);
        pump();
    }

    SpinEditControl& MakeSpinEdit(int32_t minValue, int32_t maxValue) override
    {
        const int y = nextY();
        HWND edit =
            CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"0", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                            0, 0, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
        // Both windows start at zero size; Place gives them their position and size.
        HWND upDown = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        spins_.push_back(std::make_unique<Win32SpinEdit>(edit, upDown));
        Win32SpinEdit& spin = *spins_.back();
        spin.Place(8, y, ControlWidth, ControlHeight, UpDownWidth, 0);
        spin.SetRange(minValue, maxValue);
        // textOf_ leads EN_CHANGE back to the spin edit and upDowns_ leads UDN_DELTAPOS back to
        // it, both in hostProc.
        textOf_[edit] = &spin;
        upDowns_[upDown] = &spin;
        return spin;
    }

    ComboBoxControl& MakeComboBox() override
    {
        // The extra eight rows of height are room for the drop-down list.
        HWND w = child(WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 8 * ControlHeight);
        combos_.push_back(std::make_unique<Win32ComboBox>(w));
        Win32ComboBox* box = combos_.back().get();
        // Changes are counted under the box's address, and notified_ forwards each WM_COMMAND code
        // the combo box sends to the host to the box.
        box->Change().SetHandler([this, box] { ++events_[box]; });
        notified_[w] = [box](WORD code) { box->Notified(code); };
        return *box;
    }

    ListBoxControl& MakeListBox() override
    {
        HWND w = child(WC_LISTBOXW, WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, WS_EX_CLIENTEDGE, 4 * ControlHeight);
        lists_.push_back(std::make_unique<Win32ListBox>(w));
        Win32ListBox* list = lists_.back().get();
        list->Click().SetHandler([this, list] { ++events_[list]; });
        notified_[w] = [list](WORD code) { list->Notified(code); };
        return *list;
    }

    CheckBoxControl& MakeCheckBox() override
    {
        HWND w = child(WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX, 0);
        SetWindowTextW(w, L"Bronze Working");
        checks_.push_back(std::make_unique<Win32CheckBox>(w));
        Win32CheckBox* box = checks_.back().get();
        // Counted where the box's state really changes: the program's BM_SETCHECK raises no notification.
        SetWindowSubclass(w, countStateChanges, 1, reinterpret_cast<DWORD_PTR>(&events_[box]));
        return *box;
    }

    LabelControl& MakeLabel() override
    {
        HWND w = child(WC_STATICW, SS_LEFT | SS_NOPREFIX, 0);
        labels_.push_back(std::make_unique<Win32Label>(w));
        // The label is sized to its text, which is the width that Width reads back.
        labels_.back()->FitToText();
        return *labels_.back();
    }

    WaitCursorControl& MakeWaitCursor() override
    {
        cursors_.push_back(std::make_unique<Win32WaitCursor>());
        return *cursors_.back();
    }

    // LoadCursorW with no instance returns the shared system wait cursor, so the current cursor
    // handle can be compared with it directly.
    bool ShowsBusyPointer() const override { return GetCursor() == LoadCursorW(nullptr, IDC_WAIT); }

    EditControl& MakeEdit() override
    {
        HWND w = child(WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
        edits_.push_back(std::make_unique<Win32Edit>(w));
        textOf_[w] = edits_.back().get();
        return *edits_.back();
    }

    int ChangeEvents(const ComboBoxControl& box) const override { return count(&box); }
    int ClickEvents(const ListBoxControl& list) const override { return count(&list); }
    std::vector<std::string> Rows(const ListBoxControl& list) const override
    {
        HWND w = dynamic_cast<const Win32ListBox&>(list).Window();
        std::vector<std::string> rows;
        const auto n = SendMessageW(w, LB_GETCOUNT, 0, 0);
        for (WPARAM i = 0; static_cast<LRESULT>(i) < n; ++i) {
            // LB_GETTEXTLEN leaves out the terminator, so one more character is allocated, and the
            // string is then cut to the length LB_GETTEXT returns.
            std::wstring text(static_cast<size_t>(SendMessageW(w, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
            text.resize(static_cast<size_t>(SendMessageW(w, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()))));
            rows.push_back(WideText::Narrow(text));
        }
        return rows;
    }
    int StateChanges(const CheckBoxControl& box) const override { return count(&box); }
    int TextChanges(const EditControl& edit) const override { return textCount(&edit); }
    int TextChanges(const SpinEditControl& edit) const override { return textCount(&edit); }

    int Caret(const EditControl& edit) const override { return caret(win32(edit).Window()); }
    int Caret(const SpinEditControl& edit) const override { return caret(win32(edit).Edit()); }
    int Caret(const ComboBoxControl& box) const override
    {
        DWORD start = 0, end = 0;
        SendMessageW(win32(box).Window(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        // The end of the selection is taken as the caret; after PutCaret both ends equal the
        // position.
        return static_cast<int>(end);
    }
    void PutCaret(EditControl& edit, int position) override { putCaret(win32(edit).Window(), position); }
    void PutCaret(SpinEditControl& edit, int position) override { putCaret(win32(edit).Edit(), position); }
    void PutCaret(ComboBoxControl& box, int position) override
    {
        HWND w = win32(box).Window();
        SetFocus(w);
        // The same start and end give an empty selection, a caret at the position.
        SendMessageW(w, CB_SETEDITSEL, 0, MAKELPARAM(position, position));
        pump();
    }

    int Width(const LabelControl& label) const override
    {
        RECT r{};
        GetWindowRect(dynamic_cast<const Win32Label&>(label).Window(), &r);
        return r.right - r.left;
    }

    void ClickStepButton(SpinEditControl& edit, int direction) override
    {
        HWND upDown = win32(edit).UpDown();
        RECT r{};
        GetClientRect(upDown, &r);
        // The click falls in the middle across and 2 pixels from the top for up, or 2 pixels from
        // the bottom for down.
        const LPARAM at = MAKELPARAM(r.right / 2, direction > 0 ? 2 : r.bottom - 2);
        PostMessageW(upDown, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(upDown, WM_LBUTTONUP, 0, at);
        pump();
    }

    void PressStepKey(SpinEditControl& edit, int direction) override
    {
        HWND w = win32(edit).Edit();
        SetFocus(w);
        const WPARAM key = direction > 0 ? VK_UP : VK_DOWN;
        // lParam carries a repeat count of 1; for the key up, bits 30 and 31 (key was down, being
        // released) are set as well.
        PostMessageW(w, WM_KEYDOWN, key, 1);
        PostMessageW(w, WM_KEYUP, key, 1 | (LPARAM{3} << 30));
        pump();
    }

    bool TypeCharacter(SpinEditControl& edit, char32_t character) override
    {
        Win32SpinEdit& spin = win32(edit);
        SetFocus(spin.Edit());
        const int before = spin.RefusedCharacters();
        postCharacter(spin.Edit(), character);
        pump();
        // True when the spin edit's refused counter did not grow while the character was handled.
        return spin.RefusedCharacters() == before;
    }

    void FocusAndLeave(SpinEditControl& edit) override
    {
        SetFocus(win32(edit).Edit());
        // The focus goes into the edit and then to other_, so the edit receives the loss of focus.
        SetFocus(other_);
        pump();
    }

    void TypeIntoCombo(ComboBoxControl& box, const std::u32string& text) override
    {
        HWND field = comboField(box);
        // The focus is set only when the field lacks it.
        if (GetFocus() != field)
            SetFocus(field);
        for (const char32_t c : text)
            postCharacter(field, c);
        pump();
    }

    void BrowseOpenList(ComboBoxControl& box, int downs, CloseList close) override
    {
        HWND field = comboField(box);
        SetFocus(field);
        // Alt+Down opens the list; in it Down browses, Enter and Esc close it.
        PostMessageW(field, WM_SYSKEYDOWN, VK_DOWN, 1 | (LPARAM{1} << 29));
        PostMessageW(field, WM_SYSKEYUP, VK_DOWN, 1 | (LPARAM{1} << 29) | (LPARAM{3} << 30));
        pump();
        // CB_GETDROPPEDSTATE is nonzero while the list is open.
        if (!SendMessageW(win32(box).Window(), CB_GETDROPPEDSTATE, 0, 0))
            ADD_FAILURE() << "the list did not open";
        const auto stroke = [&](WPARAM key) {
            PostMessageW(field, WM_KEYDOWN, key, 1);
            PostMessageW(field, WM_KEYUP, key, 1 | (LPARAM{3} << 30));
            pump();
        };
        for (int i = 0; i < downs; ++i)
            stroke(VK_DOWN);
        stroke(close == CloseList::Enter ? VK_RETURN : VK_ESCAPE);
        if (SendMessageW(win32(box).Window(), CB_GETDROPPEDSTATE, 0, 0))
            ADD_FAILURE() << "the list stayed open";
    }

    char32_t DecimalSeparator() const override
    {
        wchar_t text[8] = {};
        // GetLocaleInfoEx returns 0 on failure, and then '.' is used; otherwise the first
        // character of the user's decimal separator.
        return GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, text, 8) > 0 ? text[0] : U'.';
    }

private:
    static LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<Win32ControlHarness*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == WM_COMMAND) {
            const auto from = reinterpret_cast<HWND>(lParam);
            // EN_CHANGE from a known edit counts a text change; the same message is then also
            // offered to notified_.
            if (HIWORD(wParam) == EN_CHANGE) {
                const auto text = self->textOf_.find(from);
                if (text != self->textOf_.end())
                    ++self->textChanges_[text->second];
            }
            const auto found = self->notified_.find(from);
            if (found != self->notified_.end())
                found->second(HIWORD(wParam));
            return 0;
        }
        if (self && message == WM_NOTIFY) {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            const auto found = self->upDowns_.find(header.hwndFrom);
            // Returning TRUE for UDN_DELTAPOS tells the up-down control not to change its own
            // position; the spin edit takes the delta through UpDownClicked instead.
            if (header.code == UDN_DELTAPOS && found != self->upDowns_.end()) {
                found->second->UpDownClicked(reinterpret_cast<const NMUPDOWN&>(header).iDelta);
                return TRUE;
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static LRESULT CALLBACK countStateChanges(HWND w, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR counter)
    {
        if (message == BM_SETCHECK) {
            // The state is read before and after default handling, so a BM_SETCHECK that sets the
            // state already present is not counted.
            const LRESULT before = SendMessageW(w, BM_GETCHECK, 0, 0);
            const LRESULT result = DefSubclassProc(w, message, wParam, lParam);
            if (SendMessageW(w, BM_GETCHECK, 0, 0) != before)
                ++*reinterpret_cast<int*>(counter);
            return result;
        }
        return DefSubclassProc(w, message, wParam, lParam);
    }

    HWND child(const wchar_t* windowClass, DWORD style, DWORD exStyle, int extraHeight = 0)
    {
        // Each control is placed 8 pixels in, on the next row, ControlWidth wide and ControlHeight
        // plus extraHeight high.
        HWND w = CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 8, nextY(), ControlWidth,
                                 ControlHeight + extraHeight, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
        // Without WM_SETFONT a control draws in the system font, not the default GUI font.
        SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return w;
    }

    // With made_ starting at 1, other_ lands at y = 8 + 26 = 34 and the first control made after
    // it at y = 8 + 52 = 60.
    int nextY() { return 8 + Pitch * made_++; }

    // The edit control of a combo box's text field, which takes its keys.
    static HWND comboField(const ComboBoxControl& box)
    {
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        GetComboBoxInfo(win32(box).Window(), &info);
        // For a CBS_DROPDOWN box, hwndItem is the edit control inside it.
        return info.hwndItem;
    }

    // A typed character as the keyboard posts it: outside the basic plane, a surrogate pair.
    static void postCharacter(HWND w, char32_t character)
    {
        if (character > 0xFFFF) {
            // For U+1F600, v is 0xF600, giving 0xD800 + 0x3D = 0xD83D and then 0xDC00 + 0x200 =
            // 0xDE00.
            const char32_t v = character - 0x10000;
            PostMessageW(w, WM_CHAR, 0xD800 + (v >> 10), 1);
            PostMessageW(w, WM_CHAR, 0xDC00 + (v & 0x3FF), 1);
        } else {
            PostMessageW(w, WM_CHAR, character, 1);
        }
    }

    static void pump()
    {
        MSG message;
        // Drains every queued message of the thread, so the posted input has been handled when
        // pump returns; TranslateMessage turns key messages into WM_CHAR.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    static int caret(HWND w)
    {
        DWORD start = 0, end = 0;
        // The end of the selection is taken as the caret.
        SendMessageW(w, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return static_cast<int>(end);
    }

    static void putCaret(HWND w, int position)
    {
        SetFocus(w);
        // Equal start and end place the caret with nothing selected.
        SendMessageW(w, EM_SETSEL, static_cast<WPARAM>(position), position);
        pump();
    }

    int count(const void* control) const
    {
        // A control with no count yet reads 0.
        const auto found = events_.find(control);
        return found == events_.end() ? 0 : found->second;
    }

    int textCount(const void* control) const
    {
        const auto found = textChanges_.find(control);
        return found == textChanges_.end() ? 0 : found->second;
    }

    HWND window_ = nullptr;
    HWND other_ = nullptr;
    int made_ = 1;  // row 0 is the other control's
    std::vector<std::unique_ptr<Win32SpinEdit>> spins_;
    std::vector<std::unique_ptr<Win32ComboBox>> combos_;
    std::vector<std::unique_ptr<Win32ListBox>> lists_;
    std::vector<std::unique_ptr<Win32CheckBox>> checks_;
    std::vector<std::unique_ptr<Win32Label>> labels_;
    std::vector<std::unique_ptr<Win32Edit>> edits_;
    std::vector<std::unique_ptr<Win32WaitCursor>> cursors_;
    // The maps below are keyed by window handle for hostProc, and the counts by the interface
    // address that the queries receive.
    std::map<HWND, const void*> textOf_;
    std::map<HWND, Win32SpinEdit*> upDowns_;
    std::map<HWND, std::function<void(WORD)>> notified_;
    std::map<const void*, int> events_;
    std::map<const void*, int> textChanges_;
};

}  // namespace

std::unique_ptr<ControlHarness> MakeControlHarness()
{
    return std::make_unique<Win32ControlHarness>();
}
