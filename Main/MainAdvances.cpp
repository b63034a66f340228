// The Advances page: one bit of each of the 82 advance words, the current player's, as check boxes.
#include "AdvanceCaptions.h"
#include "Main.h"

#include "ComboBox.h"
#include "MessageBoxes.h"
#include "SaveDocument.h"

#include <QCheckBox>

#include <algorithm>

void TfrmMain::applyPlayerBitRule()
{
    // Item k stands for bit k + 1; no selection for bit 0; a bit doubled past bit 31 is lost.
    uint32_t mask = 1;
    const int n = cbPlayer->ItemIndex() + 1;
    for (int i = 0; i < n && mask != 0; ++i)
        mask <<= 1;
    doc_.PlayerMask = static_cast<int32_t>(mask);
    doc_.PlayerMaskInv = static_cast<int32_t>(~mask);
}

void TfrmMain::GetAdv()
{
    SaveDocument& d = doc_;
    if (!AdvancesInFile(d.Image, d.Tables.AdvBase)) {
        // Words outside the loaded bytes are not this savegame's: show none of them.
        for (int i = 1; i <= AdvanceCount; ++i)
            cb[i]->setChecked(false);
        return;
    }
    for (int i = 1; i <= AdvanceCount; ++i) {
        const int32_t word = d.Image.ByteToLong(static_cast<Offset>(AdvWordOffset(d.Tables.AdvBase, i)));
        d.AdvValue[i] = word;
        cb[i]->setChecked((d.PlayerMask & word) == d.PlayerMask);
    }
}

void TfrmMain::SetEachAdv(int32_t& word, const QCheckBox* box)
{
    if (box->isChecked())
        word |= doc_.PlayerMask;
    else
        word &= doc_.PlayerMaskInv;
}

void TfrmMain::SetAdv()
{
    SaveDocument& d = doc_;
    // Before any load the words go to offsets 4..331 of the empty image, which no save can write.
    if (!d.LoadedFile.empty() && !AdvancesInFile(d.Image, d.Tables.AdvBase)) {
        ShowMessage(this, QStringLiteral("The advance table of this savegame lies outside the file, "
                                         "so no advances were changed"));
        return;
    }
    for (int i = 1; i <= AdvanceCount; ++i) {
        SetEachAdv(d.AdvValue[i], cb[i]);
        d.Image.LongToByte(static_cast<Offset>(AdvWordOffset(d.Tables.AdvBase, i)), d.AdvValue[i]);
    }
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
    for (int i = 1; i <= AdvanceCount; ++i) {
        const bool leftAlone = std::find(AdvancesNotSelectedByAll.begin(), AdvancesNotSelectedByAll.end(), i)
                               != AdvancesNotSelectedByAll.end();
        if (!leftAlone)
            cb[i]->setChecked(true);
    }
}

void TfrmMain::btnClearAllClick()
{
    for (int i = 1; i <= AdvanceCount; ++i)
        cb[i]->setChecked(false);
}
