// The load and save commands.
#include "Main.h"

#include "ComboBox.h"
#include "ListBox.h"
#include "MessageBoxes.h"
#include "OpenDialog.h"
#include "RecordScan.h"
#include "SaveDocument.h"
#include "SpinEdit.h"
#include "TextControl.h"
#include "Calendar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>

namespace {

[[noreturn]] void fileFailure(const char* what, const QString& fileName, const QString& reason)
{
    throw FileError(std::string(what) + " " + fileName.toStdString() + ": " + reason.toStdString());
}

QString readFirstLine(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fileFailure("Cannot read", fileName, file.errorString());
    const QByteArray line = file.readLine();
    if (line.isEmpty() && file.error() != QFileDevice::NoError)
        fileFailure("Cannot read", fileName, file.errorString());
    return QString::fromUtf8(line).remove(u'\n').remove(u'\r');
}

void writeOneLine(const QString& fileName, const QString& line)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder))
        fileFailure("Cannot create", folder, QStringLiteral("the folder cannot be made"));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        fileFailure("Cannot write", fileName, file.errorString());
    const QByteArray bytes = line.toUtf8() + '\n';
    if (file.write(bytes) != bytes.size() || !file.commit())
        fileFailure("Cannot write", fileName, file.errorString());
}

} // namespace

void TfrmMain::btnLoadClick()
{
    SaveDocument& d = doc_;
    const QString iniFile = SaveDirFile();

    // 1-2: the remembered folder
    const bool remembered = QFileInfo::exists(iniFile);
    if (remembered)
        d.SaveDir = readFirstLine(iniFile).toStdString();

    // 3-4: the open dialog, gone with all it opened before the load goes on
    QString fileName;
    {
        OpenDialog dialog(this, QString::fromStdString(d.SaveDir), QStringLiteral("Save Game (*)"));
        dialog.SetFileName(openDialogFileName_);
        if (dialog.exec() != QDialog::Accepted || dialog.FileName().isEmpty())
            return;
        fileName = dialog.FileName();
    }
    openDialogFileName_ = fileName;
    const std::string path = fileName.toStdString();

    // 5: the first savegame chosen names the folder for good
    if (!remembered) {
        const qsizetype slash = fileName.lastIndexOf(u'/');
        d.SaveDir = slash < 0 ? std::string() : fileName.left(slash + 1).toStdString();
        writeOneLine(iniFile, QString::fromStdString(d.SaveDir));
    }

    // 6-7: the protect test
    if (ReadFileByte(path, FlagsOffset) & ProtectedFlag) {
        ShowMessage(this, QStringLiteral("This file has been protected"));
        return;
    }

    // 8: from here on this file is the one that save writes
    ReadImage(d.Image, path);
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
    WriteImage(d.Image, d.LoadedFile);
}
