/*
 * Shows modal Qt boxes titled with the program file's name, each with one OK button that Enter and
 * Esc press, and the text taken as plain text. ShowErrorBox adds the error icon and a missing full
 * stop; RunHandler turns any exception leaving a handler into such a box.
 */
#include "MessageBoxes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

QString ApplicationTitle()
{
    const QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty())
        return QCoreApplication::applicationName();
    // completeBaseName drops only the last suffix: a file named app.v2.exe gives app.v2.
    return QFileInfo(path).completeBaseName();
}

void ShowMessage(QWidget* parent, const QString& text)
{
    showBox(parent, QMessageBox::NoIcon, text);
}

void ShowErrorBox(QWidget* parent, const QString& message)
{
    QString text = message;
    if (!text.endsWith(u'.'))
        text += u'.';
    showBox(parent, QMessageBox::Critical, text);
}

void RunHandler(QWidget* parent, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowErrorBox(parent, QString::fromStdString(e.what()));
    } catch (...) {
        ShowErrorBox(parent, QStringLiteral("Unexpected error"));
    }
}
