// SPDX-License-Identifier: MIT
// After a save the savegame is the same file for the user and the game: its links, owner, mode and
// attributes stay, a symbolic link stays a link, and a folder that takes no new file does not stop
// the save.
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

#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Converts a path to the local 8-bit encoding that QFile uses for file names, so the POSIX calls
// below see the same bytes as Qt does.
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    // The result of stat is not checked: for a path that cannot be stat'ed, the caller gets the
    // all-zero struct from the line above.
    stat(native(path).constData(), &st);
    return st;
}

// Unmounts what it mounted, also when the test fails half-way.
class Mounts {
public:
    // A bind mount becomes read-only only through a second remount with MS_RDONLY. The target is
    // recorded before that remount, so the destructor also undoes a bind whose remount failed.
    bool bind(const QString& from, const QString& to, bool readOnly)
    {
        if (mount(native(from).constData(), native(to).constData(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        // Newest first, so the destructor removes a mount made on top of another before the one
        // beneath it, as with the savegame bound inside the view.
        mounted_.prepend(to);
        return !readOnly
               || mount(nullptr, native(to).constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // The options string goes to mount as its data argument, which is where tmpfs takes limits
    // such as nr_inodes and size.
    bool tmpfs(const QString& at, const char* options)
    {
        if (mount("tmpfs", native(at).constData(), "tmpfs", 0, options) != 0)
            return false;
        mounted_.prepend(at);
        return true;
    }
    // A lazy unmount (MNT_DETACH) still detaches a mount point that something keeps busy. Errors
    // are ignored, so cleanup never fails the test.
    ~Mounts()
    {
        for (const QString& at : mounted_)
            umount2(native(at).constData(), MNT_DETACH);
    }

private:
    QStringList mounted_;
};

}  // namespace

class TestSaveKeepsTheFile : public QObject {
    Q_OBJECT

private slots:
    void everyHardLinkShowsTheNewBytes();
    void ownerGroupAndModeStay_data();
    void ownerGroupAndModeStay();
    void extendedAttributesStay();
    void symbolicLinkStaysALink();
    void folderThatTakesNoNewFile_data();
    void folderThatTakesNoNewFile();
    void mountThatWritesOnlyExistingFiles();
};

void TestSaveKeepsTheFile::everyHardLinkShowsTheNewBytes()
{
    QTemporaryDir dir;
    const std::vector<uint8_t> original = SampleGame();
    const QString path = dir.filePath(QStringLiteral("game.SAV"));
    const QString other = dir.filePath(QStringLiteral("backup.SAV"));
    WriteFileBytes(path, original);
    // This gives the savegame a second name for the same inode.
    QVERIFY(link(native(path).constData(), native(other).constData()) == 0);
    const ino_t inode = statOf(path).st_ino;
    EditorUnderTest w;
    QVERIFY(w.loadFile(path));

    w.pressSave();

    QVERIFY(w.modals().boxes.empty());
    QVERIFY(ReadFileBytes(path) == SavedAsIs(original));
    QVERIFY(ReadFileBytes(other) == SavedAsIs(original));
    // The same inode number and a link count of 2 show that the bytes went into the existing
    // inode. If a new file had been renamed over the path, backup.SAV would keep the old bytes and
    // the count would drop to 1.
    QCOMPARE(statOf(path).st_ino, inode);
    QCOMPARE(statOf(path).st_nlink, nlink_t{2});
    // Only the two names are listed, so no temporary file was left beside them.
    QCOMPARE(FolderEntries(dir.path()), (QStringList{QStringLiteral("backup.SAV"), QStringLiteral("game.SAV")}));
}

void TestSaveKeepsTheFile::ownerGroupAndModeStay_data()
{
    QTest::addColumn<int>("mode");
    // The rows cover read-only, set-user-ID, set-group-ID, owner-only and world-writable modes.
    QTest::newRow("read-only 0444") << 0444;
    QTest::newRow("set-user-ID 04755") << 04755;
    QTest::newRow("set-group-ID 02770") << 02770;
    QTest::newRow("private 0600") << 0600;
    QTest::newRow("shared 0666") << 0666;
}

void TestSaveKeepsTheFile::ownerGroupAndModeStay()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    const std::vector<uint8_t> original = SampleGame();
    const QString path = dir.filePath(QStringLiteral("game.SAV"));
    WriteFileBytes(path, original);
    // Root saves another user's savegame, as through sudo; others keep their own owner.
    const bool root = geteuid() == 0;
    // As root, the file is handed to NobodyId, so the owner and group differ from the saving
    // process. The uid and gid checks then show they were not changed to root's.
    if (root)
        QVERIFY(chown(native(path).constData(), NobodyId, NobodyId) == 0);
    // A non-root user cannot open a 0444 file for writing, so that row is skipped.
    if (!root && mode == 0444)
        QSKIP("only root can open a read-only savegame for writing");
    QVERIFY(chmod(native(path).constData(), static_cast<mode_t>(mode)) == 0);
    const struct stat before = statOf(path);
    EditorUnderTest w;
    QVERIFY(w.loadFile(path));

    w.pressSave();

    QVERIFY(w.modals().boxes.empty());
    QVERIFY(ReadFileBytes(path) == SavedAsIs(original));
    const struct stat after = statOf(path);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    // The 07777 mask keeps the permission, set-ID and sticky bits and drops the file-type bits.
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    QCOMPARE(FolderEntries(dir.path()), QStringList{QStringLiteral("game.SAV")});
}

void TestSaveKeepsTheFile::extendedAttributesStay()
{
    QTemporaryDir dir;
    const std::vector<uint8_t> original = SampleGame();
    const QString path = dir.filePath(QStringLiteral("game.SAV"));
    WriteFileBytes(path, original);
    const QByteArray value("slot 3, autumn campaign");
    // If the attribute cannot be set, the file system keeps no user attributes and the test is
    // skipped instead of failing.
    if (setxattr(native(path).constData(), "user.quorvane.note", value.constData(), size_t(value.size()), 0) != 0)
        QSKIP("this file system keeps no user attributes");
    EditorUnderTest w;
    QVERIFY(w.loadFile(path));

    w.pressSave();

    QVERIFY(w.modals().boxes.empty());
    QVERIFY(ReadFileBytes(path) == SavedAsIs(original));
    char read[64] = {};
    const ssize_t n = getxattr(native(path).constData(), "user.quorvane.note", read, sizeof read);
    // getxattr returns -1 on failure; clamping it to 0 yields an empty array, so a lost attribute
    // fails the comparison rather than building a QByteArray with a negative size.
    QCOMPARE(QByteArray(read, int(std::max<ssize_t>(n, 0))), value);
}

void TestSaveKeepsTheFile::symbolicLinkStaysALink()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Saves")));
    const std::vector<uint8_t> original = SampleGame();
    const QString target = dir.filePath(QStringLiteral("Saves/game.SAV"));
    const QString linkName = dir.filePath(QStringLiteral("current.SAV"));
    WriteFileBytes(target, original);
    // The link target is relative and resolves against the link's own folder, dir.
    QVERIFY(symlink("Saves/game.SAV", native(linkName).constData()) == 0);
    EditorUnderTest w;
    QVERIFY(w.loadFile(linkName));

    w.pressSave();

    QVERIFY(w.modals().boxes.empty());
    QVERIFY(QFileInfo(linkName).isSymLink());
    // symLinkTarget returns the absolute resolved path, which equals target only while the link
    // still points at Saves/game.SAV.
    QCOMPARE(QFile::symLinkTarget(linkName), target);
    QVERIFY(ReadFileBytes(target) == SavedAsIs(original));
    QCOMPARE(FolderEntries(dir.filePath(QStringLiteral("Saves"))), QStringList{QStringLiteral("game.SAV")});
}

void TestSaveKeepsTheFile::folderThatTakesNoNewFile_data()
{
    // An empty box string means that no message box may appear.
    QTest::addColumn<int>("failingFlushes");
    QTest::addColumn<QString>("box");
    QTest::newRow("the save goes through") << 0 << QString();
    QTest::newRow("the flush fails")
        << 1
        << QStringLiteral("Cannot write %1: %2. The file was being written in place; its earlier bytes were put back.");
}

// A folder where no new file can be made but the savegame can be written: for root a tmpfs with no
// inode to spare, for others a read-only folder.
void TestSaveKeepsTheFile::folderThatTakesNoNewFile()
{
    QFETCH(int, failingFlushes);
    QFETCH(QString, box);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Saves"));
    QVERIFY(QDir().mkpath(folder));
    Mounts mounts;
    const bool root = geteuid() == 0;
    // Two inodes cover the tmpfs root and the savegame, so once game.SAV exists no new file fits.
    // 1m leaves room for the 64 KiB game.
    if (root && !mounts.tmpfs(folder, "nr_inodes=2,size=1m"))  // the folder and the savegame
        QSKIP("tmpfs cannot be mounted here");
    const std::vector<uint8_t> original = SampleGame(64 * 1024);
    const QString path = folder + QStringLiteral("/game.SAV");
    WriteFileBytes(path, original);
    if (root)
        QVERIFY(!QFile(folder + QStringLiteral("/another")).open(QIODevice::WriteOnly));
    else
        QVERIFY(chmod(native(folder).constData(), 0555) == 0);
    EditorUnderTest w;
    QVERIFY(w.loadFile(path));

    if (failingFlushes > 0) {
        // The next flush under this folder fails with EIO. expectBox lets the box recorder accept
        // the message that follows.
        FailNextCalls(FailingCall::Flush, native(folder).toStdString(), failingFlushes, EIO);
        w.modals().expectBox();
    }
    w.pressSave();
    StopFailingCalls();
    // The folder's write permission comes back before any check, because a failing QCOMPARE
    // returns early and QTemporaryDir must still be able to delete the folder's contents.
    chmod(native(folder).constData(), 0755);

    // Any unexpected modal text is appended, so it makes the comparison fail. The expected text
    // gets the path and the text of strerror(EIO).
    QCOMPARE(w.modals().boxTexts().join(u'|') + w.modals().unexpected.join(u'|'),
             box.isEmpty() ? box : box.arg(path, QString::fromLocal8Bit(std::strerror(EIO))));
    // After the failed flush the earlier bytes must be back unchanged; otherwise the file must
    // hold the saved bytes.
    QVERIFY(ReadFileBytes(path) == (box.isEmpty() ? SavedAsIs(original) : original));
    QCOMPARE(FolderEntries(folder), QStringList{QStringLiteral("game.SAV")});
}

// A read-only mount of the folder with the savegame bound onto it writable, as sandboxes hand
// out single files.
void TestSaveKeepsTheFile::mountThatWritesOnlyExistingFiles()
{
    if (geteuid() != 0)
        QSKIP("mounting needs root");
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    const QString view = dir.filePath(QStringLiteral("view"));
    QVERIFY(QDir().mkpath(source) && QDir().mkpath(view));
    const std::vector<uint8_t> original = SampleGame();
    WriteFileBytes(source + QStringLiteral("/game.SAV"), original);
    Mounts mounts;
    // The view is a read-only bind of source, so no new file can be created in it.
    if (!mounts.bind(source, view, true))
        QSKIP("bind mounts are not allowed here");
    // The savegame itself is bound writable on top of its read-only copy in the view.
    QVERIFY(mounts.bind(source + QStringLiteral("/game.SAV"), view + QStringLiteral("/game.SAV"), false));
    const QString path = view + QStringLiteral("/game.SAV");
    EditorUnderTest w;
    QVERIFY(w.loadFile(path));

    w.pressSave();

    // On failure this prints the texts of any boxes shown.
    QVERIFY2(w.modals().boxes.empty(), qPrintable(w.modals().boxTexts().join(u'|')));
    // The file is read through source, which shares the inode bound into the view.
    QVERIFY(ReadFileBytes(source + QStringLiteral("/game.SAV")) == SavedAsIs(original));
    QCOMPARE(FolderEntries(source), QStringList{QStringLiteral("game.SAV")});
}

QTEST_MAIN(TestSaveKeepsTheFile)
#include "test_save_keeps_the_file.moc"
