// SPDX-License-Identifier: MIT
// Loads that meet a broken disk or a broken remembered-folder file, and savegames in folders whose
// names are not plain ASCII: what the user sees, and that no document or byte is lost.
#include "EditorUnderTest.h"
#include "FaultGames.h"
#include "QtErrorBox.h"

#include "MessageBoxes.h"
#include "QtListBox.h"
#include "QtMainWindow.h"
#include "SaveBuilder.h"
#include "SaveDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <fstream>
#include <memory>
#include <new>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Set when the build uses AddressSanitizer, found through the GCC macro here and through Clang's
// __has_feature in the branch below; outOfMemoryShowsTheErrorBox then skips itself.
#define QUORVANE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANE_UNDER_ASAN 1
#endif
#endif

namespace {

// Returns the whole file, or the marker "<unreadable>" when it cannot be opened, so a file that is
// missing never compares equal to an expected empty text such as the "empty" row of
// rememberedFolderFileOddButReadable.
QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Makes the parent folders first, then truncates and writes. A failing QVERIFY or QCOMPARE in this
// void helper records the failure and returns from the helper only, so the calling test carries
// on.
void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

// The bytes of the image that belong to the loaded file.
std::vector<uint8_t> loadedBytes(const SaveDocument& d)
{
    // Copies only the first SaveSize bytes of SaveBuf, so whatever lies past the loaded file's end
    // takes no part in the comparisons; a SaveSize of 3000 gives exactly 3000 bytes.
    return {d.Image.SaveBuf.begin(), d.Image.SaveBuf.begin() + d.Image.SaveSize};
}

}  // namespace

// Each private slot is one QtTest test; a slot ending in _data supplies the rows for the slot of
// the same name without the suffix, and QFETCH reads one row's columns.
class TestLoadFaults : public QObject {
    Q_OBJECT

private slots:
    void fileRemovedAfterTheDialogClosed();
    void rememberedFolderFileUnreadable();
    void rememberedFolderFileOddButReadable_data();
    void rememberedFolderFileOddButReadable();
    void unusualFolderAndFileNames_data();
    void unusualFolderAndFileNames();
    void notASavegameIsRefusedBeforeAnyRead_data();
    void notASavegameIsRefusedBeforeAnyRead();
    void rememberedFolderFileThatIsNoTextFile_data();
    void rememberedFolderFileThatIsNoTextFile();
    void fileWhereTheRememberedFoldersFolderShouldBe();
    void hugeRememberedFolderFileIsReadToItsFirstLineOnly();
    void outOfMemoryShowsTheErrorBox();
};

namespace {

// The address space the process has mapped now, in bytes.
constexpr const char* OutOfMemoryReport = "QUORVANE_OOM_REPORT";

// Reads /proc/self/status word by word until it finds "VmSize:", then takes the number after it,
// which the kernel gives in kB, and multiplies it by 1024. Without such a line it returns 0, and
// the limit set from it would then be 64 MiB in all.
rlim_t mappedNow()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmSize:") {
            rlim_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

}  // namespace

// Runs in two roles. With the report variable unset it starts this same program again with that
// variable and this test's name, and checks the file the child writes. With the variable set, it
// is that child: it limits the address space, uses it all up, lets a command fail for lack of
// memory and writes the error box's text to the report file.
void TestLoadFaults::outOfMemoryShowsTheErrorBox()
{
#ifdef QUORVANE_UNDER_ASAN
    QSKIP("AddressSanitizer needs far more address space than any limit this test sets");
#endif
    // Child side: everything up to the return runs only in the process started below.
    if (qEnvironmentVariableIsSet(OutOfMemoryReport)) {
        EditorUnderTest w;
        QtErrorBox errors(&w.window());
        // Soft limit: the space mapped now plus 64 << 20 = 67,108,864 bytes, which leaves room for
        // the window already built; the hard limit is asked to be unlimited.
        const rlimit lim{mappedNow() + (rlim_t{64} << 20), RLIM_INFINITY};
        QVERIFY(setrlimit(RLIMIT_AS, &lim) == 0);
        // Every byte of address space taken (untouched, so no memory), then a command fails for it.
        std::vector<std::unique_ptr<char[]>> hoard;
        // Block sizes halve from 1 MiB down to 64 bytes, 15 sizes in all, and each size is taken
        // until new returns null. Once large blocks no longer fit, the smaller ones fill the gaps
        // that remain. The nothrow form makes a failed request give null instead of throwing.
        for (size_t block = size_t{1} << 20; block >= 64; block /= 2) {
            while (char* taken = new (std::nothrow) char[block])
                hoard.emplace_back(taken);
        }
        // Announced before the command runs, so the box the handler shows counts as expected and
        // not as unexpected.
        w.modals().expectBox();
        // The command itself throws std::bad_alloc while almost no address space is left, so the
        // handler has to bring up its box while further allocations may fail as well.
        RunHandler(errors, [] { throw std::bad_alloc(); });
        // Frees the hoard before the report file is opened and its text converted to UTF-8, since
        // both need memory.
        hoard.clear();
        QFile out(qEnvironmentVariable(OutOfMemoryReport));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(SoleErrorBoxText(w.modals()).toUtf8());
        // Keeps the child from going on into the parent's half of this test.
        return;
    }
    QTemporaryDir dir;
    SaveBuilder b(SaveBufCapacity, 0);
    for (int64_t p = 2000; p + 13 < SaveBufCapacity; p += 13)
        b.player(p, 1, 1);
    const QString path = b.writeTo(dir.path(), QStringLiteral("rows.SAV"));

    // The limit is set in a fresh run of this test program, which reports the box in a file: a
    // forked copy of a process whose earlier tests started threads could hang on their locks.
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(OutOfMemoryReport), report);
    child.setProcessEnvironment(env);
    // Passing the test function's name as an argument makes QtTest in the child run only this
    // slot.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("outOfMemoryShowsTheErrorBox")});
    // Waits at most 120,000 ms, two minutes; a child that hangs makes this fail instead of
    // blocking the run.
    QVERIFY(child.waitForFinished(120000));
    // If the child stopped before writing its report, fileText yields "<unreadable>", and the
    // mismatch shows that no report was written.
    QCOMPARE(fileText(report), QByteArray("Out of memory: the command was stopped."));
    // NormalExit rules out a child that was ended by a signal, for example by a crash under the
    // limit.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
}

// "made" is either the word fifo, meaning a FIFO created in the temporary folder, or an existing
// path; "kind" is the word the error box must use for that file.
void TestLoadFaults::notASavegameIsRefusedBeforeAnyRead_data()
{
    QTest::addColumn<QString>("made");      // fifo, or a path that exists
    QTest::addColumn<bool>("throughLink");  // chosen through a symbolic link to it
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("fifo") << false << QStringLiteral("a FIFO");
    QTest::newRow("link to a FIFO") << QStringLiteral("fifo") << true << QStringLiteral("a FIFO");
    QTest::newRow("device") << QStringLiteral("/dev/null") << false << QStringLiteral("a device");
    QTest::newRow("link to a device") << QStringLiteral("/dev/null") << true << QStringLiteral("a device");
}

// A real savegame is loaded first, so the test can check that the refused load leaves it open,
// unchanged and still the file a save writes to.
void TestLoadFaults::notASavegameIsRefusedBeforeAnyRead()
{
    QFETCH(QString, made);
    QFETCH(bool, throughLink);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const std::vector<uint8_t> first = SampleGame();
    const QString firstPath = dir.filePath(QStringLiteral("first.SAV"));
    WriteFileBytes(firstPath, first);
    QString target = made;
    if (made == QStringLiteral("fifo")) {
        target = dir.filePath(QStringLiteral("pipe.SAV"));
        // The FIFO gets a .SAV name and mode 0644, like an ordinary savegame.
        QVERIFY(mkfifo(QFile::encodeName(target).constData(), 0644) == 0);
    }
    QString chosen = target;
    if (throughLink) {
        chosen = dir.filePath(QStringLiteral("link.SAV"));
        // symlink(target, chosen) makes chosen a link that points at target; the load is then
        // given the link.
        QVERIFY(symlink(QFile::encodeName(target).constData(), QFile::encodeName(chosen).constData()) == 0);
    }
    struct stat before {};
    // stat follows links, so "before" records the target itself: its type and, for /dev/null, its
    // device number.
    QVERIFY(stat(QFile::encodeName(target).constData(), &before) == 0);
    EditorUnderTest w;
    QVERIFY(w.loadFile(firstPath));

    // The load of the special file must fail.
    QVERIFY(!w.loadFile(chosen, 1));

    // The box names the path as chosen, the link when there is one, not the file it points to.
    QCOMPARE(SoleErrorBoxText(w.modals()),
             QStringLiteral("Cannot open %1: it is %2, not a savegame file.").arg(chosen, kind));
    QCOMPARE(w.document().LoadedFile, firstPath.toStdString());
    QVERIFY(loadedBytes(w.document()) == first);
    w.pressSave();
    // One box in all, the refusal: the save that follows adds none.
    QCOMPARE(w.modals().boxes.size(), size_t{1});
    QVERIFY(ReadFileBytes(firstPath) == SavedAsIs(first));
    struct stat after {};
    QVERIFY(stat(QFile::encodeName(target).constData(), &after) == 0);
    // Same mode and same rdev: the FIFO or device is still what it was and was not replaced by a
    // regular file.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_rdev, before.st_rdev);
}

// The "loop" row expects the system's own text for ELOOP, since a link to itself can never be
// resolved to a file type.
void TestLoadFaults::rememberedFolderFileThatIsNoTextFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << "folder"
                              << "it is a folder, not a text file";
    QTest::newRow("a FIFO") << "fifo"
                            << "it is a FIFO, not a text file";
    QTest::newRow("a device") << "device"
                              << "it is a device, not a text file";
    QTest::newRow("a link to itself") << "loop" << QString::fromLocal8Bit(std::strerror(ELOOP));
}

// What cannot be read as a text file is never written over: every load says so before its dialog,
// naming the file to remove, and once it is gone the next load remembers the folder again.
void TestLoadFaults::rememberedFolderFileThatIsNoTextFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("game.SAV"));
    WriteFileBytes(path, SampleGame());
    EditorUnderTest w;
    // The folder of the remembered-folder file is made first, so that the special file can be put
    // in the file's place.
    const QString ini = QtMainWindow::SaveDirFile();
    QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
    const QByteArray name = QFile::encodeName(ini);
    if (kind == u"folder")
        QVERIFY(QDir().mkdir(ini));
    else if (kind == u"fifo")
        QVERIFY(mkfifo(name.constData(), 0644) == 0);
    else
        QVERIFY(symlink(kind == u"device" ? "/dev/null" : name.constData(), name.constData()) == 0);
    struct stat before {};
    // lstat does not follow links, so a self-link can be examined and the link itself is what gets
    // compared afterwards.
    QVERIFY(lstat(name.constData(), &before) == 0);

    // Two loads: the second shows that the first neither rewrote nor removed the file in the way.
    for (int load = 0; load < 2; ++load) {
        w.modals().expectBox();
        w.pressLoad();
        QCOMPARE(SoleErrorBoxText(w.modals()),
                 QStringLiteral("Cannot read %1: %2; remove %1 to choose the folder again.").arg(ini, reason));
        // Cleared so that SoleErrorBoxText on the next pass sees only that load's box.
        w.modals().boxes.clear();
    }
    // No file dialog was opened by either load.
    QVERIFY(w.modals().dialogFolders.isEmpty());
    QVERIFY(w.document().LoadedFile.empty());
    struct stat after {};
    QVERIFY(lstat(name.constData(), &after) == 0);
    QCOMPARE(after.st_mode, before.st_mode);
    // The same inode shows that the directory entry was not replaced by a new file.
    QCOMPARE(after.st_ino, before.st_ino);

    // A folder needs rmdir; for the links, QFile::remove deletes the link itself, not what it
    // points to.
    QVERIFY(kind == u"folder" ? QDir().rmdir(ini) : QFile::remove(ini));
    QVERIFY(w.loadFile(path));
    // With the obstacle gone, a successful load writes the folder of the savegame followed by
    // "/\n".
    QCOMPARE(fileText(ini), (dir.path() + QStringLiteral("/\n")).toUtf8());
}

// A file in the place of the remembered-folder file's folder: as on Windows, the file counts as
// missing, the dialog shows, and the load stops where the folder cannot be made, before the
// savegame is read. The file in the way is left as it is.
void TestLoadFaults::fileWhereTheRememberedFoldersFolderShouldBe()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("game.SAV"));
    WriteFileBytes(path, SampleGame());
    EditorUnderTest w;
    const QString folder = QFileInfo(QtMainWindow::SaveDirFile()).absolutePath();
    // writeText makes a regular file at the path where the remembered-folder file's folder
    // belongs, creating that path's own parent first.
    writeText(folder, "in the way\n");

    // Answers the next file dialog with the savegame, so the load reaches the point where the
    // folder would be made.
    w.modals().chooseFile(path);
    w.modals().expectBox();
    w.pressLoad();

    // The dialog was shown exactly once before the load stopped.
    QCOMPARE(w.modals().dialogFolders.size(), 1);
    QCOMPARE(SoleErrorBoxText(w.modals()),
             QStringLiteral("Cannot create %1: a regular file of that name is in its place; remove %1 to let the "
                            "folder of the savegames be remembered.")
                 .arg(folder));
    QVERIFY(w.document().LoadedFile.empty());
    QCOMPARE(fileText(folder), QByteArray("in the way\n"));
}

void TestLoadFaults::hugeRememberedFolderFileIsReadToItsFirstLineOnly()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Saves"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/game.SAV");
    WriteFileBytes(path, SampleGame());
    EditorUnderTest w;
    const QString ini = QtMainWindow::SaveDirFile();
    // The folder, then no line break for 6 GiB (sparse, so it costs no disk).
    writeText(ini, (folder + u'/').toUtf8());
    QFile file(ini);
    // Extends the file to 6 << 30 = 6,442,450,944 bytes; everything after the folder text is zero
    // bytes.
    QVERIFY(file.resize(qint64{6} << 30));

    QVERIFY(w.loadFile(path));

    QVERIFY(w.modals().boxes.empty());
    QVERIFY(w.modals().unexpected.isEmpty());
    QCOMPARE(w.modals().dialogFolders.size(), 1);
    // startsWith rather than equality, so the check does not depend on what follows the folder in
    // the dialog's path; the path is printed if the check fails.
    QVERIFY2(w.modals().dialogFolders[0].startsWith(folder), qPrintable(w.modals().dialogFolders[0]));
}

void TestLoadFaults::fileRemovedAfterTheDialogClosed()
{
    QTemporaryDir dir;
    const std::vector<uint8_t> first = SampleGame();
    const QString firstPath = dir.filePath(QStringLiteral("first.SAV"));
    WriteFileBytes(firstPath, first);
    const QString gonePath = SaveBuilder(4096, 0x22).writeTo(dir.path(), QStringLiteral("gone.SAV"));
    EditorUnderTest w;
    QVERIFY(w.loadFile(firstPath));
    // The list count from the first load, compared after the failed load to show the window was
    // not refilled.
    const int cities = w.controls().lbCities->count();

    // The callback removes the chosen file as the dialog closes, so the load finds it gone after
    // the choice was made.
    w.modals().chooseFile(gonePath, [&] { QFile::remove(gonePath); });
    w.modals().expectBox();
    w.pressLoad();

    // The reason is the system's text for ENOENT.
    QCOMPARE(SoleErrorBoxText(w.modals()),
             QStringLiteral("Cannot open %1: %2.").arg(gonePath, QString::fromLocal8Bit(std::strerror(ENOENT))));
    // The earlier game is still the open one, shown as before, and a save writes it, not the other.
    QCOMPARE(w.document().LoadedFile, firstPath.toStdString());
    QVERIFY(loadedBytes(w.document()) == first);
    QCOMPARE(w.controls().lblFileName->text(), firstPath);
    QCOMPARE(w.controls().lbCities->count(), cities);
    w.pressSave();
    QCOMPARE(w.modals().boxes.size(), size_t{1});
    QVERIFY(ReadFileBytes(firstPath) == SavedAsIs(first));
    // The failed load did not bring the removed file back.
    QVERIFY(!QFileInfo::exists(gonePath));
}

void TestLoadFaults::rememberedFolderFileUnreadable()
{
    QTemporaryDir dir;
    const std::vector<uint8_t> game = SampleGame();
    const QString path = dir.filePath(QStringLiteral("game.SAV"));
    WriteFileBytes(path, game);
    EditorUnderTest w;
    // This load writes the remembered-folder file, so the removal below has a file to delete.
    QVERIFY(w.loadFile(path));

    // Permission bits do not stop root; a folder in the file's place cannot be read by anyone.
    const QString ini = QtMainWindow::SaveDirFile();
    QVERIFY(QFile::remove(ini));
    // A folder now stands where the file was.
    QVERIFY(QDir().mkdir(ini));
    w.modals().expectBox();
    w.pressLoad();

    QCOMPARE(w.modals().dialogFolders.size(), 1);  // the load stopped before its dialog
    const QString text = SoleErrorBoxText(w.modals());
    const QString prefix = QStringLiteral("Cannot read %1: ").arg(ini);
    // At least two characters must follow the prefix, so the box gives some reason, whatever its
    // wording.
    QVERIFY2(text.startsWith(prefix) && text.size() > prefix.size() + 1, qPrintable(text));
    QCOMPARE(w.document().LoadedFile, path.toStdString());
    QVERIFY(loadedBytes(w.document()) == game);
    // The folder in the file's place is left where it was.
    QVERIFY(QFileInfo(ini).isDir());
}

void TestLoadFaults::rememberedFolderFileOddButReadable_data()
{
    QTest::addColumn<QByteArray>("content");
    // An empty file, a folder that does not exist and trailing blank lines are each accepted
    // without a box.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("folder no longer there") << QByteArray("/nonexistent/quorvane/Saves/\n");
    QTest::newRow("blank lines after the folder") << QByteArray("/nonexistent/quorvane/Saves/\n\n\n");
}

void TestLoadFaults::rememberedFolderFileOddButReadable()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const std::vector<uint8_t> game = SampleGame();
    const QString path = dir.filePath(QStringLiteral("game.SAV"));
    WriteFileBytes(path, game);
    EditorUnderTest w;
    const QString ini = QtMainWindow::SaveDirFile();
    writeText(ini, content);
    QVERIFY(w.loadFile(path));

    QVERIFY2(w.modals().unexpected.isEmpty(), qPrintable(w.modals().unexpected.join(u'|')));
    QVERIFY(w.modals().boxes.empty());
    QVERIFY(loadedBytes(w.document()) == game);
    QCOMPARE(fileText(ini), content);  // a file that exists is never rewritten
    w.pressSave();
    QVERIFY(w.modals().boxes.empty());
    // The save writes to the savegame's own path, whatever the remembered-folder file held.
    QVERIFY(ReadFileBytes(path) == SavedAsIs(game));
}

void TestLoadFaults::unusualFolderAndFileNames_data()
{
    QTest::addColumn<QString>("relativePath");
    // Each row's path has one folder level and a file name, both with spaces or characters outside
    // ASCII.
    QTest::newRow("umlauts, dash and spaces") << QStringLiteral("Spiele – Ärger/auto save ü.SAV");
    QTest::newRow("leading and doubled spaces") << QStringLiteral(" two  spaces / game  1 .SAV");
    QTest::newRow("other scripts") << QStringLiteral("セーブ Ελληνικά/город.SAV");
}

void TestLoadFaults::unusualFolderAndFileNames()
{
    QFETCH(QString, relativePath);
    QTemporaryDir root;
    // mkpath below creates the folder part; WriteFileBytes then creates the file in it.
    const QString path = root.filePath(relativePath);
    const QString folder = QFileInfo(path).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    const std::vector<uint8_t> game = SampleGame();
    WriteFileBytes(path, game);

    EditorUnderTest w;
    QVERIFY(w.loadFile(path));
    QVERIFY2(w.modals().unexpected.isEmpty(), qPrintable(w.modals().unexpected.join(u'|')));
    QVERIFY(w.modals().boxes.empty());
    QCOMPARE(w.controls().lblFileName->text(), path);
    // The remembered folder is stored as UTF-8 text ending in a slash and a line break.
    QCOMPARE(fileText(QtMainWindow::SaveDirFile()), (folder + QStringLiteral("/\n")).toUtf8());

    w.pressSave();
    QVERIFY(w.modals().boxes.empty());
    QVERIFY(ReadFileBytes(path) == SavedAsIs(game));
    // Only the savegame is in its folder, so no temporary file stayed behind after the save.
    QCOMPARE(FolderEntries(folder), QStringList{QFileInfo(path).fileName()});

    // The next dialog opens in the remembered folder.
    w.modals().cancelDialog();
    w.pressLoad();
    // Entry 0 comes from the dialog opened by loadFile; entry 1 is this load's dialog, opened in
    // the folder without its trailing slash.
    QCOMPARE(w.modals().dialogFolders.size(), 2);
    QCOMPARE(w.modals().dialogFolders[1], folder);
}

// QTEST_MAIN builds the application object and runs the slots; it also handles the test-function
// argument that the child process in outOfMemoryShowsTheErrorBox is started with.
QTEST_MAIN(TestLoadFaults)
#include "test_load_faults.moc"
