// SPDX-License-Identifier: MIT
// The turn and date controls.
#include "Main.h"

#include "Calendar.h"
#include "EditControl.h"
#include "MessageBoxControl.h"
#include "SaveDocument.h"
#include "SpinEditControl.h"

void TfrmMain::showYear()
{
    c_.edtDate->SetText(YearText(doc_.CurYear));
}

void TfrmMain::seTurnKeyUp(int /*key*/, unsigned /*shift*/)
{
    SaveDocument& d = doc_;
    const int32_t v = c_.seTurn->Value();
    d.CurTurn = v;
    if (v < MinTurn || v > MaxTurn) {
        // A refused turn resets the turn; the year stays what it was.
        d.CurTurn = 0;
        c_.seTurn->SetValue(0);
        c_.messages->ShowMessage(TurnOutOfRangeMessage());
    } else {
        d.CurYear = TurnToYear(v);
    }
    c_.seTurn->SetValue(d.CurTurn);
    showYear();
    if (d.CurYear == 0)
        c_.edtDate->SetText("-4000 B.C.");
}

void TfrmMain::btnResetDateClick()
{
    SaveDocument& d = doc_;
    c_.seTurn->SetValue(0);
    c_.edtDate->SetText("4000 B.C.");
    d.CurTurn = 0;
    d.CurYear = -4000;
}
