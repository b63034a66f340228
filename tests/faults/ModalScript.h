#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

class QWidget;

// What a message box said when it was answered.
struct AnsweredBox {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers, from a timer, the modal widgets the window opens, in the order they are expected: the
// open dialog (choose a file or cancel) and message boxes (OK). A modal widget that comes with no
// answer queued, or of another kind, is closed and noted in `unexpected`, so no test can hang.
class ModalScript {
public:
    ModalScript();

    // The open dialog: choose `path`; `afterAccept` runs once the dialog has closed, before the
    // window's handler goes on.
    void chooseFile(const QString& path, std::function<void()> afterAccept = {});
    void cancelDialog();
    void pressOk();

    bool done() const { return answers_.empty(); }

    std::vector<AnsweredBox> boxes;
    QStringList dialogFolders;  // the folder each answered dialog started in
    QStringList unexpected;

private:
    enum class Kind { Dialog, Box };
    struct Answer {
        Kind kind;
        std::function<void(QWidget*)> act;
    };
    void poll();

    QTimer timer_;
    std::deque<Answer> answers_;
};
