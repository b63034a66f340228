// SPDX-License-Identifier: MIT
// Builds the window's controls by walking the layout, with what only the Qt window adds: the scroll
// area, the font, the silver date field, the accessible names.
#include "QtMainWindow.h"

#include "MainLayout.h"
#include "NotebookStyle.h"
#include "PushButton.h"
#include "QtComboBox.h"
#include "QtControlFont.h"
#include "QtListBox.h"
#include "QtSpinEdit.h"
#include "ScrollClient.h"
#include "StageTrace.h"
#include "TextControl.h"
#include "Version.h"

#include <QApplication>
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
#include <vector>

namespace {

using Kind = LayoutControl::Kind;

// The client area the layout was drawn for; a standard frame makes the window 729 x 586.
constexpr QSize ClientSize(MainClientWidth, MainClientHeight);

template <typename W>
W* place(W* widget, const LayoutControl& control)
{
    widget->setGeometry(control.x, control.y, control.width, control.height);
    return widget;
}

QLabel* label(QWidget* parent, const LayoutControl& control)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);  // a file named "<b>x.SAV" shows as just that
    l->move(control.x, control.y);
    SetCaption(l, QString::fromUtf8(control.caption.data(), qsizetype(control.caption.size())));
    return l;
}

}  // namespace

namespace {

// The application's font is the controls' own while they are made: a line edit lays its text out
// with the application's font before its parent's font reaches it, and that loaded a second face,
// at another size, that nothing draws with (two font engines, about a tenth of the window's making).
// Windows made later (boxes, the open dialog) keep the system's font.
class ControlFontWhileMaking {
public:
    ControlFontWhileMaking() : before_(QApplication::font()) { QApplication::setFont(QtControlFont()); }
    ~ControlFontWhileMaking() { QApplication::setFont(before_); }
    ControlFontWhileMaking(const ControlFontWhileMaking&) = delete;
    ControlFontWhileMaking& operator=(const ControlFontWhileMaking&) = delete;

private:
    QFont before_;
};

}  // namespace

void QtMainWindow::buildWindow()
{
    const ControlFontWhileMaking controlFont;
    setWindowTitle(QString::fromUtf8(WindowCaption.data(), qsizetype(WindowCaption.size())));
    setFont(QtControlFont());

    scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(false);
    client = new ScrollClient(ClientSize);
    client->setObjectName(QStringLiteral("client"));
    scroller->setWidget(client);
    setCentralWidget(scroller);
    resize(ClientSize);

    made_.assign(MainLayout().size(), nullptr);
    StageTrace::Mark("window: frame");
    buildTopBand();
    StageTrace::Mark("window: top band, notebook and its style");
    buildPage("CivilizationsPage");
    StageTrace::Mark("window: civilizations page");
    buildPage("AdvancesPage");
    StageTrace::Mark("window: advances page, 82 check boxes");
    buildPage("CitiesPage");
    StageTrace::Mark("window: cities page");
    Control<QTabWidget>("TabbedNotebook1")->setCurrentIndex(0);

    setTabOrder();
    StageTrace::Mark("window: tab order");
    nameForAccessibility();
    StageTrace::Mark("window: accessible names");
}

void QtMainWindow::nameForAccessibility()
{
    // Every control has an accessible name from its caption or its label.
    const auto name = [](QWidget* w, const QString& text) { w->setAccessibleName(QString(text).remove(u'&')); };
    for (QPushButton* b : client->findChildren<QPushButton*>())
        name(b, b->text());
    for (QCheckBox* c : client->findChildren<QCheckBox*>())
        name(c, c->text());
    name(Control("lbCiv"), QStringLiteral("Civilizations"));
    name(Control("cbPlayer"), QStringLiteral("Player"));
    name(Control("cbPlayer2"), QStringLiteral("Cities of player"));
    // A labelled control is named by its label, without the colon.
    for (QLabel* label : client->findChildren<QLabel*>())
        if (label->buddy())
            name(label->buddy(), QString(label->text()).remove(u':').trimmed());
    // The parts of compound controls are named after the control they belong to.
    for (QtSpinEdit* edit : client->findChildren<QtSpinEdit*>()) {
        name(edit->upButton(), QStringLiteral("Increase %1").arg(edit->accessibleName()));
        name(edit->downButton(), QStringLiteral("Decrease %1").arg(edit->accessibleName()));
    }
    for (QtComboBox* box : client->findChildren<QtComboBox*>())
        name(box->lineEdit(), box->accessibleName());
    auto* notebook = Control<QTabWidget>("TabbedNotebook1");
    name(notebook, QStringLiteral("Pages"));
    name(notebook->tabBar(), QStringLiteral("Pages"));
}

QWidget* QtMainWindow::makeControl(const LayoutControl& control, QWidget* parent)
{
    const QString caption = QString::fromUtf8(control.caption.data(), qsizetype(control.caption.size()));
    QWidget* made = nullptr;
    switch (control.kind) {
    case Kind::Button:
        made = place(new PushButton(caption, parent), control);
        break;
    case Kind::Label:
        made = label(parent, control);
        break;
    case Kind::SpinEdit: {
        auto* edit = place(new QtSpinEdit(parent), control);
        if (control.minValue != control.maxValue)
            edit->SetRange(control.minValue, control.maxValue);
        made = edit;
        break;
    }
    case Kind::Edit:
        made = place(new QLineEdit(caption, parent), control);
        break;
    case Kind::ComboBox:
        made = place(new QtComboBox(parent), control);
        break;
    case Kind::ListBox:
        made = place(new QtListBox(parent), control);
        break;
    case Kind::CheckBox:
        made = place(new QCheckBox(caption, parent), control);
        break;
    case Kind::GroupBox:
        made = place(new QGroupBox(caption, parent), control);
        break;
    case Kind::Notebook: {
        auto* notebook = place(new QTabWidget(parent), control);
        notebook->setStyle(new NotebookStyle(QPoint(NotebookPageLeft, NotebookPageTop), notebook));
        made = notebook;
        break;
    }
    case Kind::Page:
        // The notebook places its pages itself.
        made = new QWidget;
        static_cast<QTabWidget*>(parent)->addTab(made, caption);
        break;
    }
    made->setObjectName(QString::fromUtf8(control.name.data(), qsizetype(control.name.size())));
    return made;
}

void QtMainWindow::buildControls(int parent, QWidget* into)
{
    const std::vector<LayoutControl>& layout = MainLayout();
    for (size_t i = 0; i < layout.size(); ++i) {
        const LayoutControl& control = layout[i];
        if (control.parent != parent)
            continue;
        made_[i] = makeControl(control, into);
        // A page's controls come with the page's own build.
        if (control.kind == Kind::GroupBox || control.kind == Kind::Notebook)
            buildControls(static_cast<int>(i), made_[i]);
    }
    for (size_t i = 0; i < layout.size(); ++i)
        if (layout[i].parent == parent && layout[i].buddy != LayoutControl::None)
            static_cast<QLabel*>(made_[i])->setBuddy(made_[static_cast<size_t>(layout[i].buddy)]);
}

void QtMainWindow::buildTopBand()
{
    buildControls(LayoutControl::None, client);
    auto* date = Control<QLineEdit>("edtDate");
    QPalette silver = date->palette();
    silver.setColor(QPalette::Base, QColor(192, 192, 192));
    silver.setColor(QPalette::Text, Qt::black);  // a dark theme's light text would not read on silver
    date->setPalette(silver);
    date->setCursorPosition(0);
}

void QtMainWindow::buildPage(std::string_view page)
{
    const int index = LayoutIndex(page);
    buildControls(index, made_[static_cast<size_t>(index)]);
}

void QtMainWindow::setTabOrder()
{
    auto* notebook = Control<QTabWidget>("TabbedNotebook1");
    std::vector<QWidget*> chain;
    for (int i : MainTabWalk()) {
        const LayoutControl& control = MainLayout()[static_cast<size_t>(i)];
        if (control.tabStop)
            chain.push_back(control.kind == Kind::Notebook ? notebook->tabBar() : made_[static_cast<size_t>(i)]);
    }
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    // The scroll area and the notebook itself would be stops after btnResetDate (the notebook, through
    // its focus proxy, handing the focus to its tabs again), so Tab would never come back to btnLoad.
    // The tabs keep their own place in the chain above.
    scroller->setFocusPolicy(Qt::NoFocus);
    notebook->setFocusProxy(nullptr);
    notebook->setFocusPolicy(Qt::NoFocus);
}
