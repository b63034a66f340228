// SPDX-License-Identifier: MIT
// The paths a user takes every day through the window: a name typed into the open dialog, a player
// name typed over a box, clicks beside the rows of a list, Enter on a button, odd file names and
// long paths, and where the notebook puts its pages.
#include "EditorTestCase.h"

#include "QtComboBox.h"
#include "QtListBox.h"
#include "QtMainWindow.h"
#include "QtSpinEdit.h"
#include "SaveBuilder.h"
#include "SaveDocument.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

namespace {

constexpr int FirstCity = 2000;
constexpr int SecondCity = 2600;
constexpr int OwnerField = -360;
constexpr int CultureField = -148;

// Two players (slots 1 and 2) and two cities of player 1, the first of culture 7.
SaveBuilder twoCities(int16_t turn = 10)
{
    SaveBuilder save(4096);
    save.turn(turn).year(-3500).player(1500, 1, 3).player(1540, 2, 5);
    CityFixture first;
    first.name = "Antium";
    first.culture = 7;
    save.city(FirstCity, first);
    CityFixture second;
    second.name = "Capua";
    save.city(SecondCity, second);
    return save;
}

}  // namespace

class TestUserPaths : public EditorTestCase {
    Q_OBJECT

    QString loadTwoCities(const QString& name = QStringLiteral("game.SAV"))
    {
        const QString path = twoCities().writeTo(e().games(), name);
        e().loadFile(path);
        return path;
    }

private slots:
    void typedNameIsTheFileThatLoads_data()
    {
        QTest::addColumn<QString>("name");   // in the folder the dialog shows, or below it
        QTest::addColumn<bool>("fullPath");  // typed with its folder, or as it stands in the folder
        QTest::newRow("a full path") << "auto.SAV" << true;
        QTest::newRow("a bare name") << "auto.SAV" << false;
        QTest::newRow("a full path below the folder") << "older/auto.SAV" << true;
        QTest::newRow("quotes in the name") << "Rome \"final\".sav" << true;
        QTest::newRow("quoted whole") << "\"final\"" << true;
    }

    // What the user types, and Enter once with the list of completions open, is the file: quotes are
    // part of the name, and the folder's other files that the quotes seem to list are left alone.
    void typedNameIsTheFileThatLoads()
    {
        QFETCH(QString, name);
        QFETCH(bool, fullPath);
        loadTwoCities(QStringLiteral("first.SAV"));  // the dialog shows the games' folder from now on
        QDir(e().games()).mkdir(QStringLiteral("older"));
        const QString named = twoCities(20).writeTo(e().games(), name);
        twoCities(30).writeTo(e().games(), QStringLiteral("final"));
        for (const bool completionsFirst : {false, true}) {
            e().modals().typeIntoDialog(fullPath ? named : name, completionsFirst);
            e().pressLoad();
            QCOMPARE(QString::fromStdString(e().document().LoadedFile), named);
            QCOMPARE(ui().lblFileName->text(), named);
            QCOMPARE(ui().seTurn->text(), QStringLiteral("20"));
            QVERIFY(e().modals().unexpected.isEmpty());
        }
    }

    // Each load has a dialog of its own, gone when the load goes on; the name chosen last is offered
    // again in the next one.
    void dialogLivesForOneLoad()
    {
        const QString first = loadTwoCities();
        QVERIFY(w().findChildren<QFileDialog*>().isEmpty());
        e().modals().typeIntoDialog(first);
        e().pressLoad();
        QCOMPARE(e().modals().dialogNames, QStringList{QStringLiteral("game.SAV")});
        QVERIFY(w().findChildren<QFileDialog*>().isEmpty());
    }

    // The dialog is destroyed after the window has shown the load, hidden and no longer the window's
    // until then: none is left over, and the next load's dialog is a new one.
    void dialogDestroyedOnceTheLoadIsShown()
    {
        const auto dialogs = [] {
            int count = 0;
            for (QWidget* widget : QApplication::topLevelWidgets())
                count += qobject_cast<QFileDialog*>(widget) != nullptr;
            return count;
        };
        const QString first = loadTwoCities();
        QTRY_COMPARE(dialogs(), 0);
        e().modals().typeIntoDialog(first);
        e().pressLoad();
        QCOMPARE(e().document().LoadedFile, first.toStdString());
        QTRY_COMPARE(dialogs(), 0);
    }

    void typedOwnerName_data()
    {
        QTest::addColumn<QString>("typed");  // "#k" stands for the text of item k
        QTest::addColumn<int>("owner");
        QTest::newRow("no item") << "Nobody" << 0;
        QTest::newRow("an item's text") << "#1" << 2;
        QTest::newRow("an item's text in other case") << "#1 lower" << 0;
        QTest::newRow("emptied") << "" << 0;
    }

    // The owner box after the user typed over it: no item unless the text is exactly an item's.
    void typedOwnerName()
    {
        QFETCH(QString, typed);
        QFETCH(int, owner);
        loadTwoCities();
        if (typed == QStringLiteral("#1"))
            typed = ui().cbPlayer3->itemText(1);
        else if (typed == QStringLiteral("#1 lower"))
            typed = ui().cbPlayer3->itemText(1).toLower();
        e().pick(ui().cbPlayer3, 0);
        QCOMPARE(ui().cbPlayer3->ItemIndex(), 0);
        e().type(ui().cbPlayer3->lineEdit(), typed);
        QCOMPARE(ui().cbPlayer3->currentText(), typed);
        e().click(ui().btnSetCityInfo);
        QCOMPARE(int(e().image().at(FirstCity + OwnerField)), owner);
    }

    // A name that is no player's in the owner filter lists the cities of owner 0, and in the
    // advances box stands for bit 0.
    void typedFilterAndPlayerNames()
    {
        SaveBuilder save = twoCities();
        CityFixture barbarian;
        barbarian.owner = 0;
        barbarian.name = "Camp";
        save.city(3200, barbarian);
        save.advance(1, 1);  // bit 0 only
        e().load(save);
        QCOMPARE(ui().lbCities->count(), 2);
        e().type(ui().cbPlayer2->lineEdit(), QStringLiteral("Nobody"));
        QCOMPARE(ui().lbCities->count(), 1);
        QCOMPARE(ui().lbCities->item(0)->text(), QStringLiteral("Camp"));
        QVERIFY(!ui().cb[1]->isChecked());
        e().type(ui().cbPlayer->lineEdit(), QStringLiteral("Nobody"));
        QVERIFY(ui().cb[1]->isChecked());
    }

    void listKeepsItsRow_data()
    {
        QTest::addColumn<bool>("ctrlOnTheRow");
        QTest::addColumn<QString>("culture");                            // what the panel shows afterwards
        QTest::newRow("click on the blank area") << false << "55";       // nothing happens, the edit stays
        QTest::newRow("Ctrl+click on the selected row") << true << "7";  // a click on it: shown again
    }

    // A row once selected stays selected: the panel never empties under the user.
    void listKeepsItsRow()
    {
        QFETCH(bool, ctrlOnTheRow);
        QFETCH(QString, culture);
        loadTwoCities();
        e().showPage(ui().lbCities);
        QCOMPARE(ui().lbCities->ItemIndex(), 0);
        e().type(ui().seCulture, QStringLiteral("55"));
        QtListBox* list = ui().lbCities;
        if (ctrlOnTheRow) {
            const QPoint row = list->visualItemRect(list->item(0)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row);
        } else {
            const QRect last = list->visualItemRect(list->item(list->count() - 1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 40));
        }
        QCOMPARE(list->ItemIndex(), 0);
        QCOMPARE(ui().seCulture->text(), culture);
        QCOMPARE(ui().cbPlayer3->ItemIndex(), 0);
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void enterPressesTheFocusedButton()
    {
        QFETCH(int, key);
        const QString path = loadTwoCities();
        ui().btnSave->setFocus();
        const Qt::KeyboardModifiers keypad = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(ui().btnSave, Qt::Key(key), keypad);
        QCOMPARE(ReadFileBytes(path).at(777) & 0x40, 0x40);
    }

    // A file name is shown as it is, never read as markup.
    void fileNameShowsAsPlainText()
    {
        const QString path = loadTwoCities(QStringLiteral("<b>x.SAV"));
        QLabel* label = ui().lblFileName;
        QCOMPARE(label->text(), path);
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(path),
                 qPrintable(QStringLiteral("%1 px for %2 px of text")
                                .arg(label->width())
                                .arg(label->fontMetrics().horizontalAdvance(path))));
    }

    // A path longer than the window is wide: scroll bars reach the end of it.
    void longPathGivesScrollBars()
    {
        QVERIFY(!w().scroller->horizontalScrollBar()->isVisible());
        QDir games(e().games());
        const QString deep = QString(120, u'd');
        QVERIFY(games.mkdir(deep));
        const QString path = twoCities().writeTo(games.filePath(deep), QString(100, u'n') + QStringLiteral(".SAV"));
        e().loadFile(path);
        QCOMPARE(ui().lblFileName->text(), path);
        QVERIFY(ui().lblFileName->geometry().right() >= w().scroller->viewport()->width());
        QTRY_VERIFY(w().scroller->horizontalScrollBar()->isVisible());
        QVERIFY(w().client->width() > ui().lblFileName->geometry().right());
        QCOMPARE(w().client->height(), 559);
    }

    // Every page's client area begins at 4, 24 in the notebook, whatever the style.
    void pagesBeginAtFourTwentyFour()
    {
        QTabWidget* notebook = ui().TabbedNotebook1;
        for (int i = 0; i < notebook->count(); ++i) {
            notebook->setCurrentIndex(i);
            QCOMPARE(notebook->widget(i)->mapTo(notebook, QPoint(0, 0)), QPoint(4, 24));
        }
    }
};

QTEST_MAIN(TestUserPaths)
#include "test_user_paths.moc"
