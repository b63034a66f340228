// SPDX-License-Identifier: MIT
// The window beside another program that has the savegame: a lock the game lets go of soon is
// waited for under the busy pointer, and a game that keeps the file open keeps its write.
#include "EditorUnderTest.h"
#include "FaultGames.h"
#include "ImageTransfer.h"
#include "LockHolder.h"

#include "SaveBuilder.h"
#include "SaveDocument.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Lets go of the lock soon after the window shows the busy pointer (or after 10 s, when it never
// does). It reads the override cursor from another thread while the window's thread waits in the
// load or the save, which changes it only as the wait begins and ends.
class LetGoLater {
public:
    explicit LetGoLater(LockHolder& holder)
        : thread_([this, &holder] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!sawWait_ && std::chrono::steady_clock::now() < until) {
                const QCursor* cursor = QGuiApplication::overrideCursor();
                if (cursor && cursor->shape() == Qt::WaitCursor)
                    sawWait_ = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            holder.Release();
        })
    {
    }
    ~LetGoLater()
    {
        if (thread_.joinable())
            thread_.join();
    }
    bool SawWaitCursor()
    {
        if (thread_.joinable())
            thread_.join();
        return sawWait_;
    }

private:
    std::atomic<bool> sawWait_{false};
    std::thread thread_;
};

}  // namespace

class TestOtherPrograms : public QObject {
    Q_OBJECT

private slots:
    void loadAndSaveWaitForALockThatGoesSoon();
    void saveRefusedWhileAnotherProgramHasTheFileOpen();
};

// The game holds its lock a little while: the load, and then the save, wait for it with the busy
// pointer and go through; the pointer is the usual one again after. Before, the load was refused at
// once with an error box.
void TestOtherPrograms::loadAndSaveWaitForALockThatGoesSoon()
{
    QTemporaryDir dir;
    const std::vector<uint8_t> original = SampleGame();
    const QString path = dir.filePath(QStringLiteral("game.SAV"));
    WriteFileBytes(path, original);
    EditorUnderTest w;
    {
        LockHolder holder(path.toStdString(), LockHolder::Kind::Flock);
        LetGoLater letGo(holder);
        QVERIFY(w.loadFile(path));
        QVERIFY(letGo.SawWaitCursor());
    }
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        LockHolder holder(path.toStdString(), LockHolder::Kind::Posix);
        LetGoLater letGo(holder);
        w.pressSave();
        QVERIFY(letGo.SawWaitCursor());
    }
    QVERIFY(w.modals().boxes.empty());
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(ReadFileBytes(path) == SavedAsIs(original));
}

// A game that keeps the savegame open and writes it later (under Wine, opened without sharing):
// the save is refused with a box that says so, and the game's write is in the file. Before, the
// save replaced the file and the game's write went into the old one.
void TestOtherPrograms::saveRefusedWhileAnotherProgramHasTheFileOpen()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("game.SAV"));
    WriteFileBytes(path, SampleGame());
    EditorUnderTest w;
    QVERIFY(w.loadFile(path));
    OpenHolder holder(path.toStdString());
    w.modals().expectBox();
    w.pressSave();
    QCOMPARE(SoleErrorBoxText(w.modals()),
             QString::fromStdString(FileOpenElsewhere(path.toStdString()).what()) + QLatin1Char('.'));
    QVERIFY(holder.WriteAndClose());
    QVERIFY(HoldsTheGamesWrite(path.toStdString()));
    QCOMPARE(FolderEntries(dir.path()), QStringList{QStringLiteral("game.SAV")});
}

QTEST_MAIN(TestOtherPrograms)
#include "test_other_programs.moc"
