// SPDX-License-Identifier: MIT
#include "MessageBoxes.h"

#include "WindowActivation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Both boxes share this setup. The text is plain, so markup in it reads as written, and Enter and
// Esc both press the single OK button. exec blocks until the box closes.
void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    WindowActivation::Settle();
    QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

QString ApplicationTitle()
{
    // For a program at /x/ed.exe the title is "ed"; with no file path, the application's name is
    // used instead.
    const QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty())
        return QCoreApplication::applicationName();
    return QFileInfo(path).completeBaseName();
}

void ShowMessage(QWidget* parent, const QString& text)
{
    showBox(parent, QMessageBox::NoIcon, text);
}

void ShowErrorBoxText(QWidget* parent, const QString& text)
{
    showBox(parent, QMessageBox::Critical, text);
}
