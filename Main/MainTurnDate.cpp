// SPDX-License-Identifier: MIT
// The turn and date controls.
#include "Main.h"

#include "Calendar.h"
#include "MessageBoxes.h"
#include "SaveDocument.h"
#include "SpinEdit.h"
#include "TextControl.h"

#include <QLineEdit>

void TfrmMain::seTurnKeyUp(int /*key*/, Qt::KeyboardModifiers /*shift*/)
{
    SaveDocument& d = doc_;
    const int32_t v = seTurn->Value();
    d.CurTurn = v;
    if (v < MinTurn || v > MaxTurn) {
        // A refused turn resets the turn; the year stays what it was.
        d.CurTurn = 0;
        seTurn->SetValue(0);
        ShowMessage(this, QStringLiteral("Turn value must be between 0 and 539"));
    } else {
        d.CurYear = TurnToYear(v);
    }
    seTurn->SetValue(d.CurTurn);
    SetTextIfChanged(edtDate, QString::fromStdString(YearText(d.CurYear)));
    if (d.CurYear == 0)
        SetTextIfChanged(edtDate, QStringLiteral("-4000 B.C."));
}

void TfrmMain::btnResetDateClick()
{
    SaveDocument& d = doc_;
    seTurn->SetValue(0);
    SetTextIfChanged(edtDate, QStringLiteral("4000 B.C."));
    d.CurTurn = 0;
    d.CurYear = -4000;
}
