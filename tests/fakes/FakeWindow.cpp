// SPDX-License-Identifier: MIT
#include "FakeWindow.h"

#include "MadeControl.h"
#include "MainLayout.h"

#include <stdexcept>

using Kind = LayoutControl::Kind;
using Event = LayoutControl::Event;

// A fake of each kind, for a row of the layout; only the one of the row's kind is the row's
// control (buttons, frames and pages have none).
struct FakeWindow::Made {
    // Every row gets all six fakes whatever its kind, so the accessors below can hand out a fake
    // of any kind; only the one chosen by `operations` is seen by the handlers.
    FakeSpinEdit spinEdit;
    FakeEdit edit;
    FakeComboBox comboBox;
    FakeListBox listBox;
    FakeCheckBox checkBox;
    FakeLabel label;

    // Builds the row's MadeControl from the interface pointer of the fake of that kind; Button,
    // GroupBox, Notebook and Page leave the switch and get an empty MadeControl.
    MadeControl operations(Kind kind)
    {
        switch (kind) {
        case Kind::SpinEdit:
            return static_cast<SpinEditControl*>(&spinEdit);
        case Kind::Edit:
            return static_cast<EditControl*>(&edit);
        case Kind::ComboBox:
            return static_cast<ComboBoxControl*>(&comboBox);
        case Kind::ListBox:
            return static_cast<ListBoxControl*>(&listBox);
        case Kind::CheckBox:
            return static_cast<CheckBoxControl*>(&checkBox);
        case Kind::Label:
            return static_cast<LabelControl*>(&label);
        case Kind::Button:
        case Kind::GroupBox:
        case Kind::Notebook:
        case Kind::Page:
            break;
        }
        return {};
    }
};

namespace {

size_t indexOf(std::string_view name)
{
    // LayoutIndex's int becomes a size_t so it can index both MainLayout() and made_, which are
    // kept in the same order.
    return static_cast<size_t>(LayoutIndex(name));
}

// The row's control as the kind a test drives it as.
const LayoutControl& ofKind(std::string_view name, Kind kind)
{
    const LayoutControl& control = MainLayout()[indexOf(name)];
    // A test that names a control of another kind throws here instead of driving a fake that no
    // handler reads.
    if (control.kind != kind)
        throw std::logic_error("The layout's " + std::string(name) + " is not of the kind the test drives");
    return control;
}

}  // namespace

FakeWindow::FakeWindow(SaveDocument& document, const MainEnvironment& environment)
{
    const std::vector<LayoutControl>& layout = MainLayout();
    // One pass over the layout fills `operations`, made_ and the event bindings in the same order,
    // so index i means the same row in all three.
    std::vector<MadeControl> operations(layout.size());
    for (size_t i = 0; i < layout.size(); ++i) {
        const LayoutControl& row = layout[i];
        // Each Made sits behind its own unique_ptr, so growing made_ does not move the fakes whose
        // addresses `operations[i]` and the lambdas below keep.
        made_.push_back(std::make_unique<Made>());
        Made& m = *made_.back();
        operations[i] = m.operations(row.kind);
        // What it shows at start, and its range; its user event, raised here as a window binds it.
        const std::string caption(row.caption);
        // The caption goes into every fake of the row; only the one of the row's kind shows it to
        // the handlers.
        m.spinEdit.SetText(caption);
        m.edit.SetText(caption);
        m.label.SetCaption(caption);
        // Equal bounds, for example 0 and 0, mean the row gives no range, and the spin edit's
        // range is left alone.
        if (row.minValue != row.maxValue)
            m.spinEdit.SetRange(row.minValue, row.maxValue);
        if (row.event != Event::None) {
            const int index = static_cast<int>(i);
            // The combo box and the list box both raise the row's index; rows bound to no event
            // leave `raised` empty, so their fakes only count.
            m.comboBox.raised = m.listBox.raised = [this, index] { raise(index); };
        }
    }
    const MainControls controls = MakeMainControls(operations, {&messages, &errors, &dialog, &waitCursor});
    // The handlers come last because `controls` points into made_ and the four shared fakes;
    // handlers_ is declared after made_, so it is also destroyed before them.
    handlers_ = std::make_unique<TfrmMain>(document, controls, environment);
}

FakeWindow::~FakeWindow() = default;

void FakeWindow::raise(int control)
{
    // After the handler, the idle work it left runs by calling PrepareSaveAndNextLoad until it
    // returns false; it also runs behind the error box.
    RunHandler(errors, [&] { handlers_->Raise({control}); });
    if (handlers_->SaveAndNextLoadUnprepared())
        RunHandler(errors, [&] {
            while (handlers_->PrepareSaveAndNextLoad()) {}
        });
}

void FakeWindow::click(std::string_view button)
{
    // A button that the layout binds to no Click does nothing, and a name that is not a button
    // throws.
    if (ofKind(button, Kind::Button).event == Event::Click)
        raise(LayoutIndex(button));
}

void FakeWindow::pick(std::string_view box, int item)
{
    comboBox(box).Pick(item);
}

void FakeWindow::clickRow(std::string_view list, int row)
{
    listBox(list).Click(row);
}

void FakeWindow::type(std::string_view edit, const std::string& text)
{
    const LayoutControl& control = MainLayout()[indexOf(edit)];
    // A SpinEdit row takes the text through its spin edit; any other name goes to edit(), which
    // throws unless the row is an Edit.
    if (control.kind == Kind::SpinEdit)
        spinEdit(edit).SetText(text);
    else
        this->edit(edit).SetText(text);
    // Only a row bound to KeyUp raises, which stands for the release of the last key.
    if (control.event == Event::KeyUp)
        raise(LayoutIndex(edit));
}

void FakeWindow::toggle(int advance)
{
    // The check box is found by AdvanceBoxName; Toggle only flips its state and raises no event.
    checkBox(advance).Toggle();
}

template <typename Fake>
Fake& FakeWindow::fakeOf(std::string_view name, Kind kind, Fake Made::*fake) const
{
    // ofKind is called only for its throw, and its result is dropped; the member pointer then
    // picks the fake of that kind in the row's Made.
    ofKind(name, kind);
    return (*made_[indexOf(name)]).*fake;
}

FakeSpinEdit& FakeWindow::spinEdit(std::string_view name) const
{
    return fakeOf(name, Kind::SpinEdit, &Made::spinEdit);
}

FakeEdit& FakeWindow::edit(std::string_view name) const
{
    return fakeOf(name, Kind::Edit, &Made::edit);
}

FakeComboBox& FakeWindow::comboBox(std::string_view name) const
{
    return fakeOf(name, Kind::ComboBox, &Made::comboBox);
}

FakeListBox& FakeWindow::listBox(std::string_view name) const
{
    return fakeOf(name, Kind::ListBox, &Made::listBox);
}

FakeCheckBox& FakeWindow::checkBox(int advance) const
{
    return fakeOf(AdvanceBoxName(advance), Kind::CheckBox, &Made::checkBox);
}

FakeLabel& FakeWindow::label(std::string_view name) const
{
    return fakeOf(name, Kind::Label, &Made::label);
}
