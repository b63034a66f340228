// SPDX-License-Identifier: MIT
#include "Main.h"

#include "ComboBox.h"
#include "ListBox.h"
#include "MessageBoxes.h"
#include "SpinEdit.h"
#include "SaveDirFile.h"
#include "SaveDocument.h"

#include <QPushButton>

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(SaveDocument& document, QWidget* parent)
    : QMainWindow(parent)
    , doc_(document)
{
    buildWindow();
    bindHandlers();
    btnLoad->setFocus();
}

TfrmMain::~TfrmMain() = default;

QString TfrmMain::SaveDirFile()
{
    return QString::fromStdU16String(DefaultSaveDirFile().u16string());
}

void TfrmMain::bindHandlers()
{
    // Every handler runs behind the error box: an exception ends the handler, never the program.
    const auto on = [this](auto* sender, auto signal, void (TfrmMain::*handler)()) {
        connect(sender, signal, this, [this, handler] { RunHandler(this, [this, handler] { (this->*handler)(); }); });
    };
    on(btnLoad, &QPushButton::clicked, &TfrmMain::btnLoadClick);
    on(btnSave, &QPushButton::clicked, &TfrmMain::btnSaveClick);
    on(btnResetDate, &QPushButton::clicked, &TfrmMain::btnResetDateClick);
    on(lbCities, &ListBox::userClicked, &TfrmMain::lbCitiesClick);
    on(cbPlayer2, &ComboBox::userChanged, &TfrmMain::cbPlayer2Change);
    on(btnSetCityInfo, &QPushButton::clicked, &TfrmMain::btnSetCityInfoClick);
    on(btnSumTotal, &QPushButton::clicked, &TfrmMain::btnSumTotalClick);
    on(cbPlayer, &ComboBox::userChanged, &TfrmMain::cbPlayerChange);
    on(btnUpdateAdv, &QPushButton::clicked, &TfrmMain::btnUpdateAdvClick);
    on(btnClearAll, &QPushButton::clicked, &TfrmMain::btnClearAllClick);
    on(btnSelectAll, &QPushButton::clicked, &TfrmMain::btnSelectAllClick);
    connect(seTurn, &SpinEdit::keyReleased, this, [this](int key, Qt::KeyboardModifiers shift) {
        RunHandler(this, [&] { seTurnKeyUp(key, shift); });
    });
}
