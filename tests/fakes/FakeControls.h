// SPDX-License-Identifier: MIT
#pragma once

#include "CheckBoxControl.h"
#include "ComboBoxControl.h"
#include "EditControl.h"
#include "ErrorBoxControl.h"
#include "LabelControl.h"
#include "ListBoxControl.h"
#include "MessageBoxControl.h"
#include "OpenDialogControl.h"
#include "SpinEditControl.h"
#include "WaitCursorControl.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The control operations on plain strings and vectors, for the tests of the handlers: no toolkit,
// no window, the same on every platform. Each keeps to the contract of its interface, as the shared
// control cases check (FakeControlHarness), and offers what a user does with it.

// A text with a caret, counted in characters, as an edit's field keeps it: a changed text puts
// the caret at its start, as a control shows a changed text from its start.
class FakeText {
public:
    [[nodiscard]] std::string Utf8() const;
    // True when the text changed.
    bool Set(const std::string& utf8);
    // A character at the caret, or for backspace the one before the caret removed.
    void Type(char32_t character);
    [[nodiscard]] int Caret() const { return caret_; }
    void PutCaret(int position);
    [[nodiscard]] int Changes() const { return changes_; }

private:
    std::u32string text_;
    int caret_ = 0;
    int changes_ = 0;
};

class FakeSpinEdit : public SpinEditControl {
public:
    [[nodiscard]] std::string Text() const override { return text.Utf8(); }
    void SetText(const std::string& value) override { text.Set(value); }
    // A character typed at the caret, as the typing rule lets it in: false when refused.
    bool Type(char32_t character);

    FakeText text;
    static constexpr char32_t DecimalSeparator = U'.';
};

class FakeEdit : public EditControl {
public:
    [[nodiscard]] std::string Text() const override { return text.Utf8(); }
    void SetText(const std::string& value) override { text.Set(value); }

    FakeText text;
};

// The user events a fake raised: counted, and each handed to `raised`, where a test's window binds
// a handler.
struct FakeUserEvents {
    int count = 0;
    std::function<void()> raised;

    void raise()
    {
        ++count;
        if (raised)
            raised();
    }
};

class FakeComboBox : public ComboBoxControl, public FakeUserEvents {
public:
    void Clear() override;
    void AddItem(const std::string& item) override { items_.push_back(item); }
    [[nodiscard]] int ItemIndex() const override { return index_; }
    void SelectItem(int i) override;
    [[nodiscard]] std::string ItemText(int i) const override;
    [[nodiscard]] std::string Text() const override { return text.Utf8(); }
    void SetText(const std::string& value) override { text.Set(value); }

    // The user: characters typed into the field at the caret, each a change, selecting the item
    // the text names; an item picked from the list, a change; the list opened, Down pressed
    // `downs` times, and closed by Enter (a pick) or Esc (nothing).
    void Type(const std::u32string& typed);
    void Pick(int item);
    void Browse(int downs, bool enter);
    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    [[nodiscard]] const std::vector<std::string>& Items() const { return items_; }

    FakeText text;

private:
    std::vector<std::string> items_;
    int index_ = -1;
};

class FakeListBox : public ListBoxControl, public FakeUserEvents {
public:
    [[nodiscard]] int ItemIndex() const override { return index_; }
    void SelectRow(int i) override;
    void AddRow(const std::string& row) override { rows_.push_back(row); }
    void Clear() override;

    // The user: a row chosen with the mouse or the keyboard, a click; the same row again is none.
    void Click(int row);
    [[nodiscard]] const std::vector<std::string>& Rows() const { return rows_; }

private:
    std::vector<std::string> rows_;
    int index_ = -1;
};

class FakeCheckBox : public CheckBoxControl {
public:
    [[nodiscard]] bool Checked() const override { return checked_; }
    void SetChecked(bool checked) override;
    // The user's click: the other state; a check box raises nothing the handlers take.
    void Toggle() { SetChecked(!checked_); }

    int stateChanges = 0;

private:
    bool checked_ = false;
};

class FakeLabel : public LabelControl {
public:
    [[nodiscard]] std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& text) override { caption_ = text; }
    // As wide as a fixed-pitch font draws the caption.
    [[nodiscard]] int Width() const;

private:
    std::string caption_;
};

class FakeWaitCursor : public WaitCursorControl {
public:
    void ShowWaiting() override { busy = true; }
    void ShowNormal() override { busy = false; }

    bool busy = false;
};

// The texts of every box shown, in order.
class FakeMessageBox : public MessageBoxControl {
public:
    void ShowMessage(const std::string& text) override { shown.push_back(text); }

    std::vector<std::string> shown;
};

class FakeErrorBox : public ErrorBoxControl {
public:
    void ShowErrorText(const std::string& text) override { shown.push_back(text); }

    std::vector<std::string> shown;
};

// Answers each run with the next of `answers`, a path or a cancel (nothing); a run with no answer
// left is cancelled and counted in `unanswered`. Keeps the folder each run started in.
class FakeOpenDialog : public OpenDialogControl {
public:
    void SetInitialDir(const std::string& folder) override { folder_ = folder; }
    void SetFilter(const std::string& filter) override { filter_ = filter; }
    [[nodiscard]] bool Execute() override;
    [[nodiscard]] std::string FileName() const override { return fileName_; }

    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> startedIn;
    std::vector<std::string> filters;
    int unanswered = 0;

private:
    std::string folder_;
    std::string filter_;
    std::string fileName_;
};
