// SPDX-License-Identifier: MIT
#pragma once

#include "SeenBox.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

class QWidget;

// Answers, from a timer, the modal boxes and dialogs that code under test opens, so that no test
// waits for a person. Answers are queued in the order the modal widgets are expected to open. A
// modal widget that comes with no answer queued, or of another kind than the next answer, is closed
// and noted in `unexpected`; so is one that stays open after its answer.
class ModalAnswerer {
public:
    ModalAnswerer();

    // The open dialog: notes the folder it starts in and chooses `path`; `afterAccept` runs once
    // the dialog has closed, before the code that opened it goes on.
    void chooseFile(const QString& path, std::function<void()> afterAccept = {});
    // The open dialog: notes its folder and the name its name field shows, then types `name` into
    // that field as a user does and presses Enter, once the list of completions shows if
    // `completionsFirst`.
    void typeIntoDialog(const QString& name, bool completionsFirst = false);
    // The open dialog: notes the folder it starts in and cancels it.
    void cancelDialog();
    // A message or error box: notes what it shows, runs `whileShown`, then presses `key` on it.
    void expectBox(Qt::Key key = Qt::Key_Return, std::function<void()> whileShown = {});

    bool allAnswered() const { return answers_.empty(); }
    // Lets the event loop run until every queued answer was used, for at most `timeoutMs`.
    bool waitAllAnswered(int timeoutMs = 5000);

    QStringList boxTexts() const;
    // Texts of the boxes answered since the last call.
    QStringList takeBoxTexts();

    std::vector<SeenBox> boxes;
    QStringList dialogFolders;  // the folder each answered dialog started in
    QStringList dialogNames;    // the name field of each dialog answered by typing, before the typing
    QStringList unexpected;     // modal widgets nobody expected, or that did not close when answered

private:
    enum class Kind { Dialog, Box };
    struct Answer {
        Kind kind;
        std::function<void(QWidget*)> act;
    };

    void poll();
    static void closeModal(QWidget* modal);

    QTimer timer_;
    std::deque<Answer> answers_;
    size_t boxesTaken_ = 0;
};
