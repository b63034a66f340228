#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

// What a message box looked like when it was answered.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool modal = false;
};

// Answers the modal boxes and dialogs that code under test opens, from a timer, so that no test
// waits for a person. Answers are queued in the order the modal widgets are expected to open; a
// modal widget that comes with no answer queued is closed and recorded as unexpected, and one that
// stays open after its answer is closed and recorded as stuck.
class ModalAnswerer {
public:
    using Answer = std::function<void(QWidget* modal)>;

    ModalAnswerer()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    void expect(Answer answer) { queue_.push_back(std::move(answer)); }

    // A message box, closed by pressing the key on it (Enter, Esc) or by clicking its one button.
    void expectBox(Qt::Key key = Qt::Key_Return)
    {
        expect([this, key](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                unexpected << QStringLiteral("expected a message box, got ") + modal->metaObject()->className();
                return;
            }
            SeenBox seen{box->windowTitle(), box->text(), box->icon(), {}, box->isModal()};
            for (QAbstractButton* b : box->buttons())
                seen.buttons << b->text();
            boxes.push_back(seen);
            QWidget* target = QApplication::focusWidget();
            if (!target || !box->isAncestorOf(target))
                target = box;
            QTest::keyClick(target, key);
        });
    }

    // The open dialog: notes the folder it starts in, then chooses the file, or cancels when the
    // path is empty.
    void expectDialog(const QString& path)
    {
        expect([this, path](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) {
                unexpected << QStringLiteral("expected the open dialog, got ") + modal->metaObject()->className();
                return;
            }
            dialogFolders << dialog->directory().absolutePath();
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            // A dialog shown again keeps the focus in its name field, and selectFile leaves a field
            // with the focus alone, as it does while the user types.
            if (QWidget* focus = dialog->focusWidget())
                focus->clearFocus();
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the name as Open does
        });
    }

    bool allAnswered() const { return queue_.empty(); }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const SeenBox& b : boxes)
            texts << b.text;
        return texts;
    }

    std::vector<SeenBox> boxes;
    QStringList dialogFolders;
    QStringList unexpected;  // modal widgets nobody expected, or that did not close when answered

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (queue_.empty()) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            unexpected << QStringLiteral("unexpected ") + modal->metaObject()->className() + QStringLiteral(": ")
                              + (box ? box->text() : modal->windowTitle());
            closeModal(modal);
            return;
        }
        Answer answer = std::move(queue_.front());
        queue_.pop_front();
        QPointer<QWidget> answered(modal);
        answer(modal);
        // Every answer closes its widget at once; one still showing ignored the key or the button.
        if (answered && answered->isVisible()) {
            unexpected << QStringLiteral("still open after its answer: ") + answered->windowTitle();
            closeModal(answered);
        }
    }

    static void closeModal(QWidget* modal)
    {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(0);
        else
            modal->close();
    }

    QTimer timer_;
    std::deque<Answer> queue_;
};
