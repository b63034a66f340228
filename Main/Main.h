// SPDX-License-Identifier: MIT
#pragma once

#include "CityFigures.h"
#include "ImageTransfer.h"
#include "MainControls.h"
#include "SaveHistory.h"
#include "UserEvent.h"

#include <array>
#include <cstdint>
#include <string>

struct SaveDocument;
class CheckBoxControl;

// The editor's handlers and page operations, written once on the control operations: a toolkit's
// window builds the controls of the layout, owns this, and raises each control's user event here,
// which runs the handler the layout gives it. Handlers move values between the controls and the
// document and do nothing else; the document itself lives in document/. Texts are UTF-8.
class TfrmMain : public UserEventSink {
public:
    TfrmMain(SaveDocument& document, const MainControls& controls, const MainEnvironment& environment);

    [[nodiscard]] SaveDocument& document() const { return doc_; }

    // Where the remembered folder is kept, as the window was given it.
    [[nodiscard]] const std::filesystem::path& SaveDirFile() const { return env_.saveDirFile; }

    // Runs the handler that the layout gives the event's control (MainLayout, LayoutControl::event).
    void Raise(const UserEvent& event) override;

    // Work that no command waits for, for a window to run while the user looks at it, one piece a
    // call: once a load has been shown, the hash of its bytes that a save compares with, then the
    // buffer the next load reads into made resident as far as that load likely reaches (a later
    // savegame of the same game); before any load, that buffer whole. True while pieces are left;
    // a window that takes the user's keys between the pieces calls it again until false. It costs
    // what a save and that load would otherwise take (a few milliseconds).
    bool PrepareSaveAndNextLoad() override;
    // True from a load that put a savegame in the window until PrepareSaveAndNextLoad (or a save, or
    // an edit) has taken its hash: a window that sees it after a handler runs PrepareSaveAndNextLoad
    // once it has painted what the handler did.
    [[nodiscard]] bool SaveAndNextLoadUnprepared() const override;

    // ---- event handlers ----
    void btnLoadClick();
    void btnSaveClick();
    void btnResetDateClick();
    // The key and the modifiers are those of the release; the handler reads neither.
    void seTurnKeyUp(int key, unsigned shift);
    void lbCitiesClick();
    void cbPlayer2Change();
    void btnSetCityInfoClick();
    void btnSumTotalClick();
    void cbPlayerChange();
    void btnUpdateAdvClick();
    void btnClearAllClick();
    void btnSelectAllClick();

    // The rest of a load once the file is in the image: labels, turn and date, the scans, the lists
    // and the pages. btnLoadClick calls it after the read; the benchmarks call it on its own.
    void ShowLoadedDocument(const std::string& fileName);

    // ---- page operations ----
    void GetAdv();
    void SetEachAdv(int32_t& word, const CheckBoxControl* box);
    void SetAdv();
    void GetCityInfo(int city);
    void SetCityInfo(int city);
    void UpdateCityList(uint8_t owner);

private:
    void refreshAfterLoad();
    void applyPlayerBitRule();
    void showSelectedCity();
    void emptyCityPanel();
    void showYear();
    // What the twelve figure edits read now.
    [[nodiscard]] CityFigureValues shownFigures() const;

    // Shows the busy pointer while a load or a save waits for another program's lock.
    class CursorDuringWait : public LockWaitNotice {
    public:
        explicit CursorDuringWait(WaitCursorControl* cursor) : cursor_(cursor) {}
        void WaitBegins() override;
        void WaitEnds() override;

    private:
        WaitCursorControl* cursor_;
    };

    SaveDocument& doc_;
    MainControls c_;
    MainEnvironment env_;
    CursorDuringWait waitShown_;
    // Where each save keeps the bytes it replaces; the window shows nothing of it.
    SaveHistory history_ = SaveHistory::ForUser();
};
