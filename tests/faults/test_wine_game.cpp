// SPDX-License-Identifier: MIT
// The Linux tool and the Linux window beside a Windows game under Wine that keeps the savegame
// open without sharing it: Wine's sharing modes mean nothing to a Linux program, so only the file's
// being open can tell. Each save is refused, and the game's later write lands in the file at the
// name. Built and run by scripts/test-windows, which has the game (hold-without-sharing.exe) and Wine.
#include "EditorUnderTest.h"
#include "FaultGames.h"
#include "LockHolder.h"

#include "ImageTransfer.h"
#include "SaveBuilder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString windowsPath(const QString& path)
{
    return QStringLiteral("Z:") + QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// The game under Wine, holding `path` until Write.
class WineGame {
public:
    explicit WineGame(const QString& path)
    {
        process_.start(QStringLiteral(QUORVANE_WINE), {QStringLiteral(QUORVANE_WINE_GAME), windowsPath(path)});
        held_ = process_.waitForStarted(30000) && process_.waitForReadyRead(60000)
                && process_.readAllStandardOutput().startsWith("held");
    }
    ~WineGame()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    bool held() const { return held_; }
    // The game writes its bytes and closes the file; true when it says all went well.
    bool write()
    {
        process_.closeWriteChannel();
        return process_.waitForFinished(60000) && process_.exitStatus() == QProcess::NormalExit
               && process_.exitCode() == 0;
    }

private:
    QProcess process_;
    bool held_ = false;
};

}  // namespace

class TestWineGame : public QObject {
    Q_OBJECT

private slots:
    void toolAndWindowSavesAreRefusedAndTheGamesWriteLands();
};

void TestWineGame::toolAndWindowSavesAreRefusedAndTheGamesWriteLands()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("game.SAV"));
    WriteFileBytes(path, SampleGame());
    EditorUnderTest w;
    QVERIFY(w.loadFile(path));

    WineGame game(path);
    QVERIFY(game.held());
    QProcess tool;
    tool.start(QStringLiteral(QUORVANE_SAVE_BINARY), {QStringLiteral("set-turn"), path, QStringLiteral("12")});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 2);
    const QString toolSaid = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(toolSaid.contains(QStringLiteral("another program has the file open")), qPrintable(toolSaid));

    w.modals().expectBox();
    w.pressSave();
    QCOMPARE(SoleErrorBoxText(w.modals()),
             QString::fromStdString(FileOpenElsewhere(path.toStdString()).what()) + QLatin1Char('.'));

    QVERIFY(game.write());
    QVERIFY(HoldsTheGamesWrite(path.toStdString()));
    QCOMPARE(FolderEntries(dir.path()), QStringList{QStringLiteral("game.SAV")});
}

QTEST_MAIN(TestWineGame)
#include "test_wine_game.moc"
