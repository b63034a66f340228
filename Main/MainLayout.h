// SPDX-License-Identifier: MIT
#pragma once

#include "LayoutControl.h"

#include <string_view>
#include <vector>

// The main window's layout at 96 dpi, written once for every toolkit.

// The window's outer size (frame and title bar included), and the client area the layout fills.
inline constexpr int MainOuterWidth = 729;
inline constexpr int MainOuterHeight = 586;
inline constexpr int MainClientWidth = 721;
inline constexpr int MainClientHeight = 559;

// Where a page's client area begins in the notebook; the notebook's frame is as wide at the right
// and at the bottom as at the left.
inline constexpr int NotebookPageLeft = 4;
inline constexpr int NotebookPageTop = 24;

// Every control of the window, a parent before what it holds, each with its user event and handler
// and its place among the controls the handlers use (LayoutControl). Within a parent, the order is
// the one a window made in this order lists and stacks them in (the Qt window, whose picture and
// control list the README's screenshot keeps).
[[nodiscard]] const std::vector<LayoutControl>& MainLayout();

// Index in MainLayout of the control with this name. A name the layout does not hold is a fault of
// the program, so it throws std::out_of_range rather than give an index to read past the end with.
[[nodiscard]] int LayoutIndex(std::string_view name);

// Every index of MainLayout once, in the order the keyboard walks the window: a parent's controls by
// their tab order, each right after the label that names it and right before what it holds, then the
// parent's controls outside the tab order in layout order. The dialog keyboard of Windows follows
// the order the controls were made in; the Qt window chains its tab stops in it.
[[nodiscard]] const std::vector<int>& MainTabWalk();

// "cb1" .. "cb82": the name of the check box of an advance.
[[nodiscard]] std::string_view AdvanceBoxName(int advance);
