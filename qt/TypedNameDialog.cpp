// SPDX-License-Identifier: MIT
#include "TypedNameDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

TypedNameDialog::TypedNameDialog(QWidget* parent, const QString& folder, const QString& filter) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::AnyFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilter(filter);
    setOption(QFileDialog::HideNameFilterDetails);
    setDirectory(folder);
    connect(this, &QFileDialog::fileSelected, this, [this](const QString& file) { chosen_ = file; });
    field_ = nameField();
    if (field_) {
        field_->installEventFilter(this);
        if (QCompleter* completer = field_->completer()) {
            completions_ = completer->popup();
            completions_->installEventFilter(this);
        }
    }
}

QLineEdit* TypedNameDialog::nameField() const
{
    return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void TypedNameDialog::SetFileName(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    const bool here = file.absolutePath() == directory().absolutePath();
    if (field_)
        field_->setText(here ? file.fileName() : path);
    else if (here)
        selectFile(file.fileName());
}

QString TypedNameDialog::typedPath() const
{
    const QString typed = field_ ? field_->text() : QString();
    if (typed.isEmpty() || !QDir::isRelativePath(typed))
        return typed;
    const QString here = directory().absoluteFilePath(typed);
    const bool home = typed == u"~" || typed.startsWith(QStringLiteral("~/"));
    if (home && !QFileInfo::exists(here))
        return QDir::homePath() + typed.mid(1);
    return here;
}

bool TypedNameDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == field_ || watched == completions_)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A key can reach the field while the toolkit does not count the dialog active yet. The
        // dialog then keeps selected each file and folder a typed path names as it grows (the
        // folders a full path passes through grey Open or become the choice), and writes the files
        // selected over what is typed. Where the keys go is the active window.
        if (!field_->hasFocus()) {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED  // its successor, activateWindow(), waits for the system
                QApplication::setActiveWindow(this);
            QT_WARNING_POP
            field_->setFocus(Qt::OtherFocusReason);
        }
        const bool listOpen = completions_ && completions_->isVisible();
        // Enter takes what the field shows, the completion list open or not, and also where the
        // dialog greys Open for a name it misread. An entry the user moved to in the completion
        // list is the toolkit's to complete.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(listOpen && completions_->currentIndex().isValid())) {
            if (listOpen)
                completions_->hide();
            accept();
            return true;
        }
    }
    return QFileDialog::eventFilter(watched, event);
}

void TypedNameDialog::accept()
{
    const QString path = typedPath();
    if (path.isEmpty()) {
        QFileDialog::accept();
        return;
    }
    // What the name field says, not what the lists have selected; the toolkit's own dialog would
    // also read quotes as a list of names ("a" "b"), and this dialog opens one file.
    if (QFileInfo(path).isDir()) {
        setDirectory(path);
        field_->clear();
        return;
    }
    chosen_ = path;
    QDialog::accept();
}
