// SPDX-License-Identifier: MIT
// Start-up and loads through real windows on an X display (Xvfb), for bench/window-timings:
//   --startup PROGRAM [ARGS]   runs the program and prints the milliseconds from exec to the first
//                              top-level window mapped (seen as MapNotify on the root window)
//   --bare-window              a bare Qt window of the editor's size, font and title
//   --loads editor|bare A B    two loads through the window, files A then B: prints the milliseconds
//                              from Enter in the open dialog to the labels updated and painted
//   --write-fixtures DIR       writes the two largest savegames the loads use
// "bare" is a Qt window with the same open dialog, a read() into a static buffer, memchr over it and
// one label: what any program that shows a file's size must do.
#include "LargeSave.h"
#include "MainWindow.h"
#include "SaveDocument.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// How long any one step may take before the run gives up and says which step it was: far above
// what a step takes on the busiest machine, so only a step that would never end reaches it.
constexpr int StepLimitMs = 30000;

[[noreturn]] void stepRanOut(const char* step)
{
    std::fprintf(stderr, "window-timings: %s did not happen within %d ms\n", step, StepLimitMs);
    std::fflush(stderr);
    std::_Exit(3);
}

// Waits for the first top-level window mapped, the child's end or the step limit, whichever comes
// first: a program that dies before its window, or a server that stops answering, ends the wait.
double waitForMap(xcb_connection_t* x, pid_t child, Clock::time_point start)
{
    const int fd = xcb_get_file_descriptor(x);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY
                                && !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
            free(event);
            if (mapped)
                return millisecondsSince(start);
        }
        if (xcb_connection_has_error(x)) {
            std::fprintf(stderr, "window-timings: the X connection broke before the window was mapped\n");
            return -1;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "window-timings: the program ended (status %d) before its window was mapped\n", status);
            return -1;
        }
        const double left = StepLimitMs - millisecondsSince(start);
        if (left <= 0)
            return -2;
        pollfd ready{fd, POLLIN, 0};
        poll(&ready, 1, std::min(50, static_cast<int>(left) + 1));
    }
}

int startup(char** command)
{
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));  // the mask is in place

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(command[0], command);
        _exit(127);
    }
    const double ms = waitForMap(x, child, start);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(x);
    if (ms == -2)
        stepRanOut("start-up: the window being mapped");
    std::printf("%.2f\n", ms);
    return ms < 0 ? 1 : 0;
}

// The editor's start-up settings, so that the bare windows lay out and draw alike.
void likeTheEditor()
{
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

QFont editorFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.25);
    return font;
}

void shapeLikeTheEditor(QMainWindow& window)
{
    window.setWindowTitle(QStringLiteral("Quorvane Savegame Editor Beta v0.32"));
    window.setFont(editorFont());
    window.resize(721, 559);
}

int bareWindow(int argc, char** argv)
{
    likeTheEditor();
    QApplication app(argc, argv);
    QMainWindow window;
    shapeLikeTheEditor(window);
    window.show();
    return app.exec();
}

// The bare load: the editor's dialog settings, read() of the whole file, memchr, one label.
class BareLoader : public QMainWindow {
public:
    BareLoader()
    {
        shapeLikeTheEditor(*this);
        load = new QPushButton(QStringLiteral("&Load Savegame"), this);
        load->setGeometry(8, 8, 120, 25);
        size = new QLabel(this);
        size->setGeometry(8, 40, 400, 16);
        dialog = new QFileDialog(this);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setNameFilter(QStringLiteral("Save Game (*)"));
        dialog->setOption(QFileDialog::HideNameFilterDetails);
        connect(load, &QPushButton::clicked, this, [this] { loadClick(); });
    }
    QPushButton* load;

private:
    void loadClick()
    {
        if (dialog->exec() != QDialog::Accepted)
            return;
        static uint8_t buffer[SaveBufCapacity];
        const int fd = open(dialog->selectedFiles().value(0).toLocal8Bit().constData(), O_RDONLY);
        ssize_t got = 0, n = 0;
        while (fd >= 0 && got < SaveBufCapacity && (n = read(fd, buffer + got, size_t(SaveBufCapacity - got))) > 0)
            got += n;
        if (fd >= 0)
            ::close(fd);
        const void* absent = std::memchr(buffer, LargeSave::AbsentByte, size_t(got));
        size->setText(QStringLiteral("File size in bytes: %1%2").arg(got).arg(absent ? "!" : ""));
    }
    QLabel* size;
    QFileDialog* dialog;
};

// Where the time of one load through a window goes, from Enter in the open dialog on.
struct LoadSplit {
    double dialogHidden = 0;  // the dialog took the name and closed
    double dialogGone = 0;    // the dialog and everything it opened were destroyed (0: it was kept)
    double handlerDone = 0;   // the load handler returned: the read, the scans, every control set
    double painted = 0;       // the window drawn again
};

// A step of the load that never ends (a dialog that never shows, a box nobody answers) ends the run
// with the step's name instead of hanging it.
class LoadWatchdog {
public:
    explicit LoadWatchdog(const char* step)
    {
        setStep(step);
        timer_.setSingleShot(true);
        timer_.setInterval(StepLimitMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                std::fprintf(stderr, "window-timings: a box is open: \"%s\"\n", qPrintable(box->text()));
            stepRanOut(step_);
        });
        timer_.start();
    }
    void setStep(const char* step)
    {
        step_ = step;
        timer_.start();
    }

private:
    QTimer timer_;
    const char* step_ = "";
};

// Presses the load button, and once the open dialog is shown types the file's name and times
// from Enter to the handler done and the window painted.
LoadSplit timedLoad(QPushButton* load, const QString& path)
{
    LoadWatchdog watchdog("load: the open dialog showing");
    Clock::time_point enter;
    LoadSplit split;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        poll.stop();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            stepRanOut("load: the dialog's name field being found");
        QObject::connect(dialog, &QObject::destroyed, [&] { split.dialogGone = millisecondsSince(enter); });
        QObject::connect(dialog, &QDialog::finished, [&] {
            split.dialogHidden = millisecondsSince(enter);
            watchdog.setStep("load: the load handler returning after the dialog closed");
        });
        name->setText(path);
        watchdog.setStep("load: the dialog closing on Enter");
        enter = Clock::now();
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll.start();
    load->click();
    split.handlerDone = millisecondsSince(enter);
    watchdog.setStep("load: the window being painted");
    QApplication::processEvents();
    split.painted = millisecondsSince(enter);
    return split;
}

int loads(int argc, char** argv, bool editor, const QString& first, const QString& second)
{
    likeTheEditor();
    QApplication app(argc, argv);
    std::unique_ptr<QMainWindow> window;
    QPushButton* load = nullptr;
    if (editor) {
        auto* main = new MainWindow(theDocument());
        load = main->btnLoad;
        window.reset(main);
    } else {
        auto* bare = new BareLoader;
        load = bare->load;
        window.reset(bare);
    }
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get(), StepLimitMs))
        stepRanOut("load: the window being shown");
    const LoadSplit a = timedLoad(load, first);
    const LoadSplit b = timedLoad(load, second);
    // Both loads' totals first, then the second load's split: dialog closed, dialog destroyed,
    // handler returned, painted (milliseconds from Enter).
    std::printf("%.2f %.2f %.2f %.2f %.2f %.2f\n", a.painted, b.painted, b.dialogHidden, b.dialogGone,
                b.handlerDone, b.painted);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--startup" && argc > 2)
        return startup(argv + 2);
    if (mode == "--bare-window")
        return bareWindow(argc, argv);
    if (mode == "--loads" && argc == 5)
        return loads(argc, argv, std::strcmp(argv[2], "editor") == 0, QString::fromLocal8Bit(argv[3]),
                     QString::fromLocal8Bit(argv[4]));
    if (mode == "--write-fixtures" && argc == 3) {
        WriteFileBytes(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/first.sav"), LargeSave::Build().data());
        WriteFileBytes(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/second.sav"), LargeSave::Build({false, 1}).data());
        return 0;
    }
    std::fprintf(stderr, "usage: see the top of WindowTimings.cpp\n");
    return 2;
}
