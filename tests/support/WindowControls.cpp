// SPDX-License-Identifier: MIT
#include "WindowControls.h"

#include "ComboBox.h"
#include "ListBox.h"
#include "MainLayout.h"
#include "MainWindow.h"
#include "SpinEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

WindowControls::WindowControls(const MainWindow& w)
    : btnLoad(w.Control<QPushButton>("btnLoad"))
    , btnSave(w.Control<QPushButton>("btnSave"))
    , lblFilesize(w.Control<QLabel>("lblFilesize"))
    , lblFileName(w.Control<QLabel>("lblFileName"))
    , seTurn(w.Control<SpinEdit>("seTurn"))
    , btnResetDate(w.Control<QPushButton>("btnResetDate"))
    , lblDate(w.Control<QLabel>("lblDate"))
    , edtDate(w.Control<QLineEdit>("edtDate"))
    , TabbedNotebook1(w.Control<QTabWidget>("TabbedNotebook1"))
    , lbCiv(w.Control<ListBox>("lbCiv"))
    , cbPlayer(w.Control<ComboBox>("cbPlayer"))
    , btnUpdateAdv(w.Control<QPushButton>("btnUpdateAdv"))
    , btnSelectAll(w.Control<QPushButton>("btnSelectAll"))
    , btnClearAll(w.Control<QPushButton>("btnClearAll"))
    , gbModern(w.Control<QGroupBox>("gbModern"))
    , cbPlayer2(w.Control<ComboBox>("cbPlayer2"))
    , lbCities(w.Control<ListBox>("lbCities"))
    , gbCityInfo(w.Control<QGroupBox>("gbCityInfo"))
    , cbPlayer3(w.Control<ComboBox>("cbPlayer3"))
    , btnSumTotal(w.Control<QPushButton>("btnSumTotal"))
    , btnSetCityInfo(w.Control<QPushButton>("btnSetCityInfo"))
    , seCulture(w.Control<SpinEdit>("seCulture"))
    , seFoodUse(w.Control<SpinEdit>("seFoodUse"))
    , seFoodStore(w.Control<SpinEdit>("seFoodStore"))
    , seFoodTotal(w.Control<SpinEdit>("seFoodTotal"))
    , seProductWaste(w.Control<SpinEdit>("seProductWaste"))
    , seProductEff(w.Control<SpinEdit>("seProductEff"))
    , seProductTotal(w.Control<SpinEdit>("seProductTotal"))
    , seCorrupt(w.Control<SpinEdit>("seCorrupt"))
    , seCommHappy(w.Control<SpinEdit>("seCommHappy"))
    , seCommResearch(w.Control<SpinEdit>("seCommResearch"))
    , seCommIncome(w.Control<SpinEdit>("seCommIncome"))
    , seCommTotal(w.Control<SpinEdit>("seCommTotal"))
{
    for (int i = 1; i <= AdvanceCount; ++i)
        cb[static_cast<size_t>(i)] = w.Control<QCheckBox>(AdvanceBoxName(i));
}
