// SPDX-License-Identifier: MIT
#include "OpenDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

OpenDialog::OpenDialog(QWidget* parent, const QString& folder, const QString& filter)
    : QFileDialog(parent)
{
    // The toolkit's own dialog, in which nameField can look up the name field by its object name.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::AnyFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilter(filter);
    setOption(QFileDialog::HideNameFilterDetails);
    setDirectory(folder);
    // This records the name the dialog reports; accept sets chosen_ itself on the path that
    // bypasses QFileDialog.
    connect(this, &QFileDialog::fileSelected, this, [this](const QString& file) { chosen_ = file; });
}

QLineEdit* OpenDialog::nameField() const
{
    return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void OpenDialog::SetFileName(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    // With the dialog in /saves, /saves/a.SAV shows as "a.SAV" and /old/b.SAV as the whole path.
    const bool here = file.absolutePath() == directory().absolutePath();
    if (QLineEdit* field = nameField())
        field->setText(here ? file.fileName() : path);
    else if (here)
        selectFile(file.fileName());
}

void OpenDialog::accept()
{
    QLineEdit* field = nameField();
    const QString typed = field ? field->text() : QString();
    // The toolkit's own dialog reads quotes as a list of names ("a" "b"); this dialog opens one file.
    if (!typed.contains(u'"')) {
        QFileDialog::accept();
        return;
    }
    // A relative name is taken within the dialog's current folder.
    const QString path = QDir::isRelativePath(typed) ? directory().absoluteFilePath(typed) : typed;
    // field is not null here, because a quote can only have come from its text.
    if (QFileInfo(path).isDir()) {
        setDirectory(path);
        field->clear();
        return;
    }
    chosen_ = path;
    // QDialog::accept skips QFileDialog's handling of quotes and its fileSelected signal, which is
    // why chosen_ is set above.
    QDialog::accept();
}
