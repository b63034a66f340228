// SPDX-License-Identifier: MIT
// The load and save commands.
#include "Main.h"

#include "Calendar.h"
#include "ComboBoxControl.h"
#include "EditControl.h"
#include "ErrorBoxControl.h"
#include "LabelControl.h"
#include "ListBoxControl.h"
#include "MessageBoxControl.h"
#include "OpenDialogControl.h"
#include "PlayerItems.h"
#include "SaveDirFile.h"
#include "SaveDocument.h"
#include "SavegameFile.h"
#include "SpinEditControl.h"
#include "StageTrace.h"
#include "TextEncoding.h"

#include <string>
#include <vector>

void TfrmMain::btnLoadClick()
{
    SaveDocument& d = doc_;
    const std::filesystem::path& iniFile = SaveDirFile();

    // The remembered folder, if a savegame was ever chosen
    const bool remembered = !iniFile.empty() && SaveDirFileExists(iniFile);
    if (remembered)
        d.SaveDir = ReadSaveDirFile(iniFile);

    // Ask for the savegame; cancelling changes nothing. The dialog is closed before the load goes on.
    OpenDialogControl& dialog = *c_.OpenDialog1;
    dialog.SetInitialDir(d.SaveDir.empty() ? env_.homeFolder : d.SaveDir);
    dialog.SetFilter("Save Game (*)");
    if (!dialog.Execute() || dialog.FileName().empty())
        return;
    const std::string fileName = dialog.FileName();
    StageTrace::Mark("load: dialog done");

    // The first savegame chosen names the folder for good. Where the system names no folder for the
    // user's settings, the load goes on after saying why the folder is not kept: there is no place
    // the user could mend, and every load would fail.
    if (!remembered) {
        d.SaveDir = FolderOfFile(fileName);
        if (iniFile.empty())
            c_.errors->ShowError(UnkeptSaveDirMessage(d.SaveDir));
        else
            WriteSaveDirFile(iniFile, d.SaveDir);
    }

    // A protected file is refused before a byte of it reaches the image; a loaded one is from
    // here on the file that save writes.
    if (LoadSavegame(d, PathFromUtf8(fileName), &waitShown_) == LoadResult::Protected) {
        c_.messages->ShowMessage("This file has been protected");
        return;
    }
    StageTrace::Mark("load: file read");
    ShowLoadedDocument(fileName);
}

void TfrmMain::ShowLoadedDocument(const std::string& fileName)
{
    SaveDocument& d = doc_;

    c_.lblFilesize->SetCaption("File size in bytes: " + std::to_string(d.Image.SaveSize));
    c_.lblFileName->SetCaption(fileName);

    // One pass finds both kinds of record: the image is 10 MiB, and a second pass over it costs
    // about as much again. The yields come in file order as the player scan gives them, and the
    // city tables are filled after the last one. The lists take the names at once, so that those
    // a later savegame of the same game shares with this one stay as they are.
    std::vector<std::string> civs;
    std::vector<std::string> players;  // the barbarians are no player to pick
    ReadLoadedSavegame(d, [&civs, &players](int slot, const std::string& name) {
        civs.push_back(Latin1ToUtf8(name));
        if (slot != 0)
            players.push_back(civs.back());
    });
    c_.lbCiv->SetRows(civs);
    c_.cbPlayer->SetItems(players);
    c_.cbPlayer2->SetItems(players);
    c_.cbPlayer3->SetItems(players);
    StageTrace::Mark("load: scanned, lists filled");

    // Turn and year as stored; the edit clamps what it shows
    c_.seTurn->SetValue(d.CurTurn);
    showYear();

    refreshAfterLoad();
    StageTrace::Mark("load: pages refreshed");
}

void TfrmMain::refreshAfterLoad()
{
    // First player on the Advances page, its cities on the Cities page, then its advances: in
    // this order, because the pages depend on one another's state.
    c_.cbPlayer->SelectItem(0);
    c_.cbPlayer2->SetText(c_.cbPlayer2->ItemText(0));
    applyPlayerBitRule();
    c_.lbCities->Clear();
    if (doc_.Tables.CityCount > 0) {
        UpdateCityList(OwnerOfItem(c_.cbPlayer->ItemIndex()));
        c_.lbCities->SelectRow(0);
        showSelectedCity();
    } else {
        emptyCityPanel();
    }
    GetAdv();
}

void TfrmMain::btnSaveClick()
{
    SaveDocument& d = doc_;
    if (d.LoadedFile.empty()) {
        c_.messages->ShowMessage("No savegame is loaded, so nothing was saved");
        return;
    }
    // A history that cannot be kept never stops the save, and the window adds no word about it.
    KeptVersion kept;
    SaveSavegame(d, &waitShown_, history_.KeeperFor(d.LoadedFile, kept));
}
