// SPDX-License-Identifier: MIT
// Saves that the disk makes fail: each must show the error box with the file and the reason, and
// must leave the savegame as it was and no temporary file beside it.
#include "EditorUnderTest.h"
#include "FailingCalls.h"
#include "FaultGames.h"

#include "QtMainWindow.h"
#include "SaveBuilder.h"
#include "SaveDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Each slot is a QtTest test; slots ending in _data give the rows for their partner slot.
class TestSaveFaults : public QObject {
    Q_OBJECT

private slots:
    void sizeLimitStopsTheSave_data();
    void sizeLimitStopsTheSave();
    void folderRemovedAfterTheLoad();
    void targetBecameADirectory();
    void diskErrorOnFlushOrClose_data();
    void diskErrorOnFlushOrClose();
    void newerProgressIsNeverOverwritten_data();
    void newerProgressIsNeverOverwritten();
};

namespace {

// Errors from stat are ignored; on failure it returns the zeroed struct, so st_ino and the times
// then read as 0.
struct stat statOf(const QString& path)
{
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    return st;
}

}  // namespace

void TestSaveFaults::diskErrorOnFlushOrClose_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("hardLinked");  // a second link makes the save write in place
    QTest::addColumn<QString>("after");    // what the box says after the reason
    QTest::addColumn<bool>("originalKept");
    // Extra wording expected when the save wrote the file in place and the failure was undone.
    const QString putBack = QStringLiteral(" The file was being written in place; its earlier bytes were put back.");
    const int flush = int(FailingCall::Flush);
    const int close = int(FailingCall::Close);
    QTest::newRow("flush of the new file") << flush << 1 << false << QString() << true;
    QTest::newRow("close of the new file") << close << 1 << false << QString() << true;
    QTest::newRow("flush in place") << flush << 1 << true << putBack << true;
    QTest::newRow("close in place") << close << 1 << true << putBack << true;
    // times = 2: the flush of the in-place write fails, and so does the flush of the restore, so
    // the earlier bytes cannot be promised.
    QTest::newRow("flush in place, and of the restore")
        << flush << 2 << true
        << QStringLiteral(" The file was being written in place, and putting its earlier bytes back failed too "
                          "(%1): the file may be damaged.")
               .arg(QString::fromLocal8Bit(std::strerror(EIO)))
        << false;
}

// FailNextCalls makes the next "times" flush or close calls under the temporary folder fail with
// EIO, during one save.
void TestSaveFaults::diskErrorOnFlushOrClose()
{
    QFETCH(int, call);
    QFETCH(int, times);
    QFETCH(bool, hardLinked);
    QFETCH(QString, after);
    QFETCH(bool, originalKept);
    QTemporaryDir dir;
    const std::vector<uint8_t> original = SampleGame();
    const QString path = dir.filePath(QStringLiteral("game.SAV"));
    WriteFileBytes(path, original);
    QStringList entries{QStringLiteral("game.SAV")};
    if (hardLinked) {
        // The second name for the same inode is listed too, so the folder check below expects both
        // entries.
        QVERIFY(link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("link.SAV")).constData())
                == 0);
        entries << QStringLiteral("link.SAV");
    }
    EditorUnderTest w;
    QVERIFY(w.loadFile(path));

    FailNextCalls(FailingCall(call), QFile::encodeName(dir.path()).toStdString(), times, EIO);
    w.modals().expectBox();
    w.pressSave();
    // Stopped right after the save, so the second save further down meets a working disk.
    StopFailingCalls();

    QCOMPARE(FailedCalls(), times);
    QCOMPARE(SoleErrorBoxText(w.modals()),
             QStringLiteral("Cannot write %1: %2.").arg(path, QString::fromLocal8Bit(std::strerror(EIO))) + after);
    // In the row where the restore failed too, the file's content is left unchecked.
    if (originalKept)
        QVERIFY(ReadFileBytes(path) == original);
    // Only the savegame and any hard link remain: no temporary file stayed in the folder.
    QCOMPARE(FolderEntries(dir.path()), entries);

    // With the disk well again, the same save goes through.
    w.pressSave();
    // Still the one box from the failed save; the retry adds none.
    QCOMPARE(w.modals().boxes.size(), size_t{1});
    QVERIFY(ReadFileBytes(path) == SavedAsIs(original));
}

void TestSaveFaults::newerProgressIsNeverOverwritten_data()
{
    QTest::addColumn<int>("how");
    // Row values 0 to 4 select the branches of the if chain in the test below.
    QTest::newRow("rewritten in place, same size, 1 ns later") << 0;
    QTest::newRow("replaced by a new file") << 1;
    QTest::newRow("grown") << 2;
    QTest::newRow("rewritten in place, same size and time (a coarse clock)") << 3;
    QTest::newRow("written while the save flushes") << 4;
}

void TestSaveFaults::newerProgressIsNeverOverwritten()
{
    QFETCH(int, how);
    QTemporaryDir dir;
    const std::vector<uint8_t> original = SampleGame();
    const QString path = dir.filePath(QStringLiteral("game.SAV"));
    WriteFileBytes(path, original);
    EditorUnderTest w;
    QVERIFY(w.loadFile(path));
    // Our own save makes the written file the loaded one: saving again is no conflict.
    w.pressSave();
    // The second save meets a file last written by the first one, and must raise no conflict.
    w.pressSave();
    QVERIFY(w.modals().boxes.empty());

    // The game plays on and writes the savegame again.
    std::vector<uint8_t> newer = SampleGame();
    // One byte is changed while the size stays the same, so the file cannot be told from the
    // loaded one by its length.
    newer[900] ^= 0x5A;
    const struct stat before = statOf(path);
    if (how == 0) {
        WriteFileBytes(path, newer);  // truncates and writes the same inode
        timespec times[2] = {before.st_atim, before.st_mtim};
        // Moves the modification time on by one nanosecond, carrying into seconds: a tv_nsec of
        // 999,999,999 becomes 0 with tv_sec one higher.
        if (++times[1].tv_nsec == 1000000000) {
            times[1].tv_nsec = 0;
            ++times[1].tv_sec;
        }
        // times[0] sets the access time and times[1] the modification time; the flag 0 follows
        // links.
        QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
        // An unchanged inode shows the rewrite happened in place.
        QCOMPARE(statOf(path).st_ino, before.st_ino);
    } else if (how == 1) {
        const QString fresh = dir.filePath(QStringLiteral("fresh"));
        WriteFileBytes(fresh, newer);
        // rename puts a different inode at the path in a single step.
        QVERIFY(rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0);
        timespec times[2] = {before.st_atim, before.st_mtim};  // even with the old time
        QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
    } else if (how == 2) {
        newer.push_back(0x42);
        WriteFileBytes(path, newer);
    } else if (how == 3) {
        WriteFileBytes(path, newer);
        timespec times[2] = {before.st_atim, before.st_mtim};
        // Size and times now match the state after the earlier save; only the content differs.
        QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
    } else {
        // The game's write happens just before the save's next flush in this folder, that is,
        // while the save is underway.
        BeforeNextFlush(QFile::encodeName(dir.path()).toStdString(), [&] { WriteFileBytes(path, newer); });
    }

    w.modals().expectBox();
    w.pressSave();
    QCOMPARE(SoleErrorBoxText(w.modals()),
             QStringLiteral("Cannot save %1: the file has changed since it was loaded, so saving would destroy what "
                            "was written to it since. Load it again, then make the changes anew.")
                 .arg(path));
    // The game's bytes are in the file, and no temporary file is left beside it.
    QVERIFY(ReadFileBytes(path) == newer);
    QCOMPARE(FolderEntries(dir.path()), QStringList{QStringLiteral("game.SAV")});

    // Loaded again, it saves.
    QVERIFY(w.loadFile(path));
    w.pressSave();
    QCOMPARE(w.modals().boxes.size(), size_t{1});
    // After a fresh load, the save writes the newer game.
    QVERIFY(ReadFileBytes(path) == SavedAsIs(newer));
}

void TestSaveFaults::sizeLimitStopsTheSave_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("limit");
    // A small file reaches the disk when the save is committed, a large one while it is written.
    QTest::newRow("fails when committed") << 8192 << 4096;
    QTest::newRow("fails while written") << 256 * 1024 << 64 * 1024;
    // With a limit of 0, no byte may be written at all.
    QTest::newRow("nothing may be written") << 8192 << 0;
}

void TestSaveFaults::sizeLimitStopsTheSave()
{
    QFETCH(int, fileSize);
    QFETCH(int, limit);
    QTemporaryDir dir;
    const std::vector<uint8_t> original = SampleGame(static_cast<size_t>(fileSize));
    const QString path = dir.filePath(QStringLiteral("game.SAV"));
    WriteFileBytes(path, original);

    // The limit is set in a child so that the test runner itself keeps writing its log.
    const ChildReport child = RunInChild([&]() -> QString {
        std::signal(SIGXFSZ, SIG_IGN);  // as the editor does: a failed write, not a killed process
        EditorUnderTest w;
        if (!w.loadFile(path))
            return QStringLiteral("not loaded");
        rlimit lim{};
        // The current limits are read first, so only the soft limit changes and the hard limit
        // stays as it was.
        getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = static_cast<rlim_t>(limit);
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0)
            return QStringLiteral("setrlimit failed");
        w.modals().expectBox();
        w.pressSave();
        // Any other outcome comes back as a text that cannot match the icon-and-text comparison in
        // the parent.
        if (!w.modals().allAnswered() || !w.modals().unexpected.isEmpty() || w.modals().boxes.size() != 1)
            return QStringLiteral("boxes: ") + w.modals().unexpected.join(u'|');
        const SeenBox& box = w.modals().boxes.front();
        // The icon number, a line break, then the box text; the parent splits the two at the first
        // line break.
        return QString::number(box.icon) + u'\n' + box.text;
    });

    // Exit code 0 means the child returned normally with its report.
    QCOMPARE(child.exitCode, 0);
    const QString icon = child.text.section(u'\n', 0, 0);
    const QString text = child.text.section(u'\n', 1);
    QCOMPARE(icon, QString::number(QMessageBox::Critical));
    QCOMPARE(text, QStringLiteral("Cannot write %1: %2.").arg(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
    // The limit stopped the save without touching the savegame.
    QVERIFY(ReadFileBytes(path) == original);
    QCOMPARE(FolderEntries(dir.path()), QStringList{QStringLiteral("game.SAV")});
}

void TestSaveFaults::folderRemovedAfterTheLoad()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Saves"));
    QVERIFY(QDir().mkpath(folder));
    const std::vector<uint8_t> original = SampleGame();
    const QString path = folder + QStringLiteral("/game.SAV");
    WriteFileBytes(path, original);
    EditorUnderTest w;
    QVERIFY(w.loadFile(path));

    // The whole folder, savegame included, is gone before the save.
    QVERIFY(QDir(folder).removeRecursively());
    w.modals().expectBox();
    w.pressSave();

    QCOMPARE(SoleErrorBoxText(w.modals()),
             QStringLiteral("Cannot write %1: %2.").arg(path, QString::fromLocal8Bit(std::strerror(ENOENT))));
    QVERIFY(!QFileInfo::exists(folder));  // not made again, not even half

    // The image lost nothing: once the folder is back, the same save writes the whole game.
    QVERIFY(QDir().mkpath(folder));
    w.pressSave();
    QCOMPARE(w.modals().boxes.size(), size_t{1});
    QVERIFY(ReadFileBytes(path) == SavedAsIs(original));
    // The savegame alone is in the folder, with no temporary file beside it.
    QCOMPARE(FolderEntries(folder), QStringList{QStringLiteral("game.SAV")});
}

void TestSaveFaults::targetBecameADirectory()
{
    QTemporaryDir dir;
    const std::vector<uint8_t> original = SampleGame();
    const QString path = dir.filePath(QStringLiteral("game.SAV"));
    WriteFileBytes(path, original);
    EditorUnderTest w;
    QVERIFY(w.loadFile(path));

    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    // A file inside makes the folder non-empty, and the checks below show its content was left
    // alone.
    WriteFileBytes(path + QStringLiteral("/inside"), {1, 2, 3});
    w.modals().expectBox();
    w.pressSave();

    const QString text = SoleErrorBoxText(w.modals());
    const QString prefix = QStringLiteral("Cannot write %1: ").arg(path);
    QVERIFY2(text.startsWith(prefix) && text.size() > prefix.size() + 1,
             qPrintable(text));  // the reason is Qt's own wording
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(FolderEntries(path), QStringList{QStringLiteral("inside")});
    QVERIFY(ReadFileBytes(path + QStringLiteral("/inside")) == (std::vector<uint8_t>{1, 2, 3}));
    // No temporary file was left in the parent folder.
    QCOMPARE(FolderEntries(dir.path()), QStringList{QStringLiteral("game.SAV")});

    // With the folder gone, the path is free again, and the save has to create the file anew.
    QVERIFY(QDir(path).removeRecursively());
    w.pressSave();
    QCOMPARE(w.modals().boxes.size(), size_t{1});
    QVERIFY(ReadFileBytes(path) == SavedAsIs(original));
}

// Builds the application object and runs the slots of this class.
QTEST_MAIN(TestSaveFaults)
#include "test_save_faults.moc"
