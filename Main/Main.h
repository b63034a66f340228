// SPDX-License-Identifier: MIT
#pragma once

#include "CityFigures.h"
#include "MainControls.h"
#include "SaveImage.h"
#include "SaveHistory.h"

#include <array>
#include <cstdint>
#include <string>

struct SaveDocument;
class CheckBoxControl;
class SpinEditControl;

// The editor's handlers and page operations, written once on the control operations: a toolkit's
// window builds the controls, owns this, and runs each handler when its event comes. Handlers move
// values between the controls and the document and do nothing else; the document itself lives in
// document/. Texts are UTF-8.
class TfrmMain {
public:
    TfrmMain(SaveDocument& document, const MainControls& controls, const MainEnvironment& environment);

    [[nodiscard]] SaveDocument& document() const { return doc_; }

    // Where the remembered folder is kept, as the window was given it.
    [[nodiscard]] const std::filesystem::path& SaveDirFile() const { return env_.saveDirFile; }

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
    // The twelve figure edits, in the order of the figure table (CityFigures).
    [[nodiscard]] std::array<SpinEditControl*, CityFigures.size()> figureEdits() const;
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
