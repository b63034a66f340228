// SPDX-License-Identifier: MIT
// The load and save commands.
#include "Main.h"

#include "ComboBox.h"
#include "ListBox.h"
#include "MessageBoxes.h"
#include "OpenDialog.h"
#include "SaveDocument.h"
#include "SavegameFile.h"
#include "SpinEdit.h"
#include "TextControl.h"
#include "Calendar.h"
#include "SaveDirFile.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include <filesystem>

namespace {

// The name as the document's file functions take it.
std::filesystem::path toPath(const QString& fileName)
{
    return std::filesystem::path(fileName.toStdU16String());
}

// Where the open dialog starts: the remembered folder, or the home folder while none is remembered.
QString openDialogFolder(const std::string& saveDir)
{
    return saveDir.empty() ? QDir::homePath() : QString::fromStdString(saveDir);
}

} // namespace

void TfrmMain::btnLoadClick()
{
    SaveDocument& d = doc_;
    const std::filesystem::path iniFile = toPath(SaveDirFile());

    // The remembered folder, if a savegame was ever chosen
    const bool remembered = SaveDirFileExists(iniFile);
    if (remembered)
        d.SaveDir = ReadSaveDirFile(iniFile);

    // Ask for the savegame; cancelling changes nothing. The dialog is gone, with all it opened,
    // before the load goes on.
    QString fileName;
    {
        OpenDialog dialog(this, openDialogFolder(d.SaveDir), QStringLiteral("Save Game (*)"));
        dialog.SetFileName(openDialogFileName_);
        if (dialog.exec() != QDialog::Accepted || dialog.FileName().isEmpty())
            return;
        fileName = dialog.FileName();
    }
    openDialogFileName_ = fileName;
    const std::filesystem::path path = toPath(fileName);

    // The first savegame chosen names the folder for good
    if (!remembered) {
        const qsizetype slash = fileName.lastIndexOf(u'/');
        d.SaveDir = slash < 0 ? std::string() : fileName.left(slash + 1).toStdString();
        WriteSaveDirFile(iniFile, d.SaveDir);
    }

    // A protected file is refused before a byte of it reaches the image; a loaded one is from
    // here on the file that save writes.
    if (LoadSavegame(d, path) == LoadResult::Protected) {
        ShowMessage(this, QStringLiteral("This file has been protected"));
        return;
    }
    ShowLoadedDocument(fileName);
}

void TfrmMain::ShowLoadedDocument(const QString& fileName)
{
    SaveDocument& d = doc_;

    SetCaption(lblFilesize, QStringLiteral("File size in bytes: ") + QString::number(d.Image.SaveSize));
    SetCaption(lblFileName, fileName);

    lbCiv->Clear();
    cbPlayer->Clear();
    cbPlayer2->Clear();
    cbPlayer3->Clear();
    // One pass finds both kinds of record: the image is 10 MiB, and a second pass over it costs
    // about as much again. The yields come in file order as the player scan gives them, and the
    // city tables are filled after the last one.
    ReadLoadedSavegame(d, [this](int slot, const std::string& name) {
        const QString text = QString::fromLatin1(name.data(), qsizetype(name.size()));
        lbCiv->AddRow(text);
        if (slot != 0) {
            cbPlayer->AddItem(text);
            cbPlayer2->AddItem(text);
            cbPlayer3->AddItem(text);
        }
    });

    // Turn and year as stored; the edit clamps what it shows
    seTurn->SetValue(d.CurTurn);
    SetTextIfChanged(edtDate, QString::fromStdString(YearText(d.CurYear)));

    refreshAfterLoad();
}

void TfrmMain::refreshAfterLoad()
{
    // First player on the Advances page, its cities on the Cities page, then its advances: in
    // this order, because the pages depend on one another's state.
    cbPlayer->SelectItem(0);
    cbPlayer2->SetText(cbPlayer2->ItemText(0));
    applyPlayerBitRule();
    lbCities->Clear();
    if (doc_.Tables.CityCount > 0) {
        UpdateCityList(static_cast<uint8_t>(cbPlayer->ItemIndex() + 1));
        lbCities->SelectRow(0);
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
        ShowMessage(this, QStringLiteral("No savegame is loaded, so nothing was saved"));
        return;
    }
    SaveSavegame(d);
}
