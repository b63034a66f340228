// SPDX-License-Identifier: MIT
#pragma once

#include "FakeControls.h"
#include "LayoutControl.h"
#include "Main.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SaveDocument;

// A window of fake controls on the layout, as a toolkit's window is one of real ones: a control of
// the row's kind for every row, the handlers (TfrmMain) on them, and each user event raised through
// the binding the layout gives it, behind the error box; the idle work a handler leaves runs right
// after it, as a window's would once it has painted.
class FakeWindow {
public:
    FakeWindow(SaveDocument& document, const MainEnvironment& environment);
    ~FakeWindow();
    FakeWindow(const FakeWindow&) = delete;
    FakeWindow& operator=(const FakeWindow&) = delete;

    [[nodiscard]] TfrmMain& handlers() { return *handlers_; }

    // The user's way with the controls of the layout, by the design's names.
    void click(std::string_view button);  // a press, by the mouse or a key
    void pick(std::string_view box, int item);
    void clickRow(std::string_view list, int row);
    // Replaces the whole text as typed keys would, and releases the last key in it.
    void type(std::string_view edit, const std::string& text);
    void toggle(int advance);  // the check box of advance 1..82

    [[nodiscard]] FakeSpinEdit& spinEdit(std::string_view name) const;
    [[nodiscard]] FakeEdit& edit(std::string_view name) const;
    [[nodiscard]] FakeComboBox& comboBox(std::string_view name) const;
    [[nodiscard]] FakeListBox& listBox(std::string_view name) const;
    [[nodiscard]] FakeCheckBox& checkBox(int advance) const;
    [[nodiscard]] FakeLabel& label(std::string_view name) const;

    FakeMessageBox messages;
    FakeErrorBox errors;
    FakeOpenDialog dialog;
    FakeWaitCursor waitCursor;

private:
    struct Made;
    void raise(int control);
    // The fake made for the named row, which must be of this kind.
    template <typename Fake>
    Fake& fakeOf(std::string_view name, LayoutControl::Kind kind, Fake Made::*fake) const;

    std::vector<std::unique_ptr<Made>> made_;  // by index in the layout
    std::unique_ptr<TfrmMain> handlers_;
};
