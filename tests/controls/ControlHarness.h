// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CheckBoxControl;
class ComboBoxControl;
class EditControl;
class LabelControl;
class ListBoxControl;
class SpinEditControl;
class WaitCursorControl;

// One toolkit's side of the shared control cases: it makes real controls of each kind in a shown
// window of its own and reports what they did. Each toolkit's test program defines
// MakeControlHarness(); the cases in ControlOperationCases.cpp are written against this alone.
// Controls live as long as the harness that made them.
class ControlHarness {
public:
    virtual ~ControlHarness() = default;

    [[nodiscard]] virtual SpinEditControl& MakeSpinEdit(int32_t minValue, int32_t maxValue) = 0;
    [[nodiscard]] virtual ComboBoxControl& MakeComboBox() = 0;
    [[nodiscard]] virtual ListBoxControl& MakeListBox() = 0;
    [[nodiscard]] virtual CheckBoxControl& MakeCheckBox() = 0;
    [[nodiscard]] virtual LabelControl& MakeLabel() = 0;
    [[nodiscard]] virtual EditControl& MakeEdit() = 0;
    [[nodiscard]] virtual WaitCursorControl& MakeWaitCursor() = 0;
    // True when the pointer over the harness's window is the system's busy one.
    [[nodiscard]] virtual bool ShowsBusyPointer() const = 0;

    // The events the handlers would run, counted since the control was made: a combo box's change,
    // a list box's click.
    [[nodiscard]] virtual int ChangeEvents(const ComboBoxControl& box) const = 0;
    [[nodiscard]] virtual int ClickEvents(const ListBoxControl& list) const = 0;
    // How often the box's state changed, counted since it was made.
    [[nodiscard]] virtual int StateChanges(const CheckBoxControl& box) const = 0;
    // How often a text control's text changed, counted since it was made.
    [[nodiscard]] virtual int TextChanges(const EditControl& edit) const = 0;
    [[nodiscard]] virtual int TextChanges(const SpinEditControl& edit) const = 0;

    // The caret, as a count of characters from the text's start; putting it there gives the
    // control the keyboard focus.
    [[nodiscard]] virtual int Caret(const EditControl& edit) const = 0;
    [[nodiscard]] virtual int Caret(const SpinEditControl& edit) const = 0;
    [[nodiscard]] virtual int Caret(const ComboBoxControl& box) const = 0;
    virtual void PutCaret(EditControl& edit, int position) = 0;
    virtual void PutCaret(SpinEditControl& edit, int position) = 0;
    virtual void PutCaret(ComboBoxControl& box, int position) = 0;

    // The list's rows, as it shows them.
    [[nodiscard]] virtual std::vector<std::string> Rows(const ListBoxControl& list) const = 0;

    // The label's width in pixels, as it sized itself.
    [[nodiscard]] virtual int Width(const LabelControl& label) const = 0;

    // The user's way with a spin edit: a click on its up (+1) or down (-1) button; the Up or Down
    // key; a character typed at the caret, true when it got into the text (false when refused with
    // a beep); the focus given to it and then moved to another control of the window.
    virtual void ClickStepButton(SpinEditControl& edit, int direction) = 0;
    virtual void PressStepKey(SpinEditControl& edit, int direction) = 0;
    virtual bool TypeCharacter(SpinEditControl& edit, char32_t character) = 0;
    virtual void FocusAndLeave(SpinEditControl& edit) = 0;
    // The user's way with a combo box: characters typed into its field at the caret, one key each;
    // its list opened from the keyboard, Down pressed `downs` times in it, and the list closed by
    // Enter (a pick) or Esc.
    virtual void TypeIntoCombo(ComboBoxControl& box, const std::u32string& text) = 0;
    enum class CloseList { Enter, Escape };
    virtual void BrowseOpenList(ComboBoxControl& box, int downs, CloseList close) = 0;
    // The system's decimal separator, which a spin edit lets in.
    [[nodiscard]] virtual char32_t DecimalSeparator() const = 0;
};

// Defined by each toolkit's test program.
[[nodiscard]] std::unique_ptr<ControlHarness> MakeControlHarness();
