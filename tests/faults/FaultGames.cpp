// SPDX-License-Identifier: MIT
#include "FaultGames.h"

#include "ModalAnswerer.h"

#include "SaveBuilder.h"
#include "RecordScan.h"

#include <QDir>

#include <cerrno>

#include <sys/wait.h>
#include <unistd.h>

std::vector<uint8_t> SampleGame(size_t size)
{
    // The builder takes the size and 0x11, which it receives as the initial fill.
    SaveBuilder b(size, 0x11);
    b.flags(0x01).turn(200).year(1850).advCount(3);
    for (int i = 1; i <= AdvanceCount; ++i)
        b.advance(i, i % 2 ? 0x6 : 0x2);
    b.player(2000, 0, 0).player(2040, 1, 5).player(2080, 2, 10);
    b.city(3000, {.owner = 1, .name = "Berlin", .culture = 40, .foodStore = 12, .income = 7});
    b.city(3600, {.owner = 2, .name = "Paris", .culture = 55, .research = 9});
    // Bytes that differ everywhere, so that a shifted or truncated write cannot look right.
    for (size_t at = 5000; at + 1 < size; at += 97)
        b.byte(static_cast<int64_t>(at), static_cast<uint8_t>(at * 31));
    return b.data();
}

std::vector<uint8_t> SavedAsIs(std::vector<uint8_t> bytes)
{
    // A buffer too short to reach FlagsOffset comes back unchanged.
    if (bytes.size() > static_cast<size_t>(FlagsOffset))
        bytes[FlagsOffset] |= EditedFlag;
    return bytes;
}

QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString SoleErrorBoxText(const ModalAnswerer& modals)
{
    // The checks go in order, unexpected modals first, then the count, then the icon; each failure
    // returns a description in place of the box text.
    if (!modals.unexpected.isEmpty())
        return QStringLiteral("unexpected: ") + modals.unexpected.join(u'|');
    if (modals.boxes.size() != 1)
        return QStringLiteral("%1 boxes instead of one error box").arg(modals.boxes.size());
    if (modals.boxes[0].icon != QMessageBox::Critical)
        return QStringLiteral("not an error box: ") + modals.boxes[0].text;
    return modals.boxes[0].text;
}

ChildReport RunInChild(const std::function<QString()>& body)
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
            // A throwing body exits with code 3 and sends no text.
            code = 3;
        }
        // Loops over short writes and stops at the first error.
        for (qsizetype sent = 0; sent < out.size();) {
            const ssize_t n = write(channel[1], out.constData() + sent, static_cast<size_t>(out.size() - sent));
            if (n <= 0)
                break;
            sent += n;
        }
        // _exit skips destructors and atexit handlers, so nothing of the test runner's state is
        // torn down in the child.
        _exit(code);
    }
    // The parent closes its write end so that read returns 0 once the child has exited.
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
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A child killed by a signal reports 128 plus the signal: the alarm's SIGALRM (14) gives 142.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), QString::fromUtf8(in)};
}
