// SPDX-License-Identifier: MIT
#include "WindowControls.h"

#include "MainLayout.h"
#include "QtComboBox.h"
#include "QtListBox.h"
#include "QtMainWindow.h"
#include "QtSpinEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

// Fills each pointer by asking the window for the control whose object name is the member's own
// name, in declaration order. `cb` sits between `gbModern` and `cbPlayer2` in that order but is
// not in this list: its default member initializer sets every slot to null, and the loop below
// fills it.
WindowControls::WindowControls(const QtMainWindow& w)
    : btnLoad(w.Control<QPushButton>("btnLoad"))
    , btnSave(w.Control<QPushButton>("btnSave"))
    , lblFilesize(w.Control<QLabel>("lblFilesize"))
    , lblFileName(w.Control<QLabel>("lblFileName"))
    , seTurn(w.Control<QtSpinEdit>("seTurn"))
    , btnResetDate(w.Control<QPushButton>("btnResetDate"))
    , lblDate(w.Control<QLabel>("lblDate"))
    , edtDate(w.Control<QLineEdit>("edtDate"))
    , TabbedNotebook1(w.Control<QTabWidget>("TabbedNotebook1"))
    , lbCiv(w.Control<QtListBox>("lbCiv"))
    , cbPlayer(w.Control<QtComboBox>("cbPlayer"))
    , btnUpdateAdv(w.Control<QPushButton>("btnUpdateAdv"))
    , btnSelectAll(w.Control<QPushButton>("btnSelectAll"))
    , btnClearAll(w.Control<QPushButton>("btnClearAll"))
    , gbModern(w.Control<QGroupBox>("gbModern"))
    , cbPlayer2(w.Control<QtComboBox>("cbPlayer2"))
    , lbCities(w.Control<QtListBox>("lbCities"))
    , gbCityInfo(w.Control<QGroupBox>("gbCityInfo"))
    , cbPlayer3(w.Control<QtComboBox>("cbPlayer3"))
    , btnSumTotal(w.Control<QPushButton>("btnSumTotal"))
    , btnSetCityInfo(w.Control<QPushButton>("btnSetCityInfo"))
    , seCulture(w.Control<QtSpinEdit>("seCulture"))
    , seFoodUse(w.Control<QtSpinEdit>("seFoodUse"))
    , seFoodStore(w.Control<QtSpinEdit>("seFoodStore"))
    , seFoodTotal(w.Control<QtSpinEdit>("seFoodTotal"))
    , seProductWaste(w.Control<QtSpinEdit>("seProductWaste"))
    , seProductEff(w.Control<QtSpinEdit>("seProductEff"))
    , seProductTotal(w.Control<QtSpinEdit>("seProductTotal"))
    , seCorrupt(w.Control<QtSpinEdit>("seCorrupt"))
    , seCommHappy(w.Control<QtSpinEdit>("seCommHappy"))
    , seCommResearch(w.Control<QtSpinEdit>("seCommResearch"))
    , seCommIncome(w.Control<QtSpinEdit>("seCommIncome"))
    , seCommTotal(w.Control<QtSpinEdit>("seCommTotal"))
{
    // Starts at 1 and runs through `AdvanceCount` inclusive, so `cb[i]` holds the box that
    // `AdvanceBoxName(i)` names for advance number i. `cb[0]` is never assigned and stays null, so
    // a loop over the whole array must skip it.
    for (int i = 1; i <= AdvanceCount; ++i)
        cb[static_cast<size_t>(i)] = w.Control<QCheckBox>(AdvanceBoxName(i));
}
