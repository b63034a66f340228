// SPDX-License-Identifier: MIT
// Builds the window's controls: places and sizes in pixels at 96 dpi, captions, tab order.
#include "MainWindow.h"

#include "AdvanceCaptions.h"
#include "Calendar.h"
#include "CityFigures.h"
#include "ComboBox.h"
#include "ListBox.h"
#include "NotebookStyle.h"
#include "PushButton.h"
#include "ScrollClient.h"
#include "SpinEdit.h"
#include "StageTrace.h"
#include "TextControl.h"
#include "Version.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <string_view>

namespace {

// The client area the layout was drawn for; a standard frame makes the window 729 x 586.
constexpr QSize ClientSize(721, 559);

// Sets the position and the size in one call and returns the same pointer with its own type, so a
// new control can be made, placed and stored in one expression.
template <typename W>
W* place(W* widget, int x, int y, int width, int height)
{
    widget->setGeometry(x, y, width, height);
    return widget;
}

// Every button is 25 pixels high and only its width varies; the "&" in the caption marks its
// mnemonic letter.
QPushButton* button(QWidget* parent, const char* caption, int x, int y, int width)
{
    return place(new PushButton(QString::fromLatin1(caption), parent), x, y, width, 25);
}

// Only the position is set here, so the width follows the caption. The view carries its own
// length, so fromUtf8 is given the size rather than relying on a terminating zero.
QLabel* label(QWidget* parent, std::string_view caption, int x, int y)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);  // a file named "<b>x.SAV" shows as just that
    l->move(x, y);
    SetCaption(l, QString::fromUtf8(caption.data(), qsizetype(caption.size())));
    return l;
}

// Every figure edit, the turn edit included, is 22 pixels high.
SpinEdit* figureEdit(QWidget* parent, int x, int y, int width)
{
    return place(new SpinEdit(parent), x, y, width, 22);
}

// The three player boxes share one size, 145 by 21.
ComboBox* playerBox(QWidget* parent, int x, int y)
{
    return place(new ComboBox(parent), x, y, 145, 21);
}

QFont controlFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    // The layout was drawn for a narrower face: a quarter pixel less per letter lets the longest
    // caption, "Production (Waste) :", end before its edit, and changes nothing else visibly.
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.25);
    return font;
}

} // namespace

// The top band and the pages are built first, and the tab order and accessible names after them,
// because those two steps walk the controls the earlier steps made. Each StageTrace mark follows
// the step it names.
void MainWindow::buildWindow()
{
    setWindowTitle(QString::fromUtf8(WindowCaption.data(), qsizetype(WindowCaption.size())));
    setFont(controlFont());

    scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    // Not resizable: the client keeps ClientSize whatever the window's size, so a smaller window
    // scrolls rather than squeezing the layout.
    scroller->setWidgetResizable(false);
    client = new ScrollClient(ClientSize);
    client->setObjectName(QStringLiteral("client"));
    scroller->setWidget(client);
    setCentralWidget(scroller);
    resize(ClientSize);

    StageTrace::Mark("window: frame");
    buildTopBand();
    StageTrace::Mark("window: top band");

    // The notebook begins at y 88, below the top band, whose lowest label sits at y 64.
    TabbedNotebook1 = place(new QTabWidget(client), 8, 88, 705, 465);
    TabbedNotebook1->setStyle(new NotebookStyle(TabbedNotebook1));
    StageTrace::Mark("window: notebook and its style");
    const char* pages[] = {"Civilizations", "Advances", "Cities", "Units"};
    QWidget* page[4];
    for (int i = 0; i < 4; ++i) {
        // Made without a parent; addTab makes the notebook their parent.
        page[i] = new QWidget;
        TabbedNotebook1->addTab(page[i], QString::fromLatin1(pages[i]));
    }
    buildCivilizationsPage(page[0]);
    StageTrace::Mark("window: civilizations page");
    buildAdvancesPage(page[1]);
    StageTrace::Mark("window: advances page, 82 check boxes");
    buildCitiesPage(page[2]);
    StageTrace::Mark("window: cities page");
    TabbedNotebook1->setCurrentIndex(0);

    setTabOrder();
    StageTrace::Mark("window: tab order");

    // Every control has an accessible name from its caption or its label.
    const auto name = [](QWidget* w, const QString& text) { w->setAccessibleName(QString(text).remove(u'&')); };
    // The name drops each "&", so "&Load Savegame" is named "Load Savegame".
    for (QPushButton* b : client->findChildren<QPushButton*>())
        name(b, b->text());
    for (QCheckBox* c : client->findChildren<QCheckBox*>())
        name(c, c->text());
    // These three have no label that is their buddy, so they are named here.
    name(lbCiv, QStringLiteral("Civilizations"));
    name(cbPlayer, QStringLiteral("Player"));
    name(cbPlayer2, QStringLiteral("Cities of player"));
    // A labelled control is named by its label, without the colon.
    for (QLabel* label : client->findChildren<QLabel*>())
        if (label->buddy())
            name(label->buddy(), QString(label->text()).remove(u':').trimmed());
    // The parts of compound controls are named after the control they belong to.
    for (SpinEdit* edit : client->findChildren<SpinEdit*>()) {
        // The edit's own name comes from its label in the loop above, so this loop must run after
        // that one: an edit named X gets "Increase X" and "Decrease X".
        name(edit->upButton(), QStringLiteral("Increase %1").arg(edit->accessibleName()));
        name(edit->downButton(), QStringLiteral("Decrease %1").arg(edit->accessibleName()));
    }
    // cbPlayer3 is named by its buddy Label4, so "Owner:" becomes "Owner", and its text field then
    // gets the same name.
    for (ComboBox* box : {cbPlayer, cbPlayer2, cbPlayer3})
        name(box->lineEdit(), box->accessibleName());
    // The notebook and its tab bar share one name.
    name(TabbedNotebook1, QStringLiteral("Pages"));
    name(TabbedNotebook1->tabBar(), QStringLiteral("Pages"));
    StageTrace::Mark("window: accessible names");
}

// The band spans y 8 to 64, above the notebook at y 88.
void MainWindow::buildTopBand()
{
    btnLoad = button(client, "&Load Savegame", 8, 8, 97);
    btnSave = button(client, "&Save Savegame", 120, 8, 97);
    lblFilesize = label(client, "File Size in bytes:", 8, 40);
    lblFileName = label(client, "File Name: ", 8, 64);
    lblTurn = label(client, TurnCaption(), 256, 8);
    seTurn = figureEdit(client, 336, 8, 73);
    // The buddy lets the label loop in buildWindow name seTurn after lblTurn's caption.
    lblTurn->setBuddy(seTurn);
    // The turn can only be set from MinTurn to MaxTurn.
    seTurn->SetRange(MinTurn, MaxTurn);
    btnResetDate = button(client, "&Reset Date", 424, 8, 75);
    lblDate = label(client, "Date", 256, 40);
    edtDate = place(new QLineEdit(QStringLiteral("4000 B.C."), client), 336, 40, 73, 21);
    lblDate->setBuddy(edtDate);
    // A silver background with black text.
    QPalette silver = edtDate->palette();
    silver.setColor(QPalette::Base, QColor(192, 192, 192));
    silver.setColor(QPalette::Text, Qt::black);  // a dark theme's light text would not read on silver
    edtDate->setPalette(silver);
    // A line edit made with a text puts the caret at its end; position 0 keeps the start of the
    // date in view when the text is wider than 73 pixels.
    edtDate->setCursorPosition(0);
    lblcreator = label(client, "Made by the Quorvane editor project", 512, 8);
    lblUpdateDate = label(client, "Last updated 16 December 2026", 512, 24);
    lblEmail = label(client, "Contact: the project's issue tracker", 512, 40);
    lblURL = label(client, "Home: the project's source repository", 512, 56);
}

void MainWindow::buildCivilizationsPage(QWidget* page)
{
    lbCiv = place(new ListBox(page), 8, 8, 153, 265);
}

void MainWindow::buildAdvancesPage(QWidget* page)
{
    cbPlayer = playerBox(page, 8, 16);
    btnUpdateAdv = button(page, "Update Advances", 168, 16, 97);
    btnSelectAll = button(page, "Select All Advances", 280, 16, 113);
    btnClearAll = button(page, "Clear All Advances", 408, 16, 105);

    // These are pointers to the four members, so group g is stored through groups[g] where the
    // rest of the window finds it.
    QGroupBox** groups[] = {&gbAncient, &gbMiddle, &gbIndustrial, &gbModern};
    for (size_t g = 0; g < AdvanceGroups.size(); ++g) {
        const AdvanceGroup& group = AdvanceGroups[g];
        // Each group lies 160 pixels to the right of the one before it: g 0 at x 8 and g 3 at x
        // 488. At 153 pixels wide, that leaves 7 pixels between groups.
        auto* box = place(new QGroupBox(QString::fromLatin1(group.caption), page), 8 + 160 * int(g), 48, 153, 385);
        *groups[g] = box;
        for (int i = group.first; i <= group.last; ++i) {
            const int k = i - group.first;  // counted from 0 within the group
            // Check boxes are spaced 16 pixels apart from y 24, so k 20 sits at y 344 and ends at
            // 361, inside the 385-pixel group. cb is indexed by the advance's overall index i, not
            // by k.
            cb[i] = place(new QCheckBox(QString::fromLatin1(AdvanceCaptions[i]), box), 8, 24 + 16 * k, 129, 17);
            // The object name carries the overall index, for example "cb17" for i 17.
            cb[i]->setObjectName(QStringLiteral("cb%1").arg(i));
        }
    }
}

void MainWindow::buildCitiesPage(QWidget* page)
{
    cbPlayer2 = playerBox(page, 8, 8);
    Label2 = label(page, "Cities", 16, 40);
    lbCities = place(new ListBox(page), 8, 56, 169, 361);
    Label2->setBuddy(lbCities);
    // The group starts at x 184, just right of the city list, which ends at x 177.
    gbCityInfo = place(new QGroupBox(QStringLiteral("City Information"), page), 184, 48, 497, 369);
    // Every control that follows is placed inside the group box.
    QWidget* g = gbCityInfo;

    Label4 = label(g, "Owner:", 8, 24);
    cbPlayer3 = playerBox(g, 48, 24);
    Label4->setBuddy(cbPlayer3);
    btnSumTotal = button(g, "Sum Total", 280, 64, 105);
    btnSetCityInfo = button(g, "&Update City Info", 400, 64, 89);

    // Each row gives a figure's caption, the positions of its label and edit, the edit's width and
    // the members the two are stored into.
    struct Row {
        QLabel** label;
        CityFigureIndex figure;  // its caption
        int lx, ly;
        SpinEdit** edit;
        int ex, ey, width;
    };
    const Row rows[] = {
        {&lblCulture, FigCulture, 8, 64, &seCulture, 48, 64, 145},
        {&lblFoodUse, FigFoodUse, 10, 111, &seFoodUse, 80, 104, 57},
        {&lblFoodStore, FigFoodStore, 10, 143, &seFoodStore, 80, 136, 57},
        {&lblFoodTotal, FigFoodTotal, 10, 239, &seFoodTotal, 80, 232, 57},
        {&lblProductWaste, FigProductWaste, 144, 112, &seProductWaste, 240, 104, 57},
        {&lblProductEff, FigProductEff, 144, 144, &seProductEff, 240, 136, 57},
        {&lblProductTotal, FigProductTotal, 144, 240, &seProductTotal, 240, 232, 57},
        {&lblCorrupt, FigCorrupt, 304, 112, &seCorrupt, 400, 104, 89},
        {&lblCommHappy, FigCommHappy, 304, 144, &seCommHappy, 400, 136, 89},
        {&Label1, FigCommResearch, 304, 176, &seCommResearch, 400, 168, 89},
        {&Label3, FigCommIncome, 304, 208, &seCommIncome, 400, 200, 89},
        {&lblCommTotal, FigCommTotal, 304, 240, &seCommTotal, 400, 232, 89},
    };
    // Each label becomes its edit's buddy, so buildWindow names the edit after the label, without
    // the colon.
    for (const Row& row : rows) {
        *row.label = label(g, CityFigures[row.figure].label, row.lx, row.ly);
        *row.edit = figureEdit(g, row.ex, row.ey, row.width);
        (*row.label)->setBuddy(*row.edit);
    }
}

// The Tab order runs through the top buttons, the tabs, each page's controls in page order, and
// last the remaining top-band controls.
void MainWindow::setTabOrder()
{
    std::vector<QWidget*> chain{btnLoad, btnSave, TabbedNotebook1->tabBar(), lbCiv};
    // The groups are taken in page order, left to right, and only the check boxes directly inside
    // each one are added.
    for (const QGroupBox* group : {gbAncient, gbMiddle, gbIndustrial, gbModern})
        for (QCheckBox* box : group->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly))
            chain.push_back(box);
    chain.insert(chain.end(), {cbPlayer, btnUpdateAdv, btnSelectAll, btnClearAll, lbCities});
    chain.insert(chain.end(), {seCulture, seFoodUse, seFoodStore, seProductWaste, seProductEff, seCorrupt,
                               seCommHappy, seCommResearch, seCommIncome, seFoodTotal, seProductTotal,
                               seCommTotal, btnSetCityInfo, btnSumTotal, cbPlayer3});
    chain.insert(chain.end(), {cbPlayer2, seTurn, edtDate, btnResetDate});
    // Each call links one pair of neighbours, so a chain of n controls takes n - 1 calls; the last
    // links edtDate to btnResetDate.
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    // The scroll area and the notebook itself would be stops after btnResetDate (the notebook, through
    // its focus proxy, handing the focus to its tabs again), so Tab would never come back to btnLoad.
    // The tabs keep their own place in the chain above.
    scroller->setFocusPolicy(Qt::NoFocus);
    // With no focus proxy and no focus policy, the notebook takes no Tab stop of its own.
    TabbedNotebook1->setFocusProxy(nullptr);
    TabbedNotebook1->setFocusPolicy(Qt::NoFocus);
}
