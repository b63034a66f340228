// SPDX-License-Identifier: MIT
// The control operations the handlers use, on every toolkit's real controls: each toolkit's test
// program runs these cases through its own ControlHarness.
#include "ControlHarness.h"

#include "CheckBoxControl.h"
#include "ComboBoxControl.h"
#include "EditControl.h"
#include "LabelControl.h"
#include "ListBoxControl.h"
#include "SpinEditControl.h"
#include "WaitCursorControl.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

// A spin edit's bounds as passed to MakeSpinEdit; name only labels the failure trace.
struct Range {
    const char* name;
    int32_t min;
    int32_t max;
};

// The turn edit's range, the figure edits' "no range", and a range whose MinValue is not 0, which
// shows which bound a bad text reads as.
constexpr Range Turn{"turn", 0, 539};
// With equal bounds, neither setting nor leaving clamps, so any 32-bit value stays as it was
// written.
constexpr Range Figure{"figure", 0, 0};
// A bad text reads as -100 here rather than 0, so only these cases tell MinValue apart from zero.
constexpr Range Signed{"signed", -100, 100};

// Each test gets a fresh harness, so every control it makes, and every event count, starts from
// nothing.
class ControlOperations : public testing::Test {
protected:
    void SetUp() override { harness_ = MakeControlHarness(); }
    // Destroying the harness destroys its controls, so a reference returned by spinEdit or
    // threeItems must not outlive its test.
    void TearDown() override { harness_.reset(); }

    ControlHarness& h() { return *harness_; }

    SpinEditControl& spinEdit(const Range& range, const std::string& text)
    {
        // The text goes in through SetText after the range is set, so no clamping touches it and
        // Value() reads exactly what the case wrote.
        SpinEditControl& edit = h().MakeSpinEdit(range.min, range.max);
        edit.SetText(text);
        return edit;
    }

    ComboBoxControl& threeItems()
    {
        ComboBoxControl& box = h().MakeComboBox();
        // The items land at indices 0, 1 and 2. Adding selects nothing, so a test that needs a
        // selection calls SelectItem.
        for (const char* name : {"Greece", "China", "England"})
            box.AddItem(name);
        return box;
    }

private:
    std::unique_ptr<ControlHarness> harness_;
};

// ---- spin edit ----

TEST_F(ControlOperations, SpinEditReadsItsTextNeverClamped)
{
    struct Case {
        const char* text;
        std::optional<int32_t> value;  // nothing: the text reads as MinValue
    };
    // An empty optional marks a text that reads as the range's MinValue.
    const std::optional<int32_t> bad;
    // Leading blanks are skipped ("  12" is 12), but a trailing one makes the text bad.
    // "2147483648" is one past the 32-bit maximum. "$ffffffff" is the bit pattern of -1 and
    // "$80000000" that of INT32_MIN. Nine hex digits overflow, and no sign may come before "$".
    const Case cases[] = {
        {"600", 600},
        {"-5", -5},
        {"+7", 7},
        {"007", 7},
        {"  12", 12},
        {"12 ", bad},
        {"", bad},
        {"-", bad},
        {"+", bad},
        {"1.5", bad},
        {"1,5", bad},
        {"12ab", bad},
        {"2147483647", INT32_MAX},
        {"2147483648", bad},
        {"-2147483648", INT32_MIN},
        {"-2147483649", bad},
        {"99999999999999999999", bad},
        {"$FF", 255},
        {"$ffffffff", -1},
        {"$80000000", INT32_MIN},
        {"$100000000", bad},
        {"$", bad},
        {"-$1", bad},
        {"$ 1", bad},
    };
    // Every text runs in all three ranges. "600" reads as 600 even though Turn's maximum is 539,
    // because reading never clamps. A bad text reads as 0, 0 and -100.
    for (const Range& range : {Turn, Figure, Signed}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(range.name) + " \"" + c.text + "\"");
            SpinEditControl& edit = spinEdit(range, c.text);
            EXPECT_EQ(edit.Value(), c.value.value_or(range.min));
            EXPECT_EQ(edit.Text(), c.text);  // reading never rewrites the text
        }
    }
}

TEST_F(ControlOperations, SpinEditSetClampsOnlyARealRange)
{
    struct Case {
        Range range;
        int32_t value;
        const char* shown;
    };
    // Turn clamps 600 down to 539 and -3 up to 0. Figure's equal bounds pass any value, INT32_MIN
    // included. Signed clamps -101 to its minimum of -100.
    const Case cases[] = {
        {Turn, 600, "539"},     {Turn, -3, "0"},
        {Turn, 54, "54"},       {Figure, 123456789, "123456789"},
        {Figure, -5, "-5"},     {Figure, INT32_MIN, "-2147483648"},
        {Signed, -101, "-100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.range.name) + " " + std::to_string(c.value));
        // The starting text "1" differs from every expected result, so each check shows a real
        // rewrite.
        SpinEditControl& edit = spinEdit(c.range, "1");
        edit.SetValue(c.value);
        EXPECT_EQ(edit.Text(), c.shown);
    }
}

TEST_F(ControlOperations, SettingTheSameTextKeepsTheCaretAndRaisesNothing)
{
    SpinEditControl& spin = spinEdit(Turn, "123");
    // PutCaret also gives the spin edit the focus, as a user's click would.
    h().PutCaret(spin, 1);
    const int spinChanges = h().TextChanges(spin);
    // The value 123 formats to the very text the edit already holds, so both calls must leave the
    // caret and the change count alone.
    spin.SetValue(123);
    spin.SetText("123");
    EXPECT_EQ(h().Caret(spin), 1);
    EXPECT_EQ(h().TextChanges(spin), spinChanges);

    EditControl& edit = h().MakeEdit();
    edit.SetText("4000 B.C.");
    h().PutCaret(edit, 4);
    const int editChanges = h().TextChanges(edit);
    edit.SetText("4000 B.C.");
    EXPECT_EQ(h().Caret(edit), 4);
    EXPECT_EQ(h().TextChanges(edit), editChanges);
    // A different text is a change and must add exactly one event, which shows the counter does
    // count.
    edit.SetText("3950 B.C.");
    EXPECT_EQ(edit.Text(), "3950 B.C.");
    EXPECT_EQ(h().TextChanges(edit), editChanges + 1);

    ComboBoxControl& box = threeItems();
    // Selecting the item already selected and setting its own text must raise no change event and
    // keep the caret at 2.
    box.SelectItem(1);
    h().PutCaret(box, 2);
    box.SetText("China");
    box.SelectItem(1);
    EXPECT_EQ(h().Caret(box), 2);
    EXPECT_EQ(h().ChangeEvents(box), 0);
}

TEST_F(ControlOperations, SpinEditStepsWrappingAndClamped)
{
    struct Case {
        Range range;
        const char* text;
        int direction;
        const char* shown;
    };
    // Turn clamps after the step: 539+1 stays 539, and 600+1 is set as 539. An empty text reads as
    // 0, so +1 gives 1. In Figure, INT32_MAX+1 wraps to INT32_MIN and back again. In Signed, "x"
    // reads as -100, and -101 clamps back to -100.
    const Case cases[] = {
        {Turn, "539", +1, "539"},
        {Turn, "0", -1, "0"},
        {Turn, "", +1, "1"},
        {Turn, "600", +1, "539"},
        {Turn, "100", -1, "99"},
        {Figure, "2147483647", +1, "-2147483648"},
        {Figure, "-2147483648", -1, "2147483647"},
        {Figure, "0", -1, "-1"},
        {Signed, "x", -1, "-100"},
    };
    // The button and the key must give the same result for every case.
    for (const bool byKey : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.range.name) + " \"" + c.text + "\" " + (c.direction > 0 ? "up" : "down")
                         + (byKey ? " by key" : " by button"));
            SpinEditControl& edit = spinEdit(c.range, c.text);
            if (byKey)
                h().PressStepKey(edit, c.direction);
            else
                h().ClickStepButton(edit, c.direction);
            // The result is checked as text, since stepping rewrites the text through the setting
            // rule.
            EXPECT_EQ(edit.Text(), c.shown);
        }
    }
    SpinEditControl& edit = spinEdit(Figure, "5");
    // StepBy takes any delta, not just one: 5 - 10 gives -5, with no range to clamp it.
    edit.StepBy(-10);
    EXPECT_EQ(edit.Text(), "-5");
}

TEST_F(ControlOperations, LeavingClampsOnlyAValueOutsideARealRange)
{
    struct Case {
        Range range;
        const char* text;
        const char* shown;
    };
    // Leaving resets only a value read outside a real range: 600 becomes 539 and -5 becomes 0. A
    // value inside the range keeps its text as typed ("007" is not rewritten). Bad texts read as
    // MinValue, which lies inside the range, so "", "-" and "2147483648" stay. Figure never clamps
    // anything.
    const Case cases[] = {
        {Turn, "600", "539"},
        {Turn, "-5", "0"},
        {Turn, "007", "007"},
        {Turn, "", ""},
        {Turn, "-", "-"},
        {Turn, "2147483648", "2147483648"},
        {Figure, "2147483647", "2147483647"},
        {Figure, "-5", "-5"},
        {Figure, "1.5", "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.range.name) + " \"" + c.text + "\"");
        SpinEditControl& edit = spinEdit(c.range, c.text);
        // The focus moves to another control of the same window, which counts as leaving. Losing
        // the window's activation would not.
        h().FocusAndLeave(edit);
        EXPECT_EQ(edit.Text(), c.shown);
    }
}

TEST_F(ControlOperations, TypingLetsInOnlyNumberCharacters)
{
    struct Case {
        const char* name;
        char32_t character;
        const char* after;  // from "12" with the caret at the end; "12" when refused
    };
    // Backspace is a control character, so it gets in and deletes the 2. Return is the one control
    // character refused. "$" is refused when typed, though the reading rule accepts it in the
    // text.
    const Case cases[] = {
        {"digit", U'3', "123"},    {"plus", U'+', "12+"},  {"minus", U'-', "12-"},
        {"backspace", U'\b', "1"}, {"letter", U'a', "12"}, {"capital", U'X', "12"},
        {"dollar", U'$', "12"},    {"space", U' ', "12"},  {"return", U'\r', "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpinEditControl& edit = spinEdit(Turn, "12");
        h().PutCaret(edit, 2);
        // A refused character leaves "12", so the expected return value comes from the expected
        // text.
        const bool accepted = std::string(c.after) != "12";
        EXPECT_EQ(h().TypeCharacter(edit, c.character), accepted);
        EXPECT_EQ(edit.Text(), c.after);
    }
    // The system's decimal separator gets in, though no value reads from it.
    SpinEditControl& edit = spinEdit(Turn, "12");
    h().PutCaret(edit, 2);
    EXPECT_TRUE(h().TypeCharacter(edit, h().DecimalSeparator()));
    // "12" followed by the separator is no valid integer, so it reads as Turn's MinValue, 0.
    EXPECT_EQ(edit.Value(), 0);
}

// ---- combo box ----

TEST_F(ControlOperations, ComboSelectOutsideTheItemsLeavesNoneAndNoText)
{
    struct Case {
        int item;
        int index;
        const char* text;
    };
    // Item 1 is selected before each case, so an index past the end (3 or 100) or -1 must clear
    // both the selection and the text.
    const Case cases[] = {{0, 0, "Greece"}, {2, 2, "England"}, {3, -1, ""}, {-1, -1, ""}, {100, -1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE("item " + std::to_string(c.item));
        ComboBoxControl& box = threeItems();
        box.SelectItem(1);
        box.SelectItem(c.item);
        EXPECT_EQ(box.ItemIndex(), c.index);
        EXPECT_EQ(box.Text(), c.text);
        // Selecting by code, even into nothing, raises no change event.
        EXPECT_EQ(h().ChangeEvents(box), 0);
    }
}

TEST_F(ControlOperations, ComboItemTextOutsideTheItemsIsEmpty)
{
    ComboBoxControl& box = h().MakeComboBox();
    // An empty box, and index -1, give an empty text rather than a failure.
    EXPECT_EQ(box.ItemText(0), "");
    EXPECT_EQ(box.ItemText(-1), "");
    box.AddItem("Greece");
    box.AddItem("\xc3\x86gypt");  // UTF-8 in, UTF-8 out
    // The bytes read back must equal the bytes added, so conversion must be lossless both ways.
    EXPECT_EQ(box.ItemText(1), "\xc3\x86gypt");
    EXPECT_EQ(box.ItemText(2), "");
    EXPECT_EQ(box.ItemText(-1), "");
}

TEST_F(ControlOperations, ComboClearEmptiesTheText)
{
    ComboBoxControl& box = threeItems();
    box.SelectItem(2);
    // Clear removes the items along with the text, so item 0 no longer exists.
    box.Clear();
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Text(), "");
    EXPECT_EQ(box.ItemText(0), "");
    // A text set while the box has no items is still emptied by a second Clear.
    box.SetText("left over");
    EXPECT_EQ(box.Text(), "left over");
    box.Clear();
    EXPECT_EQ(box.Text(), "");
}

TEST_F(ControlOperations, ComboCodeRaisesNoChange)
{
    ComboBoxControl& box = h().MakeComboBox();
    box.AddItem("Greece");
    // The first item added must not select itself, nor show its text.
    EXPECT_EQ(box.ItemIndex(), -1);
    // The field must stay empty too, not just the index.
    EXPECT_EQ(box.Text(), "");
    box.AddItem("China");
    box.SelectItem(1);
    EXPECT_EQ(box.Text(), "China");
    box.AddItem("England");  // adding keeps the selection and the text
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_EQ(box.Text(), "China");
    // A text set by code keeps the selected item, even though the text names no item.
    box.SetText("typed by code");
    EXPECT_EQ(box.ItemIndex(), 1);
    box.SelectItem(-1);
    box.Clear();
    // None of these calls by code counts as a change event.
    EXPECT_EQ(h().ChangeEvents(box), 0);
}

// What the user types selects the first item that reads exactly so, case and all, and no item
// otherwise; the field keeps the text and the caret as typed, and each key is a change.
TEST_F(ControlOperations, ComboTypedTextSelectsTheItemItNames)
{
    struct Case {
        const char* name;
        std::u32string typed;
        const char* shown;  // the same, in UTF-8
        int index;
    };
    // Matching is exact and case-sensitive. "China" is both item 1 and item 3, and typing it
    // selects 1, the first. The name outside ASCII is item 4.
    const Case cases[] = {
        {"an item's text", U"England", "England", 2},
        {"in another case", U"england", "england", -1},
        {"the beginning of one", U"Eng", "Eng", -1},
        {"an item's text and more", U"Englands", "Englands", -1},
        {"a blank after it", U"China ", "China ", -1},
        {"the text of two items", U"China", "China", 1},
        {"letters outside ASCII", U"\u00c6gypt", "\xc3\x86gypt", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComboBoxControl& box = h().MakeComboBox();
        for (const char* name : {"Greece", "China", "England", "China", "\xc3\x86gypt"})
            box.AddItem(name);
        h().PutCaret(box, 0);
        // Each character is one key press at the caret, so the caret ends after the typed text and
        // each key adds one change.
        h().TypeIntoCombo(box, c.typed);
        EXPECT_EQ(box.ItemIndex(), c.index);
        EXPECT_EQ(box.Text(), c.shown);
        EXPECT_EQ(h().Caret(box), static_cast<int>(c.typed.size()));
        EXPECT_EQ(h().ChangeEvents(box), static_cast<int>(c.typed.size()));
    }
    // Typing on from an item the field names keeps the caret where the user put it.
    ComboBoxControl& box = threeItems();
    h().PutCaret(box, 0);
    h().TypeIntoCombo(box, U"Chinx");
    h().PutCaret(box, 4);
    // The caret is put between "n" and "x", so "a" goes in before the x.
    h().TypeIntoCombo(box, U"a");  // "Chinax"
    EXPECT_EQ(box.ItemIndex(), -1);
    h().PutCaret(box, 6);
    // Backspace at the end deletes the x, leaving "China", which names item 1. The caret stays at
    // 5 instead of jumping to the start or the end.
    h().TypeIntoCombo(box, U"\b");  // "China"
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_EQ(box.Text(), "China");
    EXPECT_EQ(h().Caret(box), 5);
    h().PutCaret(box, 1);
    // Backspace at 1 deletes the "C", the caret moves to 0, and the text no longer names an item.
    h().TypeIntoCombo(box, U"\b");  // "hina"
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(h().Caret(box), 0);
}

// Browsing the open list with Down is no pick: Esc leaves the item and the text shown before and
// raises nothing; Enter picks the item browsed to, the one shown included.
TEST_F(ControlOperations, ComboOpenListPicksOnlyOnEnter)
{
    using Close = ControlHarness::CloseList;
    struct Case {
        const char* name;
        int downs;
        Close close;
        int index;
        const char* text;
        int changes;
    };
    // The box starts on item 0. Esc after browsing restores it without an event. Enter on browsed
    // item 2 raises one change. Enter without moving still counts as a pick and raises one change.
    const Case cases[] = {
        {"Down, then Esc", 1, Close::Escape, 0, "Greece", 0},
        {"two Downs, then Esc", 2, Close::Escape, 0, "Greece", 0},
        {"two Downs, then Enter", 2, Close::Enter, 2, "England", 1},
        {"Enter on the item shown", 0, Close::Enter, 0, "Greece", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComboBoxControl& box = threeItems();
        box.SelectItem(0);
        // The list opens from the keyboard, so each Down moves within the list rather than through
        // the items in the field.
        h().BrowseOpenList(box, c.downs, c.close);
        EXPECT_EQ(box.ItemIndex(), c.index);
        EXPECT_EQ(box.Text(), c.text);
        EXPECT_EQ(h().ChangeEvents(box), c.changes);
    }
    // A text typed before the list opened stays, with no item, after Down and Esc.
    ComboBoxControl& box = threeItems();
    h().PutCaret(box, 0);
    h().TypeIntoCombo(box, U"Gr");
    h().BrowseOpenList(box, 1, Close::Escape);
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Text(), "Gr");
    // The two changes are one per typed character; Down and Esc add none.
    EXPECT_EQ(h().ChangeEvents(box), 2);
}

// ---- list box ----

TEST_F(ControlOperations, ListSelectRowZeroOfAnEmptyListSelectsNothing)
{
    ListBoxControl& list = h().MakeListBox();
    // An empty list has no row 0, so nothing is selected and no click is raised.
    list.SelectRow(0);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(h().ClickEvents(list), 0);
}

TEST_F(ControlOperations, ListCodeRaisesNoClick)
{
    ListBoxControl& list = h().MakeListBox();
    list.AddRow("Athens");
    EXPECT_EQ(list.ItemIndex(), -1);  // adding selects nothing
    list.AddRow("Sparta");
    list.SelectRow(1);
    EXPECT_EQ(list.ItemIndex(), 1);
    list.SelectRow(1);
    EXPECT_EQ(list.ItemIndex(), 1);
    list.SelectRow(0);
    EXPECT_EQ(list.ItemIndex(), 0);
    list.SelectRow(5);  // no such row
    EXPECT_EQ(list.ItemIndex(), -1);
    list.SelectRow(1);
    list.Clear();
    EXPECT_EQ(list.ItemIndex(), -1);
    // After Clear, row 0 no longer exists, so it cannot be selected.
    list.SelectRow(0);
    EXPECT_EQ(list.ItemIndex(), -1);
    // None of these selections by code raises a click event.
    EXPECT_EQ(h().ClickEvents(list), 0);
}

// Filling a list or a box with a whole set at once ends as clearing it and adding each one does,
// whatever it held and had selected before.
struct Refill {
    const char* name;
    std::vector<std::string> before;
    int selected;  // row or item selected before, -1 for none
    std::vector<std::string> after;
};

const std::vector<Refill>& refills()
{
    // The cases refill with the same rows, a changed row, fewer rows, more rows, into an empty
    // list and down to none. Each has a prior selection wherever rows existed.
    static const std::vector<Refill> cases = {
        {"the same names", {"Romans", "Greeks", "Zulus"}, 1, {"Romans", "Greeks", "Zulus"}},
        {"one name changed", {"Romans", "Greeks", "Zulus"}, 2, {"Romans", "Celts", "Zulus"}},
        {"fewer names", {"Romans", "Greeks", "Zulus"}, 2, {"Romans"}},
        {"more names", {"Romans"}, 0, {"Romans", "Greeks", "\xc3\x86gyptians"}},
        {"into an empty one", {}, -1, {"Romans", "Greeks"}},
        {"to none", {"Romans", "Greeks"}, 0, {}},
    };
    return cases;
}

TEST_F(ControlOperations, ListSetRowsEndsAsClearThenAddRow)
{
    for (const Refill& c : refills()) {
        SCOPED_TRACE(c.name);
        ListBoxControl& list = h().MakeListBox();
        for (const std::string& row : c.before)
            list.AddRow(row);
        // For the empty start, selected is -1, which selects nothing.
        list.SelectRow(c.selected);
        list.SetRows(c.after);
        EXPECT_EQ(h().Rows(list), c.after);
        // SetRows leaves no row selected, even when the new rows match the old and one was
        // selected.
        EXPECT_EQ(list.ItemIndex(), -1);
        list.SelectRow(0);
        // Row 0 exists only when the new set is non-empty, which shows the rows are real and not
        // just shown.
        EXPECT_EQ(list.ItemIndex(), c.after.empty() ? -1 : 0);
        EXPECT_EQ(h().ClickEvents(list), 0);
    }
}

TEST_F(ControlOperations, ComboSetItemsEndsAsClearThenAddItem)
{
    for (const Refill& c : refills()) {
        SCOPED_TRACE(c.name);
        ComboBoxControl& box = h().MakeComboBox();
        for (const std::string& item : c.before)
            box.AddItem(item);
        box.SelectItem(c.selected);
        // With no item selected, a typed text is set, so the case also shows that SetItems clears
        // it.
        if (c.selected < 0)
            box.SetText("typed");
        box.SetItems(c.after);
        EXPECT_EQ(box.ItemIndex(), -1);
        EXPECT_EQ(box.Text(), "");
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(box.ItemText(static_cast<int>(i)), c.after[i]);
        // The index one past the new items must read empty, so no old item lingers beyond them.
        EXPECT_EQ(box.ItemText(static_cast<int>(c.after.size())), "");
        box.SelectItem(0);
        // Selecting item 0 must show the new first name, not an old one.
        EXPECT_EQ(box.Text(), c.after.empty() ? "" : c.after[0]);
        EXPECT_EQ(h().ChangeEvents(box), 0);
    }
}

// ---- check box, label, edit ----

TEST_F(ControlOperations, CheckBoxChangesOnlyWhenItsStateDiffers)
{
    CheckBoxControl& box = h().MakeCheckBox();
    EXPECT_FALSE(box.Checked());
    box.SetChecked(false);
    // Setting the state the box already has is no change.
    EXPECT_EQ(h().StateChanges(box), 0);
    box.SetChecked(true);
    box.SetChecked(true);
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(h().StateChanges(box), 1);
    box.SetChecked(false);
    EXPECT_FALSE(box.Checked());
    // Each real flip counts exactly once: the repeated true added nothing.
    EXPECT_EQ(h().StateChanges(box), 2);
}

TEST_F(ControlOperations, LabelShowsPlainTextAndSizesItselfToIt)
{
    LabelControl& label = h().MakeLabel();
    label.SetCaption("File Name: ");
    const int shortWidth = h().Width(label);
    EXPECT_EQ(label.Caption(), "File Name: ");
    const std::string path = "/home/\xc3\xa9milie/&Saves/<b>game</b>.SAV";  // no mnemonic, no markup
    label.SetCaption(path);
    EXPECT_EQ(label.Caption(), path);
    // The longer caption must widen the label, and the short one must bring it back to exactly the
    // first width, so sizing follows each caption both ways.
    EXPECT_GT(h().Width(label), shortWidth);
    label.SetCaption("File Name: ");
    EXPECT_EQ(h().Width(label), shortWidth);
}

// The busy pointer from ShowWaiting to ShowNormal, once however often either is called, and the
// usual pointer after.
TEST_F(ControlOperations, WaitCursorShowsTheBusyPointerUntilShowNormal)
{
    WaitCursorControl& cursor = h().MakeWaitCursor();
    EXPECT_FALSE(h().ShowsBusyPointer());
    cursor.ShowWaiting();
    // The second ShowWaiting must not stack, so a single ShowNormal must clear it.
    cursor.ShowWaiting();
    EXPECT_TRUE(h().ShowsBusyPointer());
    cursor.ShowNormal();
    EXPECT_FALSE(h().ShowsBusyPointer());
    // A second ShowNormal with nothing shown must leave the usual pointer alone.
    cursor.ShowNormal();
    EXPECT_FALSE(h().ShowsBusyPointer());
}

TEST_F(ControlOperations, EditTakesUtf8Text)
{
    EditControl& edit = h().MakeEdit();
    edit.SetText("\xc3\x86gypt \xe2\x82\xac");
    EXPECT_EQ(edit.Text(), "\xc3\x86gypt \xe2\x82\xac");
    // An empty text reads back empty.
    edit.SetText("");
    EXPECT_EQ(edit.Text(), "");
}

// A long path in a label or an edit reads back whole, however a toolkit fetches a text.
TEST_F(ControlOperations, LongTextsReadBackWhole)
{
    EditControl& edit = h().MakeEdit();
    LabelControl& label = h().MakeLabel();
    // Four lengths, each filled with a repeating run of lowercase letters, so every text ends
    // differently and a cut-off read shows.
    for (const size_t length : {size_t{126}, size_t{127}, size_t{128}, size_t{300}}) {
        SCOPED_TRACE(length);
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char>('a' + i % 26);
        edit.SetText(text);
        EXPECT_EQ(edit.Text(), text);
        label.SetCaption(text);
        // A label is checked alongside the edit, since each may fetch its text differently.
        EXPECT_EQ(label.Caption(), text);
    }
}

}  // namespace
