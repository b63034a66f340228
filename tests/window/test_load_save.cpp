// SPDX-License-Identifier: MIT
// The load and save commands driven through the window: the open dialog, the remembered folder, the
// protect bit, what a load shows, and what a save writes.
#include "EditorTestCase.h"

#include "ComboBox.h"
#include "ListBox.h"
#include "Main.h"
#include "MainWindow.h"
#include "SaveBuilder.h"
#include "SaveDocument.h"
#include "SpinEdit.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int FlagsByte = 777;

// A small game: the barbarians, three players in play and one slot out of play, one city.
SaveBuilder game(int16_t turn, int16_t year, uint8_t flags = 0, size_t size = 4096)
{
    SaveBuilder save(size);
    save.flags(flags).turn(turn).year(year);
    save.player(1500, 0, 0).player(1600, 1, 3).player(1700, 3, 255).player(1800, 2, 7).player(1900, 4, 16);
    CityFixture city;
    city.name = "Athens";
    save.city(2600, city);
    return save;
}

// Another game, told apart from the first by every value a load shows.
SaveBuilder otherGame(uint8_t flags)
{
    SaveBuilder save(3000);
    save.flags(flags).turn(100).year(-550);
    save.player(1500, 1, 1).player(1600, 2, 2);
    return save;
}

QStringList rows(const ListBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QStringList items(const ComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the window shows of a loaded game, to see that a refused load changed nothing.
struct Shown {
    QString size, name, turn, date;
    QStringList civs, players;
    int32_t curTurn, curYear;
    std::string loaded;

    static Shown of(EditorUnderTest& e)
    {
        const WindowControls& w = e.controls();
        return {w.lblFilesize->text(), w.lblFileName->text(), w.seTurn->text(), w.edtDate->text(),
                rows(w.lbCiv), items(w.cbPlayer), e.document().CurTurn, e.document().CurYear,
                e.document().LoadedFile};
    }
    bool operator==(const Shown&) const = default;
};

} // namespace

class TestLoadSave : public EditorTestCase {
    Q_OBJECT

private slots:
    void loadShowsTheGame()
    {
        const QString path = game(54, -1650).writeTo(e().games(), QStringLiteral("auto.SAV"));
        e().loadFile(path);
        QCOMPARE(ui().lblFilesize->text(), QStringLiteral("File size in bytes: 4096"));
        QCOMPARE(ui().lblFileName->text(), path);
        for (QLabel* label : {ui().lblFilesize, ui().lblFileName})
            QCOMPARE(label->size(), label->sizeHint());  // the label grew with its text
        QCOMPARE(ui().seTurn->text(), QStringLiteral("54"));
        QCOMPARE(ui().edtDate->text(), QStringLiteral("1650 B.C."));
        QCOMPARE(e().document().CurTurn, 54);
        QCOMPARE(e().document().CurYear, -1650);
        const QStringList players{"Greece", "China", "England"};
        QCOMPARE(rows(ui().lbCiv), QStringList{"Barbarian"} + players);
        for (const ComboBox* box : {ui().cbPlayer, ui().cbPlayer2, ui().cbPlayer3})
            QCOMPARE(items(box), players);
        QCOMPARE(QString::fromStdString(e().document().LoadedFile), path);
    }

    void shortFileWithoutTags()
    {
        SaveBuilder small(500, 0x5A);
        const QString path = small.writeTo(e().games(), QStringLiteral("small.SAV"));
        e().loadFile(path);
        QCOMPARE(ui().lblFilesize->text(), QStringLiteral("File size in bytes: 500"));
        QCOMPARE(ui().lbCiv->count(), 0);
        QCOMPARE(ui().cbPlayer->count(), 0);
        e().pressSave();
        QCOMPARE(ReadFileBytes(path), small.data());
    }

    void protectBit_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("loads");
        QTest::newRow("0x80 protected") << 0x80 << false;
        QTest::newRow("0xC0 protected, saved before") << 0xC0 << false;
        QTest::newRow("0xFF") << 0xFF << false;
        QTest::newRow("0x40 saved before") << 0x40 << true;
        QTest::newRow("0x7F") << 0x7F << true;
    }

    // Game A is loaded, then B with the flags of the row: a protected B changes nothing, and a save
    // afterwards still writes A.
    void protectBit()
    {
        QFETCH(int, flags);
        QFETCH(bool, loads);
        const SaveBuilder a = game(54, -1650);
        const SaveBuilder b = otherGame(uint8_t(flags));
        const QString pathA = a.writeTo(e().games(), QStringLiteral("a.SAV"));
        const QString pathB = b.writeTo(e().games(), QStringLiteral("b.SAV"));
        e().loadFile(pathA);
        const Shown shownA = Shown::of(e());

        e().loadFile(pathB, loads ? 0 : 1);
        if (!loads) {
            QCOMPARE(e().modals().boxTexts(), QStringList{"This file has been protected"});
            QCOMPARE(e().modals().boxes.front().icon, QMessageBox::NoIcon);
            QVERIFY(Shown::of(e()) == shownA);
        } else {
            QCOMPARE(e().modals().boxes.size(), size_t(0));
            QCOMPARE(ui().lblFileName->text(), pathB);
            QCOMPARE(ui().lblFilesize->text(), QStringLiteral("File size in bytes: 3000"));
            QCOMPARE(rows(ui().lbCiv), (QStringList{"Rome", "Egypt"}));
        }

        e().pressSave();
        const SaveBuilder& written = loads ? b : a;
        std::vector<uint8_t> expected = written.data();
        expected[FlagsByte] |= 0x40;
        QCOMPARE(ReadFileBytes(loads ? pathB : pathA), expected);
        QCOMPARE(ReadFileBytes(loads ? pathA : pathB), (loads ? a : b).data());
    }

    void cancelChangesNothing()
    {
        e().cancelLoad();
        QCOMPARE(e().modals().dialogFolders.size(), 1);
        QVERIFY(!QFile::exists(e().saveDirFile()));
        QCOMPARE(ui().lblFileName->text(), QStringLiteral("File Name: "));
        QVERIFY(e().document().LoadedFile.empty());

        const QString path = game(54, -1650).writeTo(e().games(), QStringLiteral("auto.SAV"));
        e().loadFile(path);
        const Shown loaded = Shown::of(e());
        const QByteArray remembered = fileContent(e().saveDirFile());
        e().cancelLoad();
        QVERIFY(Shown::of(e()) == loaded);
        QCOMPARE(fileContent(e().saveDirFile()), remembered);
    }

    void rememberedFolder()
    {
        QDir games(e().games());
        QVERIFY(games.mkdir(QStringLiteral("Saves")) && games.mkdir(QStringLiteral("Other")));
        const QString saves = games.filePath(QStringLiteral("Saves"));
        const QString other = games.filePath(QStringLiteral("Other"));
        const QString first = game(54, -1650).writeTo(saves, QStringLiteral("auto.SAV"));
        const QString second = otherGame(0).writeTo(other, QStringLiteral("b.SAV"));

        e().loadFile(first);
        const QByteArray remembered = (saves + u'/' + u'\n').toUtf8();
        QCOMPARE(fileContent(e().saveDirFile()), remembered);
        QCOMPARE(e().document().SaveDir, (saves + u'/').toStdString());

        e().loadFile(second);
        QCOMPARE(ui().lblFileName->text(), second);
        QCOMPARE(fileContent(e().saveDirFile()), remembered);  // the first folder stays remembered

        e().cancelLoad();
        // The first dialog starts in the home folder; each later one in the remembered folder,
        // not in the folder of the file chosen last.
        QCOMPARE(e().modals().dialogFolders, (QStringList{QDir::homePath(), saves, saves}));
    }

    void rememberedFolderOfAnEarlierRun()
    {
        QDir games(e().games());
        QVERIFY(games.mkdir(QStringLiteral("Saves")));
        const QString saves = games.filePath(QStringLiteral("Saves"));
        const QByteArray earlier = (saves + u'/' + u'\n').toUtf8();
        QVERIFY(QDir().mkpath(QFileInfo(e().saveDirFile()).absolutePath()));
        QFile ini(e().saveDirFile());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(earlier);
        ini.close();

        const QString elsewhere = game(54, -1650).writeTo(e().games(), QStringLiteral("auto.SAV"));
        e().loadFile(elsewhere);
        QCOMPARE(e().modals().dialogFolders, QStringList{saves});
        QCOMPARE(ui().lblFileName->text(), elsewhere);
        QCOMPARE(fileContent(e().saveDirFile()), earlier);
    }

    void typedNameOfAMissingFile()
    {
        const QString missing = e().games() + QStringLiteral("/missing.SAV");
        e().loadFile(missing, 1);
        // The folder is remembered first; then opening the file fails into the error box.
        QCOMPARE(fileContent(e().saveDirFile()), (e().games() + u'/' + u'\n').toUtf8());
        QCOMPARE(e().modals().boxes.size(), size_t(1));
        const SeenBox& box = e().modals().boxes.front();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.contains(QStringLiteral("missing.SAV")), qPrintable(box.text));
        QVERIFY(box.text.endsWith(u'.'));
        QCOMPARE(ui().lblFileName->text(), QStringLiteral("File Name: "));
        QVERIFY(e().document().LoadedFile.empty());
        QVERIFY(!QFile::exists(missing));

        // The window takes input again.
        const QString path = game(54, -1650).writeTo(e().games(), QStringLiteral("auto.SAV"));
        e().loadFile(path);
        QCOMPARE(ui().lblFileName->text(), path);
    }

    void saveWithoutEdits_data()
    {
        QTest::addColumn<int>("turn");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("turnShown");
        QTest::addColumn<QString>("dateShown");
        QTest::newRow("plain") << 54 << -1650 << 0x00 << "54" << "1650 B.C.";
        QTest::newRow("saved before") << 54 << -1650 << 0x40 << "54" << "1650 B.C.";
        QTest::newRow("other bits kept") << 54 << -1650 << 0x3F << "54" << "1650 B.C.";
        QTest::newRow("turn beyond the calendar") << 600 << 1900 << 0x00 << "539" << "1900 A.D.";
        QTest::newRow("negative turn") << -3 << -4000 << 0x00 << "0" << "4000 B.C.";
        QTest::newRow("year 0") << 10 << 0 << 0x00 << "10" << "0 A.D.";
        QTest::newRow("16-bit ends") << -32768 << 32767 << 0x00 << "0" << "32767 A.D.";
    }

    void saveWithoutEdits()
    {
        QFETCH(int, turn);
        QFETCH(int, year);
        QFETCH(int, flags);
        QFETCH(QString, turnShown);
        QFETCH(QString, dateShown);
        const SaveBuilder save = game(int16_t(turn), int16_t(year), uint8_t(flags));
        const QString path = save.writeTo(e().games(), QStringLiteral("auto.SAV"));
        e().loadFile(path);
        QCOMPARE(ui().seTurn->text(), turnShown);
        QCOMPARE(ui().edtDate->text(), dateShown);
        QCOMPARE(e().document().CurTurn, turn);
        QCOMPARE(e().document().CurYear, year);
        e().pressSave();
        std::vector<uint8_t> expected = save.data();
        expected[FlagsByte] |= 0x40;
        QCOMPARE(ReadFileBytes(path), expected);
    }

    void saveBeforeAnyLoad()
    {
        e().modals().expectBox();
        e().pressSave();
        QCOMPARE(e().modals().boxes.size(), size_t(1));
        QVERIFY(!e().modals().boxes.front().text.isEmpty());
        QVERIFY(QDir(e().games()).isEmpty());
        QVERIFY(e().document().LoadedFile.empty());
    }

    // A save that the system stops part way (here a file-size limit, in a child process so that the
    // limit binds nobody else) leaves the savegame as it was and names it in the error.
    void saveUnderAFileSizeLimit()
    {
        const SaveBuilder save = game(54, -1650);
        const QString path = save.writeTo(e().games(), QStringLiteral("limited.SAV"));
        e().loadFile(path);

        int report[2];
        QCOMPARE(pipe(report), 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            close(report[0]);
            const rlimit limit{1000, 1000};
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_IGN);
            std::string message = "saved";
            int code = 0;
            try {
                w().handlers().btnSaveClick();
            } catch (const std::exception& error) {
                message = error.what();
                code = 1;
            }
            if (write(report[1], message.data(), message.size()) < 0)
                code = 2;
            _exit(code);
        }
        close(report[1]);
        // The report fits the pipe, so the child never blocks on it; a child that hangs is ended.
        int status = 0;
        pid_t done = 0;
        for (int waited = 0; (done = waitpid(child, &status, WNOHANG)) == 0 && waited < 30000; waited += 10)
            QTest::qSleep(10);
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            QFAIL("the save in the child process did not end");
        }
        QByteArray message;
        char chunk[256];
        for (ssize_t n; (n = read(report[0], chunk, sizeof chunk)) > 0;)
            message.append(chunk, n);
        close(report[0]);

        QVERIFY2(WIFEXITED(status), "the save must fail, not kill the program");
        QCOMPARE(WEXITSTATUS(status), 1);
        QVERIFY2(message.contains(path.toUtf8()), message.constData());
        QCOMPARE(ReadFileBytes(path), save.data());
        QCOMPARE(QDir(e().games()).entryList(QDir::Files | QDir::Hidden), QStringList{"limited.SAV"});
    }
};

QTEST_MAIN(TestLoadSave)
#include "test_load_save.moc"
