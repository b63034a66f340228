// SPDX-License-Identifier: MIT
#pragma once

#include "SaveLayout.h"

#include <array>

class ComboBox;
class ListBox;
class MainWindow;
class SpinEdit;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The window's controls that the tests drive and read, by the design's names, as the window made them.
struct WindowControls {
    explicit WindowControls(const MainWindow& window);

    QPushButton* btnLoad;
    QPushButton* btnSave;
    QLabel* lblFilesize;
    QLabel* lblFileName;
    SpinEdit* seTurn;
    QPushButton* btnResetDate;
    QLabel* lblDate;
    QLineEdit* edtDate;
    QTabWidget* TabbedNotebook1;
    ListBox* lbCiv;
    ComboBox* cbPlayer;
    QPushButton* btnUpdateAdv;
    QPushButton* btnSelectAll;
    QPushButton* btnClearAll;
    QGroupBox* gbModern;
    std::array<QCheckBox*, AdvanceCount + 1> cb{};  // cb[1] .. cb[82]
    ComboBox* cbPlayer2;
    ListBox* lbCities;
    QGroupBox* gbCityInfo;
    ComboBox* cbPlayer3;
    QPushButton* btnSumTotal;
    QPushButton* btnSetCityInfo;
    SpinEdit* seCulture;
    SpinEdit* seFoodUse;
    SpinEdit* seFoodStore;
    SpinEdit* seFoodTotal;
    SpinEdit* seProductWaste;
    SpinEdit* seProductEff;
    SpinEdit* seProductTotal;
    SpinEdit* seCorrupt;
    SpinEdit* seCommHappy;
    SpinEdit* seCommResearch;
    SpinEdit* seCommIncome;
    SpinEdit* seCommTotal;
};
