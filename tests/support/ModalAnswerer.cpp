// SPDX-License-Identifier: MIT
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <utility>

namespace {

// How often the answerer looks for a modal widget; short, so that tests stay fast.
constexpr int PollMilliseconds = 5;

// Gives the class name plus a message box's text, or the window title for any other widget, for
// the messages in unexpected.
QString describe(QWidget* modal)
{
    const auto* box = qobject_cast<QMessageBox*>(modal);
    return QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(": ")
           + (box ? box->text() : modal->windowTitle());
}

}  // namespace

// The timer also fires inside the nested event loop of a modal widget, which is how a modal gets
// answered while the click that opened it is still on the stack.
ModalAnswerer::ModalAnswerer()
{
    timer_.setInterval(PollMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

// Records the folder the dialog opened in, then selects the path and checks that the dialog really
// chose it, comparing cleaned absolute paths.
void ModalAnswerer::chooseFile(const QString& path, std::function<void()> afterAccept)
{
    answers_.push_back(
        {Kind::Dialog, [this, path, afterAccept = std::move(afterAccept)](QWidget* modal) {
             auto* dialog = static_cast<QFileDialog*>(modal);
             dialogFolders << dialog->directory().absolutePath();
             // A dialog shown again has the focus in its name field, and selectFile
             // leaves a field with the focus alone, as it does while the user types:
             // the name chosen last time would be opened again.
             if (QWidget* focus = dialog->focusWidget())
                 focus->clearFocus();
             dialog->selectFile(path);
             // value(0) gives an empty string when nothing is selected, and that then counts as a
             // mismatch.
             const QString chosen = dialog->selectedFiles().value(0);
             if (QDir::cleanPath(chosen) != QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
                 unexpected << QStringLiteral("the open dialog chose %1 instead of %2").arg(chosen, path);
             static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the name as Open does
             if (afterAccept)
                 afterAccept();
         }});
}

// Records the dialog's folder and the name field's text before typing. With completionsFirst, the
// dialog is made active and the completion popup must appear before Return is pressed.
void ModalAnswerer::typeIntoDialog(const QString& name, bool completionsFirst)
{
    answers_.push_back({Kind::Dialog, [this, name, completionsFirst](QWidget* modal) {
                            auto* dialog = static_cast<QFileDialog*>(modal);
                            dialogFolders << dialog->directory().absolutePath();
                            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                            if (!field) {
                                unexpected << QStringLiteral("the open dialog has no name field");
                                return;
                            }
                            dialogNames << field->text();
                            if (completionsFirst) {
                                dialog->activateWindow();
                                if (!QTest::qWaitForWindowActive(dialog))
                                    unexpected << QStringLiteral("the open dialog did not become active");
                            }
                            field->setFocus();
                            field->selectAll();
                            QTest::keyClicks(field, name);
                            if (completionsFirst) {
                                QWidget* list = field->completer() ? field->completer()->popup() : nullptr;
                                if (!list || !QTest::qWaitFor([list] { return list->isVisible(); }))
                                    unexpected
                                        << QStringLiteral("the open dialog showed no completions for %1").arg(name);
                            }
                            QTest::keyClick(field, Qt::Key_Return);
                        }});
}

void ModalAnswerer::cancelDialog()
{
    answers_.push_back({Kind::Dialog, [this](QWidget* modal) {
                            auto* dialog = static_cast<QFileDialog*>(modal);
                            dialogFolders << dialog->directory().absolutePath();
                            // Rejecting ends the dialog as a cancel, so the code that opened it
                            // sees no file chosen.
                            dialog->reject();
                        }});
}

void ModalAnswerer::expectBox(Qt::Key key, std::function<void()> whileShown)
{
    // Records the box's title, text, icon, button captions and modality before anything acts on
    // it. whileShown runs with the box still open. The key goes to the focused widget inside the
    // box if there is one, and otherwise to the box itself.
    answers_.push_back({Kind::Box, [this, key, whileShown = std::move(whileShown)](QWidget* modal) {
                            auto* box = static_cast<QMessageBox*>(modal);
                            SeenBox seen{box->windowTitle(), box->text(), box->icon(), {}, box->isModal()};
                            for (QAbstractButton* button : box->buttons())
                                seen.buttons << button->text();
                            boxes.push_back(seen);
                            if (whileShown)
                                whileShown();
                            QWidget* target = QApplication::focusWidget();
                            if (!target || !box->isAncestorOf(target))
                                target = box;
                            QTest::keyClick(target, key);
                        }});
}

// Gives true as soon as every queued answer has been used, and false if the timeout comes first.
bool ModalAnswerer::waitAllAnswered(int timeoutMs)
{
    return QTest::qWaitFor([this] { return allAnswered(); }, timeoutMs);
}

QStringList ModalAnswerer::boxTexts() const
{
    QStringList texts;
    for (const SeenBox& box : boxes)
        texts << box.text;
    return texts;
}

QStringList ModalAnswerer::takeBoxTexts()
{
    // Returns only the texts seen since the last call. For example, with 3 boxes seen and 1
    // already taken, it returns the texts of boxes 2 and 3 and sets boxesTaken_ to 3.
    const QStringList texts = boxTexts().mid(qsizetype(boxesTaken_));
    boxesTaken_ = boxes.size();
    return texts;
}

void ModalAnswerer::poll()
{
    // Nothing to do when no modal is up, or when it is not showing yet; a later tick tries again.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    const bool isDialog = qobject_cast<QFileDialog*>(modal) != nullptr;
    const bool isBox = qobject_cast<QMessageBox*>(modal) != nullptr;
    // Answers are used strictly in order. A modal that finds the queue empty, or whose kind does
    // not match the front answer, is recorded and closed, and the front answer stays for the next
    // modal.
    if (answers_.empty() || (answers_.front().kind == Kind::Dialog && !isDialog)
        || (answers_.front().kind == Kind::Box && !isBox)) {
        unexpected << QStringLiteral("unexpected ") + describe(modal);
        closeModal(modal);
        return;
    }
    // The answer is popped before it acts, so a modal opened from inside act, for example by
    // afterAccept, meets the next answer in a nested poll.
    const Answer answer = std::move(answers_.front());
    answers_.pop_front();
    // The QPointer turns null if act deletes the widget, so the check below never touches a widget
    // that no longer exists.
    QPointer<QWidget> answered(modal);
    answer.act(modal);
    // Every answer closes its widget at once; one still showing ignored the key or the choice.
    if (answered && answered->isVisible()) {
        unexpected << QStringLiteral("still open after its answer: ") + describe(answered);
        closeModal(answered);
    }
}

// done(0) ends a dialog's exec loop with result 0; any other widget is simply closed.
void ModalAnswerer::closeModal(QWidget* modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->done(0);
    else
        modal->close();
}
