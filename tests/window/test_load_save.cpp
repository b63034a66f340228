// SPDX-License-Identifier: MIT
// The load and save commands of the real window: its buttons, its open dialog, the labels that grow
// with what a load shows, the folder of the user's settings and home it gives the handlers, and its
// two boxes. What the handlers do is tested on fake controls (tests/handlers/).
#include "EditorTestCase.h"

#include "SaveBuilder.h"
#include "SaveDocument.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace {

constexpr int FlagsByte = 777;

SaveBuilder game(uint8_t flags = 0)
{
    SaveBuilder save(4096);
    save.flags(flags).turn(54).year(-1650).player(1600, 1, 3);
    return save;
}

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestLoadSave : public EditorTestCase {
    Q_OBJECT

private slots:
    void loadAndSaveThroughTheWindow()
    {
        const SaveBuilder save = game();
        const QString path = save.writeTo(e().games(), QStringLiteral("auto.SAV"));
        QVERIFY(e().loadFile(path));
        QCOMPARE(ui().lblFilesize->text(), QStringLiteral("File size in bytes: 4096"));
        QCOMPARE(ui().lblFileName->text(), path);
        for (QLabel* label : {ui().lblFilesize, ui().lblFileName})
            QCOMPARE(label->size(), label->sizeHint());  // the label grew with its text
        e().pressSave();
        std::vector<uint8_t> expected = save.data();
        expected[FlagsByte] |= 0x40;
        QCOMPARE(ReadFileBytes(path), expected);
    }

    // The first dialog starts in the home folder; the folder of the first savegame chosen is kept
    // in the configuration folder, and the next dialog starts there.
    void homeAndTheRememberedFolder()
    {
        QDir games(e().games());
        QVERIFY(games.mkdir(QStringLiteral("Saves")));
        const QString saves = games.filePath(QStringLiteral("Saves"));
        QVERIFY(e().loadFile(game().writeTo(saves, QStringLiteral("auto.SAV"))));
        QCOMPARE(e().saveDirFile(),
                 qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quorvane-editor/savedir.ini"));
        QCOMPARE(fileContent(e().saveDirFile()), (saves + u'/' + u'\n').toUtf8());
        e().cancelLoad();
        QCOMPARE(e().modals().dialogFolders, (QStringList{QDir::homePath(), saves}));
    }

    // A refusal the editor finds itself shows in the message box, a failure in the error box.
    void refusalsAndFailuresInTheirBoxes()
    {
        e().loadFile(game(0x80).writeTo(e().games(), QStringLiteral("protected.SAV")), 1);
        QCOMPARE(e().modals().boxTexts(), QStringList{"This file has been protected"});
        QCOMPARE(e().modals().boxes.front().icon, QMessageBox::NoIcon);

        e().loadFile(e().games() + QStringLiteral("/missing.SAV"), 1);
        QCOMPARE(e().modals().boxes.size(), size_t(2));
        const SeenBox& box = e().modals().boxes.back();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.contains(QStringLiteral("missing.SAV")), qPrintable(box.text));
        QVERIFY(e().document().LoadedFile.empty());
    }
};

QTEST_MAIN(TestLoadSave)
#include "test_load_save.moc"
