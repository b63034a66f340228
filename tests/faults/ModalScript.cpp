/*
 * Holds a queue of expected answers that a 5 ms timer hands out to whatever modal widget is
 * active. chooseFile, cancelDialog and pressOk only queue an answer, so they must be called before
 * the action that opens the modal. On each tick, poll compares the head of the queue with the kind
 * of the active modal and runs it on a match. The answers record the dialog's start folder in
 * dialogFolders and the box's text and icon in boxes. A modal that matches nothing is closed and
 * noted in unexpected.
 */
#include "ModalScript.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

ModalScript::ModalScript()
{
    // The timer also fires inside the nested event loop of a modal's exec, which is what lets poll
    // answer a modal while the window's handler is blocked.
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

void ModalScript::chooseFile(const QString& path, std::function<void()> afterAccept)
{
    answers_.push_back({Kind::Dialog, [this, path, afterAccept](QWidget* modal) {
                            auto* dialog = static_cast<QFileDialog*>(modal);
                            // Noted before selectFile, which can change the dialog's directory.
                            dialogFolders << dialog->directory().absolutePath();
                            dialog->selectFile(path);
                            // selectFile leaves the name field alone while it has the focus, as it
                            // has when the dialog opens again: the earlier choice would be loaded.
                            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                                name->setText(path);
                            static_cast<QDialog*>(dialog)->accept();
                            // Runs inside poll, after the dialog has closed but before its exec
                            // returns to the window's handler.
                            if (afterAccept)
                                afterAccept();
                        }});
}

void ModalScript::cancelDialog()
{
    answers_.push_back({Kind::Dialog, [this](QWidget* modal) {
                            dialogFolders << static_cast<QFileDialog*>(modal)->directory().absolutePath();
                            static_cast<QDialog*>(modal)->reject();
                        }});
}

void ModalScript::pressOk()
{
    answers_.push_back({Kind::Box, [this](QWidget* modal) {
                            auto* box = static_cast<QMessageBox*>(modal);
                            boxes.push_back({box->text(), box->icon()});
                            // The first button stands for OK; a box without buttons is ended with
                            // done(0).
                            if (QAbstractButton* ok = box->buttons().value(0))
                                ok->click();
                            else
                                box->done(0);
                        }});
}

void ModalScript::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // A modal that is not yet shown is left for a later tick.
    if (!modal || !modal->isVisible())
        return;
    const bool isDialog = qobject_cast<QFileDialog*>(modal) != nullptr;
    const bool isBox = qobject_cast<QMessageBox*>(modal) != nullptr;
    // Only the head of the queue counts: with [Box] queued and a file dialog showing, fits is
    // false and the dialog is closed as unexpected.
    const bool fits = !answers_.empty() && ((answers_.front().kind == Kind::Dialog && isDialog)
                                            || (answers_.front().kind == Kind::Box && isBox));
    if (!fits) {
        const auto* box = qobject_cast<QMessageBox*>(modal);
        unexpected << QStringLiteral("unexpected %1: %2")
                          .arg(QString::fromLatin1(modal->metaObject()->className()),
                               box ? box->text() : modal->windowTitle());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(0);
        else
            modal->close();
        return;
    }
    // Popped before act runs, so a modal opened from inside act is matched against the next answer
    // and this one never runs twice.
    const Answer answer = std::move(answers_.front());
    answers_.pop_front();
    answer.act(modal);
}
