// SPDX-License-Identifier: MIT
#include "MessageBoxes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <memory>
#include <new>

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

namespace {

// Address space held back for the error box of a command that ran out of memory: without it the
// box itself cannot be made. Untouched, so it costs no memory, only room in the address space.
constexpr size_t ReserveBytes = size_t{16} << 20;

std::unique_ptr<char[]>& reserve()
{
    static std::unique_ptr<char[]> bytes(new (std::nothrow) char[ReserveBytes]);
    return bytes;
}

// Held from start-up, before any command could have used up the memory.
[[maybe_unused]] const bool reservedAtStart = static_cast<bool>(reserve());

void showOutOfMemory(QWidget* parent)
{
    reserve().reset();
    try {
        ShowErrorBox(parent, QStringLiteral("Out of memory: the command was stopped"));
    } catch (...) {
        std::fputs("Out of memory: the command was stopped, and no error box could be shown\n", stderr);
    }
    reserve().reset(new (std::nothrow) char[ReserveBytes]);
}

} // namespace

void RunHandler(QWidget* parent, const std::function<void()>& handler)
{
    reserve();
    try {
        handler();
    } catch (const std::bad_alloc&) {
        showOutOfMemory(parent);
    } catch (const std::exception& e) {
        ShowErrorBox(parent, QString::fromStdString(e.what()));
    } catch (...) {
        ShowErrorBox(parent, QStringLiteral("Unexpected error"));
    }
}
