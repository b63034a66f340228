// Loads that meet a broken disk or a broken remembered-folder file, and savegames in folders whose
// names are not plain ASCII: what the user sees, and that no document or byte is lost.
#include "EditorUnderTest.h"
#include "FaultGames.h"

#include "ListBox.h"
#include "Main.h"
#include "SaveBuilder.h"
#include "SaveDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

// Returns a marker on failure, so a comparison with the expected content fails instead of matching
// an empty read.
QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The parent folder is made first. A failing QVERIFY or QCOMPARE here returns only from this
// helper, and the test goes on.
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
    // SaveBuf can be longer than the file, so only its first SaveSize bytes are compared.
    return {d.Image.SaveBuf.begin(), d.Image.SaveBuf.begin() + d.Image.SaveSize};
}

} // namespace

class TestLoadFaults : public QObject {
    Q_OBJECT

private slots:
    void fileRemovedAfterTheDialogClosed();
    void rememberedFolderFileUnreadable();
    void rememberedFolderFileOddButReadable_data();
    void rememberedFolderFileOddButReadable();
    void unusualFolderAndFileNames_data();
    void unusualFolderAndFileNames();
};

void TestLoadFaults::fileRemovedAfterTheDialogClosed()
{
    QTemporaryDir dir;
    const std::vector<uint8_t> first = SampleGame();
    const QString firstPath = dir.filePath(QStringLiteral("first.SAV"));
    WriteFileBytes(firstPath, first);
    const QString gonePath = SaveBuilder(4096, 0x22).writeTo(dir.path(), QStringLiteral("gone.SAV"));
    EditorUnderTest w;
    QVERIFY(w.loadFile(firstPath));
    const int cities = w.window().lbCities->count();

    // The file is removed after the dialog accepts it but before the window's handler opens it, so
    // the open itself meets a missing file.
    w.modals().chooseFile(gonePath, [&] { QFile::remove(gonePath); });
    w.modals().expectBox();
    w.pressLoad();

    // The reason is the C library's text for ENOENT in the local encoding, as the window shows it.
    QCOMPARE(SoleErrorBoxText(w.modals()),
             QStringLiteral("Cannot open %1: %2.").arg(gonePath, QString::fromLocal8Bit(std::strerror(ENOENT))));
    // The earlier game is still the open one, shown as before, and a save writes it, not the other.
    QCOMPARE(w.document().LoadedFile, firstPath.toStdString());
    QVERIFY(loadedBytes(w.document()) == first);
    QCOMPARE(w.window().lblFileName->text(), firstPath);
    QCOMPARE(w.window().lbCities->count(), cities);
    w.pressSave();
    // The error box is still the only one, so the save showed no box.
    QCOMPARE(w.modals().boxes.size(), size_t{1});
    QVERIFY(ReadFileBytes(firstPath) == SavedAsIs(first));
    QVERIFY(!QFileInfo::exists(gonePath));
}

void TestLoadFaults::rememberedFolderFileUnreadable()
{
    QTemporaryDir dir;
    const std::vector<uint8_t> game = SampleGame();
    const QString path = dir.filePath(QStringLiteral("game.SAV"));
    WriteFileBytes(path, game);
    EditorUnderTest w;
    QVERIFY(w.loadFile(path));

    // Permission bits do not stop root; a folder in the file's place cannot be read by anyone.
    const QString ini = TfrmMain::SaveDirFile();
    QVERIFY(QFile::remove(ini));
    QVERIFY(QDir().mkdir(ini));
    // The box is queued before pressLoad so the timer can answer it inside the load.
    w.modals().expectBox();
    w.pressLoad();

    QCOMPARE(w.modals().dialogFolders.size(), 1);  // the load stopped before its dialog
    const QString text = SoleErrorBoxText(w.modals());
    const QString prefix = QStringLiteral("Cannot read %1: ").arg(ini);
    // The reason comes from the system and is not fixed, so only the prefix is checked, with at
    // least two characters after it.
    QVERIFY2(text.startsWith(prefix) && text.size() > prefix.size() + 1, qPrintable(text));
    QCOMPARE(w.document().LoadedFile, path.toStdString());
    QVERIFY(loadedBytes(w.document()) == game);
    // The failed load leaves the folder where the file was, neither removed nor turned back into a
    // file.
    QVERIFY(QFileInfo(ini).isDir());
}

void TestLoadFaults::rememberedFolderFileOddButReadable_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    // Each row must load without any box: an empty file, a folder that no longer exists, and blank
    // lines after the folder.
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
    const QString ini = TfrmMain::SaveDirFile();
    // Written before the load so that the load reads this content rather than making the file.
    writeText(ini, content);
    QVERIFY(w.loadFile(path));

    QVERIFY2(w.modals().unexpected.isEmpty(), qPrintable(w.modals().unexpected.join(u'|')));
    QVERIFY(w.modals().boxes.empty());
    QVERIFY(loadedBytes(w.document()) == game);
    QCOMPARE(fileText(ini), content);  // a file that exists is never rewritten
    w.pressSave();
    QVERIFY(w.modals().boxes.empty());
    QVERIFY(ReadFileBytes(path) == SavedAsIs(game));
}

void TestLoadFaults::unusualFolderAndFileNames_data()
{
    QTest::addColumn<QString>("relativePath");
    // The rows use non-ASCII letters, an en dash, and spaces at the start, doubled and around the
    // slash, in both the folder and the file name.
    QTest::newRow("umlauts, dash and spaces") << QStringLiteral("Spiele – Ärger/auto save ü.SAV");
    QTest::newRow("leading and doubled spaces") << QStringLiteral(" two  spaces / game  1 .SAV");
    QTest::newRow("other scripts") << QStringLiteral("セーブ Ελληνικά/город.SAV");
}

void TestLoadFaults::unusualFolderAndFileNames()
{
    QFETCH(QString, relativePath);
    QTemporaryDir root;
    const QString path = root.filePath(relativePath);
    const QString folder = QFileInfo(path).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    const std::vector<uint8_t> game = SampleGame();
    WriteFileBytes(path, game);

    EditorUnderTest w;
    QVERIFY(w.loadFile(path));
    QVERIFY2(w.modals().unexpected.isEmpty(), qPrintable(w.modals().unexpected.join(u'|')));
    QVERIFY(w.modals().boxes.empty());
    QCOMPARE(w.window().lblFileName->text(), path);
    // The remembered folder is stored in UTF-8 with a slash and a newline after it, for example
    // "<root>/Spiele – Ärger/\n" for the first row.
    QCOMPARE(fileText(TfrmMain::SaveDirFile()), (folder + QStringLiteral("/\n")).toUtf8());

    w.pressSave();
    QVERIFY(w.modals().boxes.empty());
    QVERIFY(ReadFileBytes(path) == SavedAsIs(game));
    // The save leaves only the savegame in its folder, with no temporary file beside it.
    QCOMPARE(FolderEntries(folder), QStringList{QFileInfo(path).fileName()});

    // The next dialog opens in the remembered folder.
    w.modals().cancelDialog();
    // cancelDialog is queued before this, so the timer closes the dialog after recording its start
    // folder.
    w.pressLoad();
    QCOMPARE(w.modals().dialogFolders.size(), 2);
    // The last entry is from this press, and it must be the folder of the loaded file.
    QCOMPARE(w.modals().dialogFolders[1], folder);
}

// Builds a main that makes the application object and runs each private slot, feeding the rows of
// its _data function.
QTEST_MAIN(TestLoadFaults)
#include "TestLoadFaults.moc"
