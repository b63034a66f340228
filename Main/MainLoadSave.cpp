// The load and save commands.
#include "Main.h"

#include "ComboBox.h"
#include "ListBox.h"
#include "MessageBoxes.h"
#include "RecordScan.h"
#include "SaveDocument.h"
#include "SpinEdit.h"
#include "TextControl.h"
#include "Calendar.h"
#include "SaveDirFile.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

#include <filesystem>

namespace {

// The name as the document's file functions take it.
std::filesystem::path toPath(const QString& fileName)
{
    return std::filesystem::path(fileName.toStdU16String());
}

} // namespace

void TfrmMain::btnLoadClick()
{
    SaveDocument& d = doc_;
    const std::filesystem::path iniFile = toPath(SaveDirFile());

    // 1-2: the remembered folder
    const bool remembered = SaveDirFileExists(iniFile);
    if (remembered)
        d.SaveDir = ReadSaveDirFile(iniFile);

    // 3-4: the open dialog
    OpenDialog1->setDirectory(QString::fromStdString(d.SaveDir));
    OpenDialog1->setNameFilter(QStringLiteral("Save Game (*)"));
    if (OpenDialog1->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = OpenDialog1->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    const QString fileName = chosen.first();
    const std::filesystem::path path = toPath(fileName);

    // 5: the first savegame chosen names the folder for good
    if (!remembered) {
        const qsizetype slash = fileName.lastIndexOf(u'/');
        d.SaveDir = slash < 0 ? std::string() : fileName.left(slash + 1).toStdString();
        WriteSaveDirFile(iniFile, d.SaveDir);
    }

    // 6-7: the protect test
    if (ReadFileByte(path, FlagsOffset) & ProtectedFlag) {
        ShowMessage(this, QStringLiteral("This file has been protected"));
        return;
    }

    // 8: from here on this file is the one that save writes
    d.LoadedIdentity = ReadImage(d.Image, path);
    d.LoadedFile = path;

    ShowLoadedDocument(fileName);
}

void TfrmMain::ShowLoadedDocument(const QString& fileName)
{
    SaveDocument& d = doc_;

    // 9
    SetCaption(lblFilesize, QStringLiteral("File size in bytes: ") + QString::number(d.Image.SaveSize));
    SetCaption(lblFileName, fileName);

    // 10: turn and year as stored; the edit clamps what it shows
    d.CurTurn = static_cast<int16_t>(d.Image.ByteToInt(TurnOffset));
    d.CurYear = static_cast<int16_t>(d.Image.ByteToInt(YearOffset));
    seTurn->SetValue(d.CurTurn);
    SetTextIfChanged(edtDate, QString::fromStdString(YearText(d.CurYear)));

    // 11-14: the layout and the scans
    d.Tables.AdvBase = ComputeAdvBase(d.Image);
    SetCivName(d.Tables);
    lbCiv->Clear();
    cbPlayer->Clear();
    cbPlayer2->Clear();
    cbPlayer3->Clear();
    // One pass finds both kinds of record: the image is 10 MiB, and a second pass over it costs
    // about as much again. The yields come in file order as the player scan gives them, and the
    // city tables are filled after the last one.
    ScanRecords(d.Image, d.Tables, [this](int slot, const std::string& name) {
        const QString text = QString::fromLatin1(name.data(), qsizetype(name.size()));
        lbCiv->AddRow(text);
        if (slot != 0) {
            cbPlayer->AddItem(text);
            cbPlayer2->AddItem(text);
            cbPlayer3->AddItem(text);
        }
    });

    refreshAfterLoad();
}

void TfrmMain::refreshAfterLoad()
{
    // 15-19, in this order: the pages depend on one another's state.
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
    d.Image.SetByteAt(FlagsOffset, d.Image.ByteAt(FlagsOffset) | EditedFlag);
    d.Image.IntToByte(TurnOffset, static_cast<int16_t>(d.CurTurn));
    d.Image.IntToByte(YearOffset, static_cast<int16_t>(d.CurYear));
    // Refused when the file is no longer the one loaded; after a save ours is the one to compare.
    WriteImage(d.Image, d.LoadedFile, d.LoadedIdentity);
}
