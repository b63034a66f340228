// SPDX-License-Identifier: MIT
// The shared control cases on the fake controls the handlers' tests use, so that those tests stand
// on controls that keep the same contract as the real ones.
#include "ControlHarness.h"

#include "FakeControls.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Both the const queries and the PutCaret and Type calls go through this one helper, so const is
// removed only after the checked downcast; a control of any other type makes the reference
// dynamic_cast throw std::bad_cast.
template <typename Fake, typename Control>
Fake& fake(const Control& control)
{
    return const_cast<Fake&>(dynamic_cast<const Fake&>(control));
}

class FakeControlHarness : public ControlHarness {
public:
    SpinEditControl& MakeSpinEdit(int32_t minValue, int32_t maxValue) override
    {
        // The fake is made first and only then given its range.
        FakeSpinEdit& edit = make<FakeSpinEdit>();
        edit.SetRange(minValue, maxValue);
        return edit;
    }
    ComboBoxControl& MakeComboBox() override { return make<FakeComboBox>(); }
    ListBoxControl& MakeListBox() override { return make<FakeListBox>(); }
    CheckBoxControl& MakeCheckBox() override { return make<FakeCheckBox>(); }
    LabelControl& MakeLabel() override { return make<FakeLabel>(); }
    EditControl& MakeEdit() override { return make<FakeEdit>(); }
    WaitCursorControl& MakeWaitCursor() override
    {
        // The cursor is owned by made_, like every fake; cursors_ only keeps a second, typed
        // pointer so ShowsBusyPointer can read each cursor's busy flag, and that pointer stays
        // valid for the harness's life.
        cursors_.push_back(&make<FakeWaitCursor>());
        return *cursors_.back();
    }

    bool ShowsBusyPointer() const override
    {
        // True while any cursor made so far is busy; with no cursors made the answer is false.
        return std::any_of(cursors_.begin(), cursors_.end(), [](const FakeWaitCursor* cursor) { return cursor->busy; });
    }

    int ChangeEvents(const ComboBoxControl& box) const override { return fake<FakeComboBox>(box).count; }
    int ClickEvents(const ListBoxControl& list) const override { return fake<FakeListBox>(list).count; }
    int StateChanges(const CheckBoxControl& box) const override { return fake<FakeCheckBox>(box).stateChanges; }
    int TextChanges(const EditControl& edit) const override { return fake<FakeEdit>(edit).text.Changes(); }
    int TextChanges(const SpinEditControl& edit) const override { return fake<FakeSpinEdit>(edit).text.Changes(); }

    int Caret(const EditControl& edit) const override { return fake<FakeEdit>(edit).text.Caret(); }
    int Caret(const SpinEditControl& edit) const override { return fake<FakeSpinEdit>(edit).text.Caret(); }
    int Caret(const ComboBoxControl& box) const override { return fake<FakeComboBox>(box).text.Caret(); }
    void PutCaret(EditControl& edit, int position) override { fake<FakeEdit>(edit).text.PutCaret(position); }
    void PutCaret(SpinEditControl& edit, int position) override { fake<FakeSpinEdit>(edit).text.PutCaret(position); }
    void PutCaret(ComboBoxControl& box, int position) override { fake<FakeComboBox>(box).text.PutCaret(position); }

    std::vector<std::string> Rows(const ListBoxControl& list) const override { return fake<FakeListBox>(list).Rows(); }
    int Width(const LabelControl& label) const override { return fake<FakeLabel>(label).Width(); }

    // The fake has no separate button or key, so clicking a step button and pressing a step key
    // both come down to the same StepBy with the given direction.
    void ClickStepButton(SpinEditControl& edit, int direction) override { edit.StepBy(direction); }
    void PressStepKey(SpinEditControl& edit, int direction) override { edit.StepBy(direction); }
    bool TypeCharacter(SpinEditControl& edit, char32_t character) override
    {
        // Passes on the fake's own answer to whether the character was taken.
        return fake<FakeSpinEdit>(edit).Type(character);
    }
    // The fake is told to leave directly; no focus moves to another control first.
    void FocusAndLeave(SpinEditControl& edit) override { edit.Leave(); }
    void TypeIntoCombo(ComboBoxControl& box, const std::u32string& text) override
    {
        fake<FakeComboBox>(box).Type(text);
    }
    void BrowseOpenList(ComboBoxControl& box, int downs, CloseList close) override
    {
        // CloseList::Enter becomes true and Esc becomes false for the fake's Browse.
        fake<FakeComboBox>(box).Browse(downs, close == CloseList::Enter);
    }
    // A fixed constant of the fake, not read from any locale.
    char32_t DecimalSeparator() const override { return FakeSpinEdit::DecimalSeparator; }

private:
    // Every fake lives as long as the harness, whatever its kind.
    template <typename Fake>
    Fake& make()
    {
        auto fake = std::make_shared<Fake>();
        made_.push_back(fake);
        return *fake;
    }

    // A shared_ptr<void> made by make_shared keeps the deleter of the concrete fake, so each fake
    // is destroyed as its own type even though all kinds share one vector.
    std::vector<std::shared_ptr<void>> made_;
    std::vector<FakeWaitCursor*> cursors_;
};

}  // namespace

std::unique_ptr<ControlHarness> MakeControlHarness()
{
    return std::make_unique<FakeControlHarness>();
}
