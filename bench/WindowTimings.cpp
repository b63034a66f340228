// SPDX-License-Identifier: MIT
// Start-up and loads through real windows on an X display (Xvfb), for bench/window-timings:
//   --startup PROGRAM [ARGS]   runs the program and prints the milliseconds from exec to the first
//                              top-level window mapped (seen as MapNotify on the root window), then
//                              the program's stage marks (StageTrace) as STAGE=MILLISECONDS, spaces
//                              in a stage's name written as "_"
//   --bare-window              a bare Qt window of the editor's size, font and title
//   --loads editor|bare A B    two loads through the window, files A then B: prints the milliseconds
//                              from Enter in the open dialog to the labels updated and painted, the
//                              second load's split, then its stage marks as --startup writes them
//   --write-fixtures DIR       writes the largest savegames the loads use: first.sav, then a later
//                              savegame of the same game (second.sav) and one of another game's
//                              players (other.sav)
// "bare" is a Qt window with the same open dialog, a read() into a static buffer, memchr over it and
// one label: what any program that shows a file's size must do.
#include "FirstPaintTrace.h"
#include "LargeSave.h"
#include "LayoutScaling.h"
#include "MainLayout.h"
#include "QtControlFont.h"
#include "QtMainWindow.h"
#include "SaveDocument.h"
#include "StageTrace.h"
#include "Version.h"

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
#include <optional>
#include <string>
#include <string_view>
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

// The stage marks a program wrote to its trace pipe, as " STAGE=MS" from `origin` on.
class TraceReader {
public:
    TraceReader()
    {
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~TraceReader()
    {
        closeWriteEnd();
        if (fds_[0] >= 0)
            ::close(fds_[0]);
    }
    TraceReader(const TraceReader&) = delete;
    TraceReader& operator=(const TraceReader&) = delete;

    // The descriptor the traced program writes to; made inheritable for a child.
    [[nodiscard]] int writeEnd(bool forChild) const
    {
        if (forChild && fds_[1] >= 0)
            fcntl(fds_[1], F_SETFD, 0);
        return fds_[1];
    }
    void closeWriteEnd()
    {
        if (fds_[1] >= 0)
            ::close(fds_[1]);
        fds_[1] = -1;
    }
    // Takes what has arrived; true once `last` is among the stages.
    bool take(std::string_view last)
    {
        char chunk[4096];
        ssize_t n = 0;
        while (fds_[0] >= 0 && (n = read(fds_[0], chunk, sizeof chunk)) > 0)
            text_.append(chunk, size_t(n));
        return text_.find(std::string(last) + ' ') != std::string::npos;
    }
    // Every mark from `origin` on, in milliseconds after it.
    [[nodiscard]] std::string since(Clock::time_point origin) const
    {
        const long long zero = std::chrono::duration_cast<std::chrono::nanoseconds>(origin.time_since_epoch()).count();
        std::string out;
        size_t at = 0;
        while (at < text_.size()) {
            const size_t end = text_.find('\n', at);
            if (end == std::string::npos)
                break;
            const std::string line = text_.substr(at, end - at);
            at = end + 1;
            const size_t space = line.rfind(' ');
            if (space == std::string::npos)
                continue;
            const long long ns = std::atoll(line.c_str() + space + 1);
            if (ns < zero)
                continue;
            std::string name = line.substr(0, space);
            std::replace(name.begin(), name.end(), ' ', '_');
            char figure[64];
            std::snprintf(figure, sizeof figure, "=%.2f", double(ns - zero) / 1e6);
            out += ' ' + name + figure;
        }
        return out;
    }

private:
    int fds_[2] = {-1, -1};
    std::string text_;
};

// How long the open dialog shows before the name is typed: the time its folder's listing takes.
constexpr int ListingWaitMs = 150;

// The pause between two loads, far shorter than a user's: the work a window leaves until after its
// paint must be done within it.
constexpr int UserPauseMs = 300;

// How long start-up waits, after the window was mapped, for the program's first paint to be marked.
constexpr int PaintMarkWaitMs = 5000;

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
            std::fprintf(stderr, "window-timings: the program ended (status %d) before its window was mapped\n",
                         status);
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

    TraceReader trace;
    const std::string fd = std::to_string(trace.writeEnd(true));
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("QUORVANE_TRACE_FD", fd.c_str(), 1);
        execv(command[0], command);
        _exit(127);
    }
    trace.closeWriteEnd();
    const double ms = waitForMap(x, child, start);
    // The first paint may come after the window is mapped; its marks are waited for, boundedly.
    const Clock::time_point mapped = Clock::now();
    while (ms >= 0 && !trace.take("painted") && millisecondsSince(mapped) < PaintMarkWaitMs)
        usleep(1000);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(x);
    if (ms == -2)
        stepRanOut("start-up: the window being mapped");
    std::printf("%.2f%s\n", ms, trace.since(start).c_str());
    return ms < 0 ? 1 : 0;
}

// The editor's title, font and client size.
void shapeLikeTheEditor(QMainWindow& window)
{
    window.setWindowTitle(QString::fromUtf8(WindowCaption.data(), qsizetype(WindowCaption.size())));
    window.setFont(QtControlFont());
    window.resize(MainClientWidth, MainClientHeight);
}

// A window that shows one line of text, as any real window does: it loads the font as the editor does.
int bareWindow(int argc, char** argv)
{
    StageTrace::Mark("main");
    UseLayoutScaling();  // as the editor: the bare windows lay out and draw alike
    QApplication app(argc, argv);
    StageTrace::Mark("application");
    QMainWindow window;
    shapeLikeTheEditor(window);
    auto* text = new QLabel(QStringLiteral("File Size in bytes:"), &window);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    window.setCentralWidget(text);
    StageTrace::Mark("window");
    window.show();
    StageTrace::Mark("shown");
    FirstPaintTrace::Watch(&window);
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
    QLabel* size;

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
        // The file's name too, so that every load changes what the window shows and it paints again.
        size->setText(QStringLiteral("File size in bytes: %1%2 %3")
                          .arg(got)
                          .arg(absent ? "!" : "")
                          .arg(dialog->selectedFiles().value(0)));
    }
    QFileDialog* dialog;
};

// Where the time of one load through a window goes, from Enter in the open dialog on.
struct LoadSplit {
    double dialogHidden = 0;  // the dialog took the name and closed
    double dialogGone = 0;    // the dialog and everything it opened were destroyed (0: not within the pause)
    double handlerDone = 0;   // the load handler returned: the read, the scans, every control set
    double painted = 0;       // the window drawn again
    Clock::time_point enter;  // when Enter was pressed in the dialog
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

// Notes when the window has painted what a handler changed: `label`, which every load changes, is
// painted in the window's paint pass, and a call queued from there runs once the pass is done.
// Work that the editor leaves until after the paint (AfterPaint) is not counted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QLabel* label) : label_(label) { label_->installEventFilter(this); }
    ~PaintWatch() override { label_->removeEventFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    // Starts watching; painted() is true once a paint has ended since.
    void arm() { armed_ = true; }
    [[nodiscard]] bool painted() const { return painted_; }
    [[nodiscard]] Clock::time_point paintedAt() const { return paintedAt_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (armed_ && !queued_ && event->type() == QEvent::Paint) {
            queued_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    paintedAt_ = Clock::now();
                    painted_ = true;
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel* label_;
    bool armed_ = false;
    bool queued_ = false;
    bool painted_ = false;
    Clock::time_point paintedAt_;
};

// Presses the load button, and once the open dialog is shown types the file's name and times
// from Enter to the handler done and the window painted.
LoadSplit timedLoad(QPushButton* load, QLabel* changed, const QString& path)
{
    LoadWatchdog watchdog("load: the open dialog showing");
    LoadSplit split;
    Clock::time_point& enter = split.enter;
    std::optional<Clock::time_point> shown;  // when the dialog was first seen exposed
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        // Typed before the folder's listing arrives, the name can meet the dialog's own selection
        // of the name it offers, and the field then holds both names; a user sees the list first.
        if (!shown)
            shown = Clock::now();
        if (millisecondsSince(*shown) < ListingWaitMs)
            return;
        poll.stop();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            stepRanOut("load: the dialog's name field being found");
        QObject::connect(dialog, &QObject::destroyed, &poll, [&] { split.dialogGone = millisecondsSince(enter); });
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
    PaintWatch paint(changed);
    load->click();
    split.handlerDone = millisecondsSince(enter);
    watchdog.setStep("load: the window being painted");
    paint.arm();
    while (!paint.painted())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    split.painted = std::chrono::duration<double, std::milli>(paint.paintedAt() - enter).count();
    // A user's pause before the next load: what the editor left until after the paint is done in it.
    watchdog.setStep("load: the pause after the load");
    QTest::qWait(UserPauseMs);
    return split;
}

int loads(int argc, char** argv, bool editor, const QString& first, const QString& second)
{
    TraceReader trace;
    setenv("QUORVANE_TRACE_FD", std::to_string(trace.writeEnd(false)).c_str(), 1);
    UseLayoutScaling();  // as the editor: the bare windows lay out and draw alike
    QApplication app(argc, argv);
    std::unique_ptr<QMainWindow> window;
    QPushButton* load = nullptr;
    QLabel* changed = nullptr;  // the label that shows the file's name
    if (editor) {
        auto* main = new QtMainWindow(theDocument());
        load = main->Control<QPushButton>("btnLoad");
        changed = main->Control<QLabel>("lblFileName");
        window.reset(main);
    } else {
        auto* bare = new BareLoader;
        load = bare->load;
        changed = bare->size;
        window.reset(bare);
    }
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get(), StepLimitMs))
        stepRanOut("load: the window being shown");
    const LoadSplit a = timedLoad(load, changed, first);
    const LoadSplit b = timedLoad(load, changed, second);
    trace.take("");
    // Both loads' totals first, then the second load's split: dialog closed, dialog destroyed,
    // handler returned, painted (milliseconds from Enter), then the handler's own marks.
    const std::string marks = trace.since(b.enter);
    std::printf("%.2f %.2f %.2f %.2f %.2f %.2f%s\n", a.painted, b.painted, b.dialogHidden, b.dialogGone, b.handlerDone,
                b.painted, marks.c_str());
    return 0;
}

}  // namespace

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
        WriteFileBytes(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/second.sav"),
                       LargeSave::Build({false, 1}).data());
        WriteFileBytes(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/other.sav"),
                       LargeSave::Build({false, 1, true}).data());
        return 0;
    }
    std::fprintf(stderr, "usage: see the top of WindowTimings.cpp\n");
    return 2;
}
