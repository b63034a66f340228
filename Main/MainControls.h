// SPDX-License-Identifier: MIT
#pragma once

#include "SaveLayout.h"

#include <array>
#include <filesystem>
#include <string>

class CheckBoxControl;
class ComboBoxControl;
class EditControl;
class ErrorBoxControl;
class LabelControl;
class ListBoxControl;
class MessageBoxControl;
class OpenDialogControl;
class SpinEditControl;
class WaitCursorControl;

// The controls the handlers read and change, named as the window names them, as the toolkit's
// window built them. The window owns them; they outlive the TfrmMain that uses them.
struct MainControls {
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
    SpinEditControl* seCulture = nullptr;
    SpinEditControl* seFoodUse = nullptr;
    SpinEditControl* seFoodStore = nullptr;
    SpinEditControl* seFoodTotal = nullptr;
    SpinEditControl* seProductWaste = nullptr;
    SpinEditControl* seProductEff = nullptr;
    SpinEditControl* seProductTotal = nullptr;
    SpinEditControl* seCorrupt = nullptr;
    SpinEditControl* seCommHappy = nullptr;
    SpinEditControl* seCommResearch = nullptr;
    SpinEditControl* seCommIncome = nullptr;
    SpinEditControl* seCommTotal = nullptr;

    MessageBoxControl* messages = nullptr;
    // For a failure that a handler reports and then goes on past; the others end the handler.
    ErrorBoxControl* errors = nullptr;
    OpenDialogControl* OpenDialog1 = nullptr;
    WaitCursorControl* waitCursor = nullptr;  // none: a wait shows nothing
};

// Where the window keeps its one file and where the open dialog starts while no folder is
// remembered, as the system names them.
struct MainEnvironment {
    std::filesystem::path saveDirFile;  // the remembered-folder file; empty where none can be kept
    std::string homeFolder;             // UTF-8
};
