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
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
    double ms = -1;
    while (xcb_generic_event_t* event = xcb_wait_for_event(x)) {
        const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY
                            && !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
        free(event);
        if (mapped) {
            ms = millisecondsSince(start);
            break;
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(x);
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

// Presses the load button, and once the open dialog is shown types the file's name and times
// from Enter to the handler done and the window painted.
double timedLoad(QPushButton* load, const QString& path)
{
    Clock::time_point enter;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        poll.stop();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(path);
        enter = Clock::now();
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll.start();
    load->click();
    QApplication::processEvents();
    return millisecondsSince(enter);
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
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    const double a = timedLoad(load, first);
    const double b = timedLoad(load, second);
    std::printf("%.2f %.2f\n", a, b);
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
