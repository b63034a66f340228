// SPDX-License-Identifier: MIT
// Which key releases in an edit run its handler, over sequences of presses and releases.
#include "KeyReleaseFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr KeyReleaseFilter::Key Enter = 28;
constexpr KeyReleaseFilter::Key Tab = 15;
constexpr KeyReleaseFilter::Key Shift = 42;
constexpr KeyReleaseFilter::Key Digit = 5;
constexpr KeyReleaseFilter::Key Zero = 11;
constexpr KeyReleaseFilter::Key Ctrl = 29;
constexpr KeyReleaseFilter::Key V = 47;

enum class Step { PressHere, PressInBox, ReleaseInBox, ReleaseHere, BoxOpens };

struct Event {
    Step step;
    KeyReleaseFilter::Key key;
};

struct Case {
    std::string name;
    std::vector<Event> events;
    std::vector<bool> runs;  // for each release in the edit, in order: whether it runs the handler
};

class KeyReleaseFilterTest : public testing::TestWithParam<Case> {};

TEST_P(KeyReleaseFilterTest, ReleasesInTheEdit)
{
    KeyReleaseFilter filter;
    std::vector<bool> runs;
    for (const Event& e : GetParam().events) {
        switch (e.step) {
        case Step::PressHere:
            filter.KeyPressedInEdit(e.key);
            break;
        case Step::PressInBox:
            filter.KeyPressedInAnotherWindow(e.key);
            break;
        case Step::ReleaseInBox:
            filter.KeyReleasedInAnotherWindow(e.key);
            break;
        case Step::ReleaseHere:
            runs.push_back(filter.KeyReleasedInEdit(e.key));
            break;
        case Step::BoxOpens:
            filter.AnotherWindowTookTheKeys();
            break;
        }
    }
    EXPECT_EQ(runs, GetParam().runs);
}

using S = Step;

INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyReleaseFilterTest,
    testing::Values(
        Case{"KeyTypedInTheEdit", {{S::PressHere, Digit}, {S::ReleaseHere, Digit}}, {true}},
        // Tab pressed on another control of the window moves the focus here; Shift too.
        Case{"TabThatBroughtTheFocus", {{S::ReleaseHere, Tab}, {S::ReleaseHere, Shift}}, {true, true}},
        Case{"KeyThatClosedABox", {{S::PressInBox, Enter}, {S::ReleaseHere, Enter}}, {false}},
        // Only the one release belongs to the box; the key's next release here is the user's again.
        Case{"BoxKeyDroppedOnce",
             {{S::PressInBox, Enter}, {S::ReleaseHere, Enter}, {S::ReleaseHere, Enter}},
             {false, true}},
        Case{
            "BoxKeyPressedAgainHere", {{S::PressInBox, Enter}, {S::PressHere, Enter}, {S::ReleaseHere, Enter}}, {true}},
        Case{"BoxKeyWentUpInTheBox",
             {{S::PressInBox, Enter}, {S::ReleaseInBox, Enter}, {S::ReleaseHere, Enter}},
             {true}},
        // Shift held from the edit, Enter closing the box: only Enter is the box's.
        Case{"OtherKeysStayTheEdits",
             {{S::PressHere, Shift}, {S::PressInBox, Enter}, {S::ReleaseHere, Enter}, {S::ReleaseHere, Shift}},
             {false, true}},
        // Typed on overlapping: the digit's release opened the box while Zero was still down.
        Case{"KeyStillDownWhenTheBoxOpened",
             {{S::PressHere, Digit},
              {S::PressHere, Zero},
              {S::ReleaseHere, Digit},
              {S::BoxOpens, 0},
              {S::ReleaseHere, Zero},
              {S::PressHere, Zero},
              {S::ReleaseHere, Zero}},
             {true, false, true}},
        Case{"CtrlOfAPasteThatOpenedTheBox",
             {{S::PressHere, Ctrl}, {S::PressHere, V}, {S::ReleaseHere, V}, {S::BoxOpens, 0}, {S::ReleaseHere, Ctrl}},
             {true, false}},
        Case{"KeyStillDownWentUpInTheBox",
             {{S::PressHere, Zero}, {S::BoxOpens, 0}, {S::ReleaseInBox, Zero}, {S::ReleaseHere, Zero}},
             {true}},
        // Keys that were up when the box opened are the edit's again afterwards.
        Case{"KeysUpBeforeTheBoxOpened",
             {{S::PressHere, Digit},
              {S::ReleaseHere, Digit},
              {S::BoxOpens, 0},
              {S::ReleaseHere, Digit},
              {S::ReleaseHere, Tab}},
             {true, true, true}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
