// Saves that the disk makes fail: each must show the error box with the file and the reason, and
// must leave the savegame as it was and no temporary file beside it.
#include "EditorUnderTest.h"
#include "FaultGames.h"

#include "Main.h"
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

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a child process reported, and how it ended.
struct ChildReport {
    int exitCode = -1;
    QString text;
};

// Runs `body` in a forked child and returns what it wrote back. The child never returns into the
// test runner: it leaves with _exit whatever happens.
ChildReport runInChild(const std::function<QString()>& body)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        close(channel[0]);
        alarm(60);  // a child that hangs must not outlive the test
        int code = 0;
        QByteArray out;
        try {
            out = body().toUtf8();
        } catch (...) {
            code = 3;
        }
        for (qsizetype sent = 0; sent < out.size();) {
            const ssize_t n = write(channel[1], out.constData() + sent, static_cast<size_t>(out.size() - sent));
            if (n <= 0)
                break;
            sent += n;
        }
        _exit(code);
    }
    close(channel[1]);
    QByteArray in;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        in.append(buffer, n);
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), QString::fromUtf8(in)};
}

} // namespace

class TestSaveFaults : public QObject {
    Q_OBJECT

private slots:
    void sizeLimitStopsTheSave_data();
    void sizeLimitStopsTheSave();
    void folderRemovedAfterTheLoad();
    void targetBecameADirectory();
};

void TestSaveFaults::sizeLimitStopsTheSave_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("limit");
    // A small file reaches the disk when the save is committed, a large one while it is written.
    QTest::newRow("fails when committed") << 8192 << 4096;
    QTest::newRow("fails while written") << 256 * 1024 << 64 * 1024;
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
    const ChildReport child = runInChild([&]() -> QString {
        std::signal(SIGXFSZ, SIG_IGN);  // as the editor does: a failed write, not a killed process
        EditorUnderTest w;
        if (!w.loadFile(path))
            return QStringLiteral("not loaded");
        rlimit lim{};
        getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = static_cast<rlim_t>(limit);
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0)
            return QStringLiteral("setrlimit failed");
        w.modals().expectBox();
        w.pressSave();
        if (!w.modals().allAnswered() || !w.modals().unexpected.isEmpty() || w.modals().boxes.size() != 1)
            return QStringLiteral("boxes: ") + w.modals().unexpected.join(u'|');
        const SeenBox& box = w.modals().boxes.front();
        return QString::number(box.icon) + u'\n' + box.text;
    });

    QCOMPARE(child.exitCode, 0);
    const QString icon = child.text.section(u'\n', 0, 0);
    const QString text = child.text.section(u'\n', 1);
    QCOMPARE(icon, QString::number(QMessageBox::Critical));
    QCOMPARE(text, QStringLiteral("Cannot write %1: %2.").arg(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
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
    WriteFileBytes(path + QStringLiteral("/inside"), {1, 2, 3});
    w.modals().expectBox();
    w.pressSave();

    const QString text = SoleErrorBoxText(w.modals());
    const QString prefix = QStringLiteral("Cannot write %1: ").arg(path);
    QVERIFY2(text.startsWith(prefix) && text.size() > prefix.size() + 1, qPrintable(text));  // the reason is Qt's own wording
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(FolderEntries(path), QStringList{QStringLiteral("inside")});
    QVERIFY(ReadFileBytes(path + QStringLiteral("/inside")) == (std::vector<uint8_t>{1, 2, 3}));
    QCOMPARE(FolderEntries(dir.path()), QStringList{QStringLiteral("game.SAV")});

    QVERIFY(QDir(path).removeRecursively());
    w.pressSave();
    QCOMPARE(w.modals().boxes.size(), size_t{1});
    QVERIFY(ReadFileBytes(path) == SavedAsIs(original));
}

QTEST_MAIN(TestSaveFaults)
#include "TestSaveFaults.moc"
