// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>

#include <array>
#include <cstdint>

struct SaveDocument;
class ComboBox;
class ListBox;
class SpinEdit;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;

// The editor's one window. Handlers move values between the controls and the document and do
// nothing else; the document itself lives in document/.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(SaveDocument& document, QWidget* parent = nullptr);
    ~TfrmMain() override;

    SaveDocument& document() const { return doc_; }

    // Where the remembered folder is kept ("savedir.ini" in the application's configuration folder).
    static QString SaveDirFile();

    // ---- event handlers ----
    void btnLoadClick();
    void btnSaveClick();
    void btnResetDateClick();
    void seTurnKeyUp(int key, Qt::KeyboardModifiers shift);
    void lbCitiesClick();
    void cbPlayer2Change();
    void btnSetCityInfoClick();
    void btnSumTotalClick();
    void cbPlayerChange();
    void btnUpdateAdvClick();
    void btnClearAllClick();
    void btnSelectAllClick();

    // The rest of a load once the file is in the image: labels, turn and date, the scans, the lists
    // and the pages. btnLoadClick calls it after ReadImage; the benchmarks call it on its own.
    void ShowLoadedDocument(const QString& fileName);

    // ---- page operations ----
    void GetAdv();
    void SetEachAdv(int32_t& word, const QCheckBox* box);
    void SetAdv();
    void GetCityInfo(int city);
    void SetCityInfo(int city);
    void UpdateCityList(uint8_t owner);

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
    std::array<QCheckBox*, 83> cb{};  // cb[1] .. cb[82]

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
    void buildTopBand();
    void buildCivilizationsPage(QWidget* page);
    void buildAdvancesPage(QWidget* page);
    void buildCitiesPage(QWidget* page);
    void setTabOrder();
    void bindHandlers();

    void refreshAfterLoad();
    void applyPlayerBitRule();
    void showSelectedCity();
    void emptyCityPanel();
    // The twelve figure edits, in the order of the figure table (CityFigures).
    std::array<SpinEdit*, 12> figureEdits() const;

    SaveDocument& doc_;
    // The open dialog is made afresh for each load; the name chosen in it last is kept here.
    QString openDialogFileName_;
};

// The program's one window, made by the start-up code.
extern TfrmMain* frmMain;
