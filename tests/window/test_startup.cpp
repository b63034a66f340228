// SPDX-License-Identifier: MIT
// The window as it comes up: captions, contents, places and sizes, and where Tab takes the focus.
#include "EditorTestCase.h"

#include "QtComboBox.h"
#include "QtListBox.h"
#include "QtMainWindow.h"
#include "QtSpinEdit.h"
#include "SaveDocument.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <map>

// Checks the editor window as it comes up, before any load, through data tables that name controls
// by string; byName_ maps each of those strings to its widget, so a row of captions, places or Tab
// stops can be written as plain text and looked up by named and focusName.
class TestStartup : public EditorTestCase {
    Q_OBJECT

    std::map<QString, QWidget*> byName_;

    // Every control a row of a table may name, and the four pages as "page 0" to "page 3".
    void nameControls()
    {
        // The local reference serves only to ask the window for each control by the string in
        // names, so every string listed below can appear in a table row.
        QtMainWindow& f = w();
        // Clearing first means no entry survives from an earlier call; the map holds only what the
        // lookups below return now.
        byName_.clear();
        const char* const names[] = {
            "btnLoad",      "btnSave",         "lblFilesize",    "lblFileName",     "lblTurn",        "seTurn",
            "btnResetDate", "lblDate",         "edtDate",        "lblcreator",      "lblUpdateDate",  "lblEmail",
            "lblURL",       "TabbedNotebook1", "lbCiv",          "cbPlayer",        "btnUpdateAdv",   "btnSelectAll",
            "btnClearAll",  "gbAncient",       "gbMiddle",       "gbIndustrial",    "gbModern",       "cbPlayer2",
            "Label2",       "lbCities",        "gbCityInfo",     "Label4",          "cbPlayer3",      "lblCulture",
            "seCulture",    "btnSumTotal",     "btnSetCityInfo", "lblFoodUse",      "seFoodUse",      "lblFoodStore",
            "seFoodStore",  "lblFoodTotal",    "seFoodTotal",    "lblProductWaste", "seProductWaste", "lblProductEff",
            "seProductEff", "lblProductTotal", "seProductTotal", "lblCorrupt",      "seCorrupt",      "lblCommHappy",
            "seCommHappy",  "Label1",          "seCommResearch", "Label3",          "seCommIncome",   "lblCommTotal",
            "seCommTotal",
        };
        // Each key is exactly the string a table row uses, so "seTurn" in a row finds whatever
        // Control("seTurn") returned.
        for (const char* name : names)
            byName_[QString::fromLatin1(name)] = f.Control(name);
        // "window" is the parent that rows placed directly on the client area name, so their
        // positions are measured within the client; focusName skips it so the client never counts
        // as holding the focus.
        byName_[QStringLiteral("window")] = f.client;
        // The tab bar gets its own name because Tab stops on the bar, which sits inside
        // TabbedNotebook1; without this entry focusName would walk up past it and report
        // "TabbedNotebook1" instead of "tabs".
        byName_[QStringLiteral("tabs")] = ui().TabbedNotebook1->tabBar();
        // The advance boxes are indexed from 1, so cb[1] is "cb1" and cb[82] is "cb82"; index 0 is
        // never read here.
        for (int i = 1; i <= 82; ++i)
            byName_[QStringLiteral("cb%1").arg(i)] = ui().cb[size_t(i)];
        // Page names contain a space no control name has, and focusName skips the "page" prefix,
        // so a focused widget that is not itself named reports the nearest named ancestor above
        // its page rather than the page.
        for (int i = 0; i < 4; ++i)
            byName_[QStringLiteral("page %1").arg(i)] = ui().TabbedNotebook1->widget(i);
    }

    // Uses find rather than operator[], which would insert a null entry; a misspelt row name
    // therefore returns null and fails at QVERIFY(widget) without changing the map.
    QWidget* named(const QString& name)
    {
        const auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : it->second;
    }

    // The name of the control that holds the focus (a combo box's text field counts as the box).
    QString focusName()
    {
        // Walks from the focused widget up through its parents and returns the first one in the
        // map; a combo box's inner text field has no entry, so the walk reaches the box itself.
        // Each step is a linear search over every entry.
        for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
            for (const auto& [name, widget] : byName_)
                if (widget == f && !name.startsWith(u"page") && name != u"window")
                    return name;
        // Appears in a failing comparison when neither the focused widget nor any of its ancestors
        // is named, or when nothing has the focus.
        return QStringLiteral("<none>");
    }

    // The twelve number edits of the city information box, each expected to read 0 with a range of
    // 0 to 0 before any city is loaded.
    static QStringList figureEdits()
    {
        return {"seCulture",      "seFoodUse", "seFoodStore", "seFoodTotal",    "seProductWaste", "seProductEff",
                "seProductTotal", "seCorrupt", "seCommHappy", "seCommResearch", "seCommIncome",   "seCommTotal"};
    }

private slots:
    // Qt Test calls init before every test function and before each row of a data-driven one, so
    // the map is rebuilt each time.
    void init()
    {
        // The base class's own init runs first; the map is filled only after it.
        EditorTestCase::init();
        nameControls();
    }

    void windowAndNotebook()
    {
        QCOMPARE(w().windowTitle(), QStringLiteral("Quorvane Savegame Editor Beta v0.32"));
        // The window, its client area and the scroll area's viewport all measure 721 by 559, so
        // the layout shows at its designed size and the two checks below confirm that no scroll
        // bar appears.
        QCOMPARE(w().size(), QSize(721, 559));
        QCOMPARE(w().client->size(), QSize(721, 559));
        QCOMPARE(w().scroller->viewport()->size(), QSize(721, 559));  // the whole layout shows
        QVERIFY(!w().scroller->horizontalScrollBar()->isVisible());
        QVERIFY(!w().scroller->verticalScrollBar()->isVisible());

        const QStringList pages{"Civilizations", "Advances", "Cities", "Units"};
        QCOMPARE(ui().TabbedNotebook1->count(), int(pages.size()));
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(ui().TabbedNotebook1->tabText(i), pages[i]);
        // Page 0 is current at start, which is why lbCiv, which sits on it, is visible.
        QCOMPARE(ui().TabbedNotebook1->currentIndex(), 0);
        QVERIFY(ui().lbCiv->isVisible());
        // children() counts every child object, so 0 means the Units page holds not even a layout.
        QCOMPARE(ui().TabbedNotebook1->widget(3)->children().size(), 0);  // "Units" is empty
        // Focus starts on btnLoad, the same control tabOrder begins and ends its rounds on.
        QCOMPARE(focusName(), QStringLiteral("btnLoad"));
    }

    void dateReadsUnderADarkTheme()
    {
        // A dark desktop theme gives edits light text; on the date's silver it must stay dark.
        const QPalette before = QApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Base, Qt::black);
        dark.setColor(QPalette::Text, Qt::white);
        QApplication::setPalette(dark);
        // The second editor is built while the dark palette is in force, so whatever colours its
        // controls take from the application palette on creation are the dark ones; the original
        // palette goes back at once so no later test runs under the dark one.
        EditorUnderTest themed;
        QApplication::setPalette(before);
        const QPalette date = themed.controls().edtDate->palette();
        // The base stays silver, 192, 192, 192, and lightness, which runs from 0 to 255, must be
        // under 64, so the text stays dark although the theme asked for white text.
        QCOMPARE(date.color(QPalette::Base), QColor(192, 192, 192));
        QVERIFY(date.color(QPalette::Text).lightness() < 64);
    }

    void startUpContents()
    {
        const WindowControls& f = ui();
        QCOMPARE(f.lblFilesize->text(), QStringLiteral("File Size in bytes:"));
        QCOMPARE(f.lblFileName->text(), QStringLiteral("File Name: "));
        // The caption names the same range, 0 to 539, that seTurn is checked to enforce just
        // below.
        QCOMPARE(qobject_cast<QLabel*>(named(QStringLiteral("lblTurn")))->text(), QStringLiteral("Turns (0..539)"));
        QCOMPARE(f.lblDate->text(), QStringLiteral("Date"));
        QCOMPARE(f.seTurn->text(), QStringLiteral("0"));
        QCOMPARE(f.seTurn->MinValue(), 0);
        QCOMPARE(f.seTurn->MaxValue(), 539);
        QCOMPARE(f.edtDate->text(), QStringLiteral("4000 B.C."));
        QVERIFY(!f.edtDate->isReadOnly());
        QCOMPARE(f.edtDate->palette().color(QPalette::Base), QColor(192, 192, 192));
        QCOMPARE(f.btnLoad->text(), QStringLiteral("&Load Savegame"));
        QCOMPARE(f.btnSave->text(), QStringLiteral("&Save Savegame"));
        QCOMPARE(f.btnResetDate->text(), QStringLiteral("&Reset Date"));
        QCOMPARE(f.lbCiv->count(), 0);
        QCOMPARE(f.lbCities->count(), 0);
        for (QtComboBox* box : {f.cbPlayer, f.cbPlayer2, f.cbPlayer3}) {
            QCOMPARE(box->count(), 0);
            QCOMPARE(box->currentText(), QString());
            // An item index of -1 means the empty box has no current item.
            QCOMPARE(box->ItemIndex(), -1);
        }
        // The failure message names the box, from cb1 to cb82, that was found checked.
        for (int i = 1; i <= 82; ++i)
            QVERIFY2(!f.cb[size_t(i)]->isChecked(), qPrintable(QStringLiteral("cb%1").arg(i)));
        for (const QString& name : figureEdits()) {
            // The cast yields null for a name bound to any other kind of widget, and QVERIFY2 then
            // reports which name failed.
            auto* edit = qobject_cast<QtSpinEdit*>(named(name));
            QVERIFY2(edit, qPrintable(name));
            QCOMPARE(edit->text(), QStringLiteral("0"));
            QCOMPARE(edit->MinValue(), 0);
            QCOMPARE(edit->MaxValue(), 0);
        }
        // The document is as empty as the controls.
        QCOMPARE(e().document().CurTurn, 0);
        QCOMPARE(e().document().CurYear, 0);
        QCOMPARE(e().document().Image.SaveSize, 0);
    }

    // Each row is named after its control, so a failure message names it; the check boxes tested
    // are the first and last of each group, matching the rows of places_data.
    void captions_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::newRow("cb1") << "cb1"
                             << "Bronze Working";
        QTest::newRow("cb21") << "cb21"
                              << "Construction";
        QTest::newRow("cb22") << "cb22"
                              << "Monotheism";
        QTest::newRow("cb43") << "cb43"
                              << "Military Tradition";
        QTest::newRow("cb44") << "cb44"
                              << "Nationalism";
        QTest::newRow("cb58") << "cb58"
                              << "Replacable Parts";
        QTest::newRow("cb65") << "cb65"
                              << "Radio";
        QTest::newRow("cb66") << "cb66"
                              << "Rocketry";
        QTest::newRow("cb82") << "cb82"
                              << "Integrated Defense";
        QTest::newRow("gbAncient") << "gbAncient"
                                   << "Ancient Times";
        QTest::newRow("gbMiddle") << "gbMiddle"
                                  << "Middle Age";
        QTest::newRow("gbIndustrial") << "gbIndustrial"
                                      << "Industrial Age";
        QTest::newRow("gbModern") << "gbModern"
                                  << "Modern Times";
        QTest::newRow("gbCityInfo") << "gbCityInfo"
                                    << "City Information";
        QTest::newRow("btnUpdateAdv") << "btnUpdateAdv"
                                      << "Update Advances";
        QTest::newRow("btnSelectAll") << "btnSelectAll"
                                      << "Select All Advances";
        QTest::newRow("btnClearAll") << "btnClearAll"
                                     << "Clear All Advances";
        QTest::newRow("btnSumTotal") << "btnSumTotal"
                                     << "Sum Total";
        QTest::newRow("btnSetCityInfo") << "btnSetCityInfo"
                                        << "&Update City Info";
        QTest::newRow("Label2") << "Label2"
                                << "Cities";
        QTest::newRow("Label4") << "Label4"
                                << "Owner:";
        QTest::newRow("lblFoodUse") << "lblFoodUse"
                                    << "Food (Use) :";
        QTest::newRow("lblProductWaste") << "lblProductWaste"
                                         << "Production (Waste) :";
        QTest::newRow("lblCommTotal") << "lblCommTotal"
                                      << "Commerce (Total) :";
    }

    void captions()
    {
        QFETCH(QString, control);
        QFETCH(QString, caption);
        QWidget* widget = named(control);
        QVERIFY(widget);
        QString text;
        // The text is chosen by kind: any button, check boxes included, gives its text, a group
        // box its title, a label its text; any other kind leaves text empty and the comparison
        // fails.
        if (auto* b = qobject_cast<QAbstractButton*>(widget))
            text = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(widget))
            text = g->title();
        else if (auto* l = qobject_cast<QLabel*>(widget))
            text = l->text();
        QCOMPARE(text, caption);
    }

    void places_data()
    {
        // x, y, width, height within the parent; a width of -1 marks a label, which sizes itself to
        // its text.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("place");
        // The row name is the control name, so places failures name the control.
        const auto row = [](const char* control, const char* parent, int x, int y, int width, int height) {
            QTest::newRow(control) << QString::fromLatin1(control) << QString::fromLatin1(parent)
                                   << QRect(x, y, width, height);
        };
        // Rows parented to "window" are measured on the client area, since that is what "window"
        // maps to.
        row("btnLoad", "window", 8, 8, 97, 25);
        row("btnSave", "window", 120, 8, 97, 25);
        row("lblFilesize", "window", 8, 40, -1, -1);
        row("lblFileName", "window", 8, 64, -1, -1);
        row("lblTurn", "window", 256, 8, -1, -1);
        row("seTurn", "window", 336, 8, 73, 22);
        row("btnResetDate", "window", 424, 8, 75, 25);
        row("lblDate", "window", 256, 40, -1, -1);
        row("edtDate", "window", 336, 40, 73, 21);
        row("lblcreator", "window", 512, 8, -1, -1);
        row("lblUpdateDate", "window", 512, 24, -1, -1);
        row("lblEmail", "window", 512, 40, -1, -1);
        row("lblURL", "window", 512, 56, -1, -1);
        // The notebook starts at x 8 and is 705 wide, ending at 713, 8 px short of the client's
        // 721; its bottom is 88 + 465 = 553 of 559.
        row("TabbedNotebook1", "window", 8, 88, 705, 465);
        row("lbCiv", "page 0", 8, 8, 153, 265);
        row("cbPlayer", "page 1", 8, 16, 145, 21);
        row("btnUpdateAdv", "page 1", 168, 16, 97, 25);
        row("btnSelectAll", "page 1", 280, 16, 113, 25);
        row("btnClearAll", "page 1", 408, 16, 105, 25);
        row("gbAncient", "page 1", 8, 48, 153, 385);
        row("gbMiddle", "page 1", 168, 48, 153, 385);
        row("gbIndustrial", "page 1", 328, 48, 153, 385);
        row("gbModern", "page 1", 488, 48, 153, 385);
        // Only the first and last box of each group are placed: cb1 at y 24 and cb21 at 344 are 20
        // steps apart over 320 px, 16 px a step; cb22 to cb43 and cb44 to cb65 cover 336 px in 21
        // steps, and cb66 to cb82 256 px in 16, all 16 px.
        row("cb1", "gbAncient", 8, 24, 129, 17);
        row("cb21", "gbAncient", 8, 344, 129, 17);
        row("cb22", "gbMiddle", 8, 24, 129, 17);
        row("cb43", "gbMiddle", 8, 360, 129, 17);
        row("cb44", "gbIndustrial", 8, 24, 129, 17);
        row("cb65", "gbIndustrial", 8, 360, 129, 17);
        row("cb66", "gbModern", 8, 24, 129, 17);
        row("cb82", "gbModern", 8, 280, 129, 17);
        row("cbPlayer2", "page 2", 8, 8, 145, 21);
        row("Label2", "page 2", 16, 40, -1, -1);
        row("lbCities", "page 2", 8, 56, 169, 361);
        row("gbCityInfo", "page 2", 184, 48, 497, 369);
        // Label4 starts at x 8 and cbPlayer3 at 48 on the same line, so captionsFit requires
        // "Owner:" to take at most 40 px.
        row("Label4", "gbCityInfo", 8, 24, -1, -1);
        row("cbPlayer3", "gbCityInfo", 48, 24, 145, 21);
        row("lblCulture", "gbCityInfo", 8, 64, -1, -1);
        row("seCulture", "gbCityInfo", 48, 64, 145, 22);
        row("btnSumTotal", "gbCityInfo", 280, 64, 105, 25);
        row("btnSetCityInfo", "gbCityInfo", 400, 64, 89, 25);
        row("lblFoodUse", "gbCityInfo", 10, 111, -1, -1);
        row("seFoodUse", "gbCityInfo", 80, 104, 57, 22);
        row("seFoodStore", "gbCityInfo", 80, 136, 57, 22);
        row("lblFoodTotal", "gbCityInfo", 10, 239, -1, -1);
        row("seFoodTotal", "gbCityInfo", 80, 232, 57, 22);
        row("lblProductWaste", "gbCityInfo", 144, 112, -1, -1);
        row("seProductWaste", "gbCityInfo", 240, 104, 57, 22);
        row("seProductEff", "gbCityInfo", 240, 136, 57, 22);
        row("seProductTotal", "gbCityInfo", 240, 232, 57, 22);
        row("lblCorrupt", "gbCityInfo", 304, 112, -1, -1);
        row("seCorrupt", "gbCityInfo", 400, 104, 89, 22);
        row("seCommHappy", "gbCityInfo", 400, 136, 89, 22);
        row("Label1", "gbCityInfo", 304, 176, -1, -1);
        row("seCommResearch", "gbCityInfo", 400, 168, 89, 22);
        row("seCommIncome", "gbCityInfo", 400, 200, 89, 22);
        row("lblCommTotal", "gbCityInfo", 304, 240, -1, -1);
        row("seCommTotal", "gbCityInfo", 400, 232, 89, 22);
    }

    void places()
    {
        QFETCH(QString, control);
        QFETCH(QString, parent);
        QFETCH(QRect, place);
        QWidget* widget = named(control);
        QVERIFY(widget);
        // The parent is compared by pointer, so a control must be a direct child of the named
        // widget, not merely somewhere inside it.
        QCOMPARE(widget->parentWidget(), named(parent));
        QCOMPARE(widget->pos(), place.topLeft());
        // A width of -1 skips the fixed size: the label must take exactly its size hint and its
        // text must fit that width on one line.
        if (place.width() < 0) {
            // A label's whole text fits it on one line.
            auto* label = qobject_cast<QLabel*>(widget);
            QVERIFY(label);
            QCOMPARE(widget->size(), label->sizeHint());
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= widget->width());
        } else {
            QCOMPARE(widget->size(), place.size());
        }
    }

    // With the window's font, every caption fits its control: a label ends before the next control on
    // its line, and a button's or check box's text fits the room its style leaves for it.
    void captionsFit()
    {
        QStringList faults;
        // Another sibling counts only if it starts right of the label's left edge and shares some
        // of its vertical span; the fault is how far the text's right end, left edge plus text
        // width, passes that sibling's left edge.
        for (QLabel* label : w().client->findChildren<QLabel*>()) {
            const QRect at = label->geometry();
            const int textRight = at.left() + label->fontMetrics().horizontalAdvance(label->text());
            for (QWidget* other : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const QRect there = other->geometry();
                if (other != label && there.left() > at.left() && there.top() < at.bottom() && there.bottom() > at.top()
                    && textRight > there.left())
                    faults << QStringLiteral("\"%1\" runs %2 px into %3")
                                  .arg(label->text())
                                  .arg(textRight - there.left())
                                  .arg(other->metaObject()->className());
            }
        }
        // Only push buttons and check boxes are measured; every other kind of button is skipped by
        // the continue below.
        for (QAbstractButton* button : w().client->findChildren<QAbstractButton*>()) {
            QStyleOptionButton option;
            option.initFrom(button);
            const bool check = qobject_cast<QCheckBox*>(button) != nullptr;
            if (!check && !qobject_cast<QPushButton*>(button))
                continue;
            // The style's contents rectangle is the room left for text inside the button's frame
            // or beside its check mark.
            const QRect room = button->style()->subElementRect(
                check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
            // The & only marks the mnemonic and is not drawn, so "&Load Savegame" is measured as
            // "Load Savegame".
            const QString text = QString(button->text()).remove(u'&');
            const int needed = button->fontMetrics().horizontalAdvance(text);
            // Both the text's width and the height of one line must fit the room.
            if (needed > room.width() || button->fontMetrics().height() > room.height())
                faults << QStringLiteral("\"%1\" needs %2 px, has %3").arg(text).arg(needed).arg(room.width());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Every control that can take the focus is named for assistive tools, labelled ones by their label.
    void accessibleNames()
    {
        QStringList unnamed;
        // The window() test leaves out widgets that are top-level windows of their own, such as
        // drop-down lists.
        for (QWidget* widget : w().client->findChildren<QWidget*>())  // drop-down lists are windows of their own
            if (widget->window() == &w() && widget->focusPolicy() != Qt::NoFocus && widget->accessibleName().isEmpty())
                unnamed << QStringLiteral("%1 %2").arg(widget->metaObject()->className(), widget->objectName());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));

        // Labelled controls take their label's text without the trailing colon or mnemonic mark:
        // "Owner:" gives "Owner", "Production (Waste) :" gives "Production (Waste)", "&Load
        // Savegame" gives "Load Savegame".
        QCOMPARE(ui().seTurn->accessibleName(), QStringLiteral("Turns (0..539)"));
        QCOMPARE(ui().edtDate->accessibleName(), QStringLiteral("Date"));
        QCOMPARE(ui().lbCities->accessibleName(), QStringLiteral("Cities"));
        QCOMPARE(ui().cbPlayer3->accessibleName(), QStringLiteral("Owner"));
        QCOMPARE(ui().seProductWaste->accessibleName(), QStringLiteral("Production (Waste)"));
        QCOMPARE(ui().seCommResearch->upButton()->accessibleName(), QStringLiteral("Increase Research"));
        QCOMPARE(ui().btnLoad->accessibleName(), QStringLiteral("Load Savegame"));
    }

    void tabOrder_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("order");  // from btnLoad, once round
        // The turn, date and reset stops come after each page's own controls, before focus returns
        // to btnLoad.
        const QStringList band{"seTurn", "edtDate", "btnResetDate"};
        const QStringList start{"btnLoad", "btnSave", "tabs"};
        QStringList boxes;
        for (int i = 1; i <= 82; ++i)
            boxes << QStringLiteral("cb%1").arg(i);
        // Civilizations has seven stops: btnLoad, btnSave, tabs, lbCiv, seTurn, edtDate,
        // btnResetDate.
        QTest::newRow("Civilizations") << 0 << start + QStringList{"lbCiv"} + band;
        // Advances has 3 + 82 + 4 + 3 = 92 stops, and all the check boxes come before cbPlayer
        // although it sits above them.
        QTest::newRow("Advances") << 1
                                  << start + boxes
                                         + QStringList{"cbPlayer", "btnUpdateAdv", "btnSelectAll", "btnClearAll"}
                                         + band;
        // Cities does not follow screen order: the three totals come after the other figures, then
        // the two buttons, and the two owner boxes last.
        QTest::newRow("Cities") << 2
                                << start + QStringList{"lbCities",     "seCulture",      "seFoodUse",
                                                       "seFoodStore",  "seProductWaste", "seProductEff",
                                                       "seCorrupt",    "seCommHappy",    "seCommResearch",
                                                       "seCommIncome", "seFoodTotal",    "seProductTotal",
                                                       "seCommTotal",  "btnSetCityInfo", "btnSumTotal",
                                                       "cbPlayer3",    "cbPlayer2"}
                                       + band;
        // The Units page is empty, so Tab goes from the tab bar straight to seTurn.
        QTest::newRow("Units") << 3 << start + band;
    }

    void tabOrder()
    {
        QFETCH(int, page);
        QFETCH(QStringList, order);
        // The page is chosen before focusing so that only its controls are visible and can take
        // the focus.
        ui().TabbedNotebook1->setCurrentIndex(page);
        ui().btnLoad->setFocus();
        QStringList forward{focusName()};
        // The order starts with btnLoad, so order.size() presses visit every other stop and land
        // on btnLoad again; Civilizations has 7 names, and 7 presses come back to btnLoad.
        for (qsizetype i = 0; i < order.size(); ++i) {
            // The key goes to whichever widget holds the focus now, since it moves with every
            // press.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << focusName();
        }
        QCOMPARE(forward, order + QStringList{"btnLoad"});  // and round again

        // Backward starts from btnLoad, where the forward round ended.
        QStringList backward{focusName()};
        for (qsizetype i = 0; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward << focusName();
        }
        QStringList reversed(order.rbegin(), order.rend());
        // Backward is btnLoad followed by the order reversed, ending on btnLoad again; for
        // Civilizations that is btnLoad, btnResetDate, edtDate, seTurn, lbCiv, tabs, btnSave,
        // btnLoad.
        QCOMPARE(backward, QStringList{"btnLoad"} + reversed);
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
