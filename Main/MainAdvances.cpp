// SPDX-License-Identifier: MIT
// The Advances page: one bit of each of the 82 advance words, the current player's, as check boxes.
#include "Main.h"

#include "AdvanceBits.h"
#include "AdvanceCaptions.h"
#include "CheckBoxControl.h"
#include "ComboBoxControl.h"
#include "MessageBoxControl.h"
#include "SaveDocument.h"

void TfrmMain::applyPlayerBitRule()
{
    doc_.PlayerMask = PlayerBitOfItem(c_.cbPlayer->ItemIndex());
    doc_.PlayerMaskInv = ~doc_.PlayerMask;
}

void TfrmMain::GetAdv()
{
    SaveDocument& d = doc_;
    // Words outside the loaded bytes are not this savegame's: show none of them.
    const bool inFile = ReadAdvanceWords(d.Image, d.Tables.AdvBase, d.AdvValue);
    for (int i = 1; i <= AdvanceCount; ++i)
        c_.cb[i]->SetChecked(inFile && KnowsAdvance(d.AdvValue[i], d.PlayerMask));
}

void TfrmMain::SetEachAdv(int32_t& word, const CheckBoxControl* box)
{
    SetAdvanceBit(word, doc_.PlayerMask, box->Checked());
}

void TfrmMain::SetAdv()
{
    SaveDocument& d = doc_;
    // Before any load the words go to offsets 4..331 of the empty image, which no save can write.
    if (!d.LoadedFile.empty() && !AdvancesInFile(d.Image, d.Tables.AdvBase)) {
        c_.messages->ShowMessage(AdvanceTableOutsideFile(AdvanceUse::Edit, FirstLetter::Capital));
        return;
    }
    for (int i = 1; i <= AdvanceCount; ++i)
        SetEachAdv(d.AdvValue[i], c_.cb[i]);
    WriteAdvanceWords(d.Image, d.Tables.AdvBase, d.AdvValue);
}

void TfrmMain::cbPlayerChange()
{
    applyPlayerBitRule();
    GetAdv();
}

void TfrmMain::btnUpdateAdvClick()
{
    applyPlayerBitRule();
    SetAdv();
}

void TfrmMain::btnSelectAllClick()
{
    for (int i = 1; i <= AdvanceCount; ++i)
        if (!LeftAloneBySelectAll(i))
            c_.cb[i]->SetChecked(true);
}

void TfrmMain::btnClearAllClick()
{
    for (int i = 1; i <= AdvanceCount; ++i)
        c_.cb[i]->SetChecked(false);
}
