// SPDX-License-Identifier: MIT
#include "MainWindow.h"

#include "AfterPaint.h"
#include "CheckBoxAdapter.h"
#include "ComboBox.h"
#include "ErrorBoxAdapter.h"
#include "LabelAdapter.h"
#include "LineEditAdapter.h"
#include "ListBox.h"
#include "Main.h"
#include "SaveDirFile.h"
#include "SaveDocument.h"
#include "MessageBoxAdapter.h"
#include "WaitCursor.h"
#include "OpenDialogAdapter.h"
#include "SaveLayout.h"
#include "SpinEdit.h"
#include "StageTrace.h"

#include <QDir>
#include <QPushButton>

// Null until the start-up code sets it; this constructor never does.
MainWindow* frmMain = nullptr;

MainWindow::MainWindow(SaveDocument& document, QWidget* parent)
    : QMainWindow(parent)
{
    // Must come first: the control pointers start null, and makeHandlers reads them.
    buildWindow();
    makeHandlers(document);
    // Bound only once handlers_ and errors_ exist, since every connection calls through them.
    bindHandlers();
    btnLoad->setFocus();
    StageTrace::Mark("window: handlers made and bound");
}

// Defaulted here, where the owned adapter and handler types are complete, as unique_ptr needs.
MainWindow::~MainWindow() = default;

SaveDocument& MainWindow::document() const
{
    // The document reference was handed to the handlers at construction, so it is read back from
    // them.
    return handlers_->document();
}

QString MainWindow::SaveDirFile()
{
    // Converted through UTF-16 rather than the narrow native encoding, so no path character is
    // lost.
    return QString::fromStdU16String(DefaultSaveDirFile().u16string());
}

void MainWindow::makeHandlers(SaveDocument& document)
{
    fileSizeLabel_ = std::make_unique<LabelAdapter>(lblFilesize);
    fileNameLabel_ = std::make_unique<LabelAdapter>(lblFileName);
    dateEdit_ = std::make_unique<LineEditAdapter>(edtDate);
    messages_ = std::make_unique<MessageBoxAdapter>(this);
    errors_ = std::make_unique<ErrorBoxAdapter>(this);
    openDialog_ = std::make_unique<OpenDialogAdapter>(this);
    waitCursor_ = std::make_unique<WaitCursor>();

    // Holds only borrowed pointers; the window keeps ownership of every control and adapter named
    // here.
    MainControls controls;
    controls.lblFilesize = fileSizeLabel_.get();
    controls.lblFileName = fileNameLabel_.get();
    controls.seTurn = seTurn;
    controls.edtDate = dateEdit_.get();
    // ListBox, ComboBox and SpinEdit are handed over as they are; only the plain toolkit controls
    // need adapters.
    controls.lbCiv = lbCiv;
    controls.cbPlayer = cbPlayer;
    // Runs over indices 1 to AdvanceCount, as cb does; advanceBoxes_ index i-1 wraps cb[i].
    for (int i = 1; i <= AdvanceCount; ++i) {
        advanceBoxes_.push_back(std::make_unique<CheckBoxAdapter>(cb[i]));
        controls.cb[i] = advanceBoxes_.back().get();
    }
    controls.cbPlayer2 = cbPlayer2;
    controls.lbCities = lbCities;
    controls.cbPlayer3 = cbPlayer3;
    controls.seCulture = seCulture;
    controls.seFoodUse = seFoodUse;
    controls.seFoodStore = seFoodStore;
    controls.seFoodTotal = seFoodTotal;
    controls.seProductWaste = seProductWaste;
    controls.seProductEff = seProductEff;
    controls.seProductTotal = seProductTotal;
    controls.seCorrupt = seCorrupt;
    controls.seCommHappy = seCommHappy;
    controls.seCommResearch = seCommResearch;
    controls.seCommIncome = seCommIncome;
    controls.seCommTotal = seCommTotal;
    controls.messages = messages_.get();
    controls.errors = errors_.get();
    controls.OpenDialog1 = openDialog_.get();
    controls.waitCursor = waitCursor_.get();

    MainEnvironment environment;
    environment.saveDirFile = DefaultSaveDirFile();
    environment.homeFolder = QDir::homePath().toStdString();
    // handlers_ is declared last, so it is destroyed before the adapters it points to.
    handlers_ = std::make_unique<TfrmMain>(document, controls, environment);
}

void MainWindow::bindHandlers()
{
    // Every handler runs behind the error box: an exception ends the handler, never the program.
    const auto on = [this](auto* sender, auto signal, void (TfrmMain::*handler)()) {
        // The connection's context is this window, so no handler runs once it is destroyed.
        connect(sender, signal, this, [this, handler] { RunHandler(*errors_, [this, handler] { (*handlers_.*handler)(); }); });
    };
    on(btnLoad, &QPushButton::clicked, &TfrmMain::btnLoadClick);
    // Once the window has shown the load, the loaded bytes are hashed for the save's check and the
    // buffer the next load reads into is made resident, so neither waits for that work.
    connect(btnLoad, &QPushButton::clicked, this, [this] {
        AfterPaint::Run(this, [this] {
            // Skipped when no file is loaded, so there are no loaded bytes to hash.
            if (!document().LoadedFile.empty())
                document().Image.AfterLoadShown();
        });
    });
    on(btnSave, &QPushButton::clicked, &TfrmMain::btnSaveClick);
    on(btnResetDate, &QPushButton::clicked, &TfrmMain::btnResetDateClick);
    on(lbCities, &ListBox::userClicked, &TfrmMain::lbCitiesClick);
    // userChanged fires only on user edits, so a handler that fills or selects in this combo does
    // not run itself again.
    on(cbPlayer2, &ComboBox::userChanged, &TfrmMain::cbPlayer2Change);
    on(btnSetCityInfo, &QPushButton::clicked, &TfrmMain::btnSetCityInfoClick);
    on(btnSumTotal, &QPushButton::clicked, &TfrmMain::btnSumTotalClick);
    on(cbPlayer, &ComboBox::userChanged, &TfrmMain::cbPlayerChange);
    on(btnUpdateAdv, &QPushButton::clicked, &TfrmMain::btnUpdateAdvClick);
    on(btnClearAll, &QPushButton::clicked, &TfrmMain::btnClearAllClick);
    on(btnSelectAll, &QPushButton::clicked, &TfrmMain::btnSelectAllClick);
    // Bound outside on because this handler takes arguments.
    connect(seTurn, &SpinEdit::keyReleased, this, [this](int key, Qt::KeyboardModifiers shift) {
        // The modifier flags are passed as their raw bits, since seTurnKeyUp takes an unsigned.
        RunHandler(*errors_, [&] { handlers_->seTurnKeyUp(key, static_cast<unsigned>(shift.toInt())); });
    });
}
