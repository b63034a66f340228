// SPDX-License-Identifier: MIT
#include "FakeControls.h"

#include "ComboBoxRules.h"
#include "SpinEditRules.h"

#include <algorithm>

namespace {

// Reads the UTF-8 string one code point at a time, taking the sequence length from the lead byte
// alone. For example, "é" as C3 A9 gives length 2; C3 & 0x1F is 0x03, and 0x03 << 6 | 0x29 is
// 0xE9.
std::u32string decoded(const std::string& utf8)
{
    std::u32string text;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        // The bound on the string's size keeps a sequence cut short at the end from reading past
        // it.
        for (int k = 1; k < length && i + static_cast<size_t>(k) < utf8.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
        text += c;
        i += static_cast<size_t>(length);
    }
    return text;
}

// Does the reverse of decoded, using one to four bytes by range. For example, U+00E9 is below
// 0x800, so it becomes C3 A9.
std::string encoded(const std::u32string& text)
{
    std::string utf8;
    for (const char32_t c : text) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | c >> 12);
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | c >> 18);
            utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

}  // namespace

std::string FakeText::Utf8() const
{
    return encoded(text_);
}

// Setting equal text changes nothing and counts no change. New text puts the caret at the start.
bool FakeText::Set(const std::string& utf8)
{
    const std::u32string text = decoded(utf8);
    if (text == text_)
        return false;
    text_ = text;
    caret_ = 0;
    ++changes_;
    return true;
}

// A backspace removes the character before the caret and is ignored at position 0. Any other
// character is inserted at the caret. Each edit that happens counts one change.
void FakeText::Type(char32_t character)
{
    const auto at = static_cast<size_t>(caret_);
    if (character == U'\b') {
        if (caret_ == 0)
            return;
        text_.erase(at - 1, 1);
        --caret_;
    } else {
        text_.insert(at, 1, character);
        ++caret_;
    }
    ++changes_;
}

void FakeText::PutCaret(int position)
{
    // Clamping keeps later inserts and erases inside the text.
    caret_ = std::clamp(position, 0, static_cast<int>(text_.size()));
}

bool FakeSpinEdit::Type(char32_t character)
{
    // A rejected character leaves the text alone.
    if (!SpinEditRules::AcceptsCharacter(character, DecimalSeparator))
        return false;
    text.Type(character);
    return true;
}

void FakeComboBox::Clear()
{
    items_.clear();
    index_ = -1;
    text.Set(std::string());
}

void FakeComboBox::SelectItem(int i)
{
    // Any index outside the items, including -1, clears the selection, and ItemText then gives
    // empty text.
    index_ = i >= 0 && i < Count() ? i : -1;
    text.Set(ItemText(index_));
}

std::string FakeComboBox::ItemText(int i) const
{
    return i >= 0 && i < Count() ? items_[static_cast<size_t>(i)] : std::string();
}

void FakeComboBox::Type(const std::u32string& typed)
{
    for (const char32_t c : typed) {
        text.Type(c);
        // After every character, the selection is worked out again from the whole text, and one
        // event is raised for that character.
        index_ = ComboBoxRules::ItemForTypedText(items_, text.Utf8());
        raise();
    }
}

void FakeComboBox::Pick(int item)
{
    SelectItem(item);
    raise();
}

void FakeComboBox::Browse(int downs, bool enter)
{
    // Each step down is capped at the last item. For example, with 3 items at index 1, five downs
    // stop at 2. Only Enter on a real item picks it and raises an event.
    int browsed = index_;
    for (int i = 0; i < downs; ++i)
        browsed = std::min(browsed + 1, Count() - 1);
    if (enter && browsed >= 0)
        Pick(browsed);
}

void FakeListBox::Clear()
{
    rows_.clear();
    index_ = -1;
}

void FakeListBox::SelectRow(int i)
{
    index_ = i >= 0 && i < static_cast<int>(rows_.size()) ? i : -1;
}

void FakeListBox::Click(int row)
{
    // Clicking outside the rows or on the selected row raises nothing.
    if (row < 0 || row >= static_cast<int>(rows_.size()) || row == index_)
        return;
    index_ = row;
    raise();
}

void FakeCheckBox::SetChecked(bool checked)
{
    if (checked == checked_)
        return;
    checked_ = checked;
    ++stateChanges;
}

int FakeLabel::Width() const
{
    // Counts code points, not bytes, so "Café" is 28 pixels.
    constexpr int PixelsPerCharacter = 7;
    return PixelsPerCharacter * static_cast<int>(decoded(caption_).size());
}

bool FakeOpenDialog::Execute()
{
    // The folder and filter are recorded even when no answer is queued. An empty answer cancels
    // the dialog.
    startedIn.push_back(folder_);
    filters.push_back(filter_);
    if (answers.empty()) {
        ++unanswered;
        return false;
    }
    const std::optional<std::string> answer = answers.front();
    answers.pop_front();
    if (!answer)
        return false;
    fileName_ = *answer;
    return true;
}
