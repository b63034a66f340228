// SPDX-License-Identifier: MIT
#pragma once

#include "SaveLayout.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <vector>

struct LayoutControl;
struct SaveDocument;
class CheckBoxAdapter;
class ComboBox;
class ErrorBoxAdapter;
class LabelAdapter;
class LineEditAdapter;
class ListBox;
class MessageBoxAdapter;
class WaitCursor;
class OpenDialogAdapter;
class SpinEdit;
class TfrmMain;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;

// The editor's one window on Qt: it builds every control of the layout, owns the handlers
// (TfrmMain) and runs each one when its event comes, behind the error box.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(SaveDocument& document, QWidget* parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] TfrmMain& handlers() const { return *handlers_; }
    [[nodiscard]] SaveDocument& document() const;

    // Where the remembered folder is kept ("savedir.ini" in the application's configuration folder);
    // empty where the system names no such folder.
    [[nodiscard]] static QString SaveDirFile();

    // ---- controls, named as the design names them ----
    QWidget* client = nullptr;  // the client area inside the scroll area, grown by controls that reach past it
    QScrollArea* scroller = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnSave = nullptr;
    QLabel* lblFilesize = nullptr;
    QLabel* lblFileName = nullptr;
    QLabel* lblTurn = nullptr;
    SpinEdit* seTurn = nullptr;
    QPushButton* btnResetDate = nullptr;
    QLabel* lblDate = nullptr;
    QLineEdit* edtDate = nullptr;
    QLabel* lblcreator = nullptr;
    QLabel* lblUpdateDate = nullptr;
    QLabel* lblEmail = nullptr;
    QLabel* lblURL = nullptr;
    QTabWidget* TabbedNotebook1 = nullptr;

    ListBox* lbCiv = nullptr;

    ComboBox* cbPlayer = nullptr;
    QPushButton* btnUpdateAdv = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnClearAll = nullptr;
    QGroupBox* gbAncient = nullptr;
    QGroupBox* gbMiddle = nullptr;
    QGroupBox* gbIndustrial = nullptr;
    QGroupBox* gbModern = nullptr;
    std::array<QCheckBox*, AdvanceCount + 1> cb{};  // cb[1] .. cb[82]

    ComboBox* cbPlayer2 = nullptr;
    QLabel* Label2 = nullptr;
    ListBox* lbCities = nullptr;
    QGroupBox* gbCityInfo = nullptr;
    QLabel* Label4 = nullptr;
    ComboBox* cbPlayer3 = nullptr;
    QLabel* lblCulture = nullptr;
    SpinEdit* seCulture = nullptr;
    QPushButton* btnSumTotal = nullptr;
    QPushButton* btnSetCityInfo = nullptr;
    QLabel* lblFoodUse = nullptr;
    SpinEdit* seFoodUse = nullptr;
    QLabel* lblFoodStore = nullptr;
    SpinEdit* seFoodStore = nullptr;
    QLabel* lblFoodTotal = nullptr;
    SpinEdit* seFoodTotal = nullptr;
    QLabel* lblProductWaste = nullptr;
    SpinEdit* seProductWaste = nullptr;
    QLabel* lblProductEff = nullptr;
    SpinEdit* seProductEff = nullptr;
    QLabel* lblProductTotal = nullptr;
    SpinEdit* seProductTotal = nullptr;
    QLabel* lblCorrupt = nullptr;
    SpinEdit* seCorrupt = nullptr;
    QLabel* lblCommHappy = nullptr;
    SpinEdit* seCommHappy = nullptr;
    QLabel* Label1 = nullptr;
    SpinEdit* seCommResearch = nullptr;
    QLabel* Label3 = nullptr;
    SpinEdit* seCommIncome = nullptr;
    QLabel* lblCommTotal = nullptr;
    SpinEdit* seCommTotal = nullptr;

private:
    void buildWindow();
    // Makes the layout's controls that stand in parent (its index in the layout) inside into, and
    // what they hold, but for a page's controls, which its own build makes.
    void buildControls(int parent, QWidget* into);
    QWidget* makeControl(const LayoutControl& control, QWidget* parent);
    void buildTopBand();
    void buildCivilizationsPage(QWidget* page);
    void buildAdvancesPage(QWidget* page);
    void buildCitiesPage(QWidget* page);
    void setTabOrder();
    void makeHandlers(SaveDocument& document);
    void bindHandlers();

    std::vector<QWidget*> made_;  // by index in the layout; null until built

    // The controls that have no control operations of their own, as the handlers see them.
    std::unique_ptr<LabelAdapter> fileSizeLabel_;
    std::unique_ptr<LabelAdapter> fileNameLabel_;
    std::unique_ptr<LineEditAdapter> dateEdit_;
    std::vector<std::unique_ptr<CheckBoxAdapter>> advanceBoxes_;
    std::unique_ptr<MessageBoxAdapter> messages_;
    std::unique_ptr<ErrorBoxAdapter> errors_;
    std::unique_ptr<OpenDialogAdapter> openDialog_;
    std::unique_ptr<WaitCursor> waitCursor_;
    std::unique_ptr<TfrmMain> handlers_;
};

// The program's one window, made by the start-up code.
extern MainWindow* frmMain;
