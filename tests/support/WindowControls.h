// SPDX-License-Identifier: MIT
#pragma once

#include "SaveLayout.h"

#include <array>

// Forward declarations are enough because the struct only holds pointers; the constructor's source
// includes the full headers it needs.
class QtComboBox;
class QtListBox;
class QtMainWindow;
class QtSpinEdit;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The window's controls that the tests drive and read, by the design's names, as the window made them.
struct WindowControls {
    explicit WindowControls(const QtMainWindow& window);

    // Plain pointers that the struct never deletes. They are whatever `Control` returned when the
    // struct was built, so they are only as lasting as the window's widgets.
    QPushButton* btnLoad;
    QPushButton* btnSave;
    QLabel* lblFilesize;
    QLabel* lblFileName;
    QtSpinEdit* seTurn;
    QPushButton* btnResetDate;
    QLabel* lblDate;
    QLineEdit* edtDate;
    QTabWidget* TabbedNotebook1;
    QtListBox* lbCiv;
    QtComboBox* cbPlayer;
    QPushButton* btnUpdateAdv;
    QPushButton* btnSelectAll;
    QPushButton* btnClearAll;
    QGroupBox* gbModern;
    // Sized one past `AdvanceCount` so an advance's number is its index without subtracting one.
    // Slot 0 is only there for that, and `{}` keeps it null.
    std::array<QCheckBox*, AdvanceCount + 1> cb{};  // cb[1] .. cb[82]
    QtComboBox* cbPlayer2;
    QtListBox* lbCities;
    QGroupBox* gbCityInfo;
    QtComboBox* cbPlayer3;
    QPushButton* btnSumTotal;
    QPushButton* btnSetCityInfo;
    QtSpinEdit* seCulture;
    QtSpinEdit* seFoodUse;
    QtSpinEdit* seFoodStore;
    QtSpinEdit* seFoodTotal;
    QtSpinEdit* seProductWaste;
    QtSpinEdit* seProductEff;
    QtSpinEdit* seProductTotal;
    QtSpinEdit* seCorrupt;
    QtSpinEdit* seCommHappy;
    QtSpinEdit* seCommResearch;
    QtSpinEdit* seCommIncome;
    QtSpinEdit* seCommTotal;
};
