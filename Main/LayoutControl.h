// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

class MadeControl;
class TfrmMain;
struct MainControls;

// One control of the main window, as both windows build and bind it: what it is, where it stands at
// 96 dpi, what it shows at start-up, where the keyboard reaches it, the user event that runs one of
// TfrmMain's handlers, and which of MainControls the handlers know it as. Its texts live as long as
// the program.
struct LayoutControl {
    enum class Kind { Button, Label, SpinEdit, Edit, ComboBox, ListBox, CheckBox, GroupBox, Notebook, Page };
    // What a window raises, from the user only: a button's or a list's click (a button pressed by
    // any means, a row chosen by the mouse or the keyboard), a combo box's change (an item picked,
    // the text edited), a spin edit's key release.
    enum class Event { None, Click, Change, KeyUp };
    // The parent of a control on the window itself, and the buddy of a label that names nothing.
    static constexpr int None = -1;

    std::string_view name;  // as the design names it ("btnLoad", "cb1"); a page after its caption
    Kind kind = Kind::Label;
    int parent = None;  // index in the layout of the control it stands in
    int x = 0;          // of the top left corner, in the parent's client area
    int y = 0;
    int width = 0;  // 0 x 0: a label, which sizes itself to its text
    int height = 0;
    std::string_view caption;  // caption or text at start-up, UTF-8
    bool tabStop = false;      // Tab gives it the focus (the notebook: its row of tabs)
    int tabOrder = None;       // place in its parent's tab order; a group box or page passes it on
    int buddy = None;          // of a label: index of the control it names
    int32_t minValue = 0;      // of a spin edit: its range; equal ends give none
    int32_t maxValue = 0;

    Event event = Event::None;
    void (TfrmMain::*onEvent)() = nullptr;                         // of a click or a change
    void (TfrmMain::*onKeyUp)(int key, unsigned shift) = nullptr;  // of a key release
    // Puts the control a window made for this row into its place among MainControls; empty for one
    // that the handlers never use.
    std::function<void(MainControls& controls, const MadeControl& made)> fill = nullptr;
};
