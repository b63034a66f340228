// SPDX-License-Identifier: MIT
#pragma once

#include "CityFigures.h"
#include "SaveLayout.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

class CheckBoxControl;
class ComboBoxControl;
class EditControl;
class ErrorBoxControl;
class LabelControl;
class ListBoxControl;
class MadeControl;
class MessageBoxControl;
class OpenDialogControl;
class SpinEditControl;
class WaitCursorControl;

// The boxes and the pointer a window shows for the handlers, which no row of the layout makes.
struct MainBoxes {
    MessageBoxControl* messages = nullptr;
    // For a failure that a handler reports and then goes on past; the others end the handler.
    ErrorBoxControl* errors = nullptr;
    OpenDialogControl* OpenDialog1 = nullptr;
    WaitCursorControl* waitCursor = nullptr;  // none: a wait shows nothing
};

// The controls the handlers read and change, named as the window names them, as the toolkit's
// window built them. The window owns them; they outlive the TfrmMain that uses them. Each row of
// the layout says which of them its control is (LayoutControl::fill).
struct MainControls : MainBoxes {
    LabelControl* lblFilesize = nullptr;
    LabelControl* lblFileName = nullptr;
    SpinEditControl* seTurn = nullptr;
    EditControl* edtDate = nullptr;

    ListBoxControl* lbCiv = nullptr;

    ComboBoxControl* cbPlayer = nullptr;
    std::array<CheckBoxControl*, AdvanceCount + 1> cb{};  // cb[1] .. cb[82]

    ComboBoxControl* cbPlayer2 = nullptr;
    ListBoxControl* lbCities = nullptr;
    ComboBoxControl* cbPlayer3 = nullptr;
    // The edits of the twelve figures, by their index in CityFigures (seCulture, seFoodTotal, ...).
    std::array<SpinEditControl*, CityFigures.size()> figures{};
};

// The controls the handlers use, from those a window made for the layout, one for each row of
// MainLayout in its order, and the boxes it made besides. Throws std::logic_error when the window
// made a row's control of another kind than the handlers use, or made none for it.
[[nodiscard]] MainControls MakeMainControls(const std::vector<MadeControl>& made, const MainBoxes& boxes);

// Where the window keeps its one file and where the open dialog starts while no folder is
// remembered, as the system names them.
struct MainEnvironment {
    std::filesystem::path saveDirFile;  // the remembered-folder file; empty where none can be kept
    std::string homeFolder;             // UTF-8
};
