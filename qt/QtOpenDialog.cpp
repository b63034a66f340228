// SPDX-License-Identifier: MIT
#include "QtOpenDialog.h"
#include "TypedNameDialog.h"

#include "AfterPaint.h"
#include "WindowActivation.h"

QtOpenDialog::QtOpenDialog(QWidget* parent) : parent_(parent)
{
}

QtOpenDialog::~QtOpenDialog() = default;

void QtOpenDialog::SetInitialDir(const std::string& folder)
{
    folder_ = QString::fromStdString(folder);
}

void QtOpenDialog::SetFilter(const std::string& filter)
{
    filter_ = QString::fromStdString(filter);
}

bool QtOpenDialog::Execute()
{
    WindowActivation::Settle();
    auto* dialog = new TypedNameDialog(parent_, folder_, filter_);
    dialog->SetFileName(fileName_);
    const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->FileName().isEmpty();
    if (chosen)
        fileName_ = dialog->FileName();
    // Destroying the dialog (its folder model, its watcher, its settings written back) takes
    // milliseconds that the load would wait for; it goes once the window has shown the load. Until
    // then it is hidden and no longer the window's, so the next run cannot meet it.
    dialog->setParent(nullptr, dialog->windowFlags());
    // While the hidden dialog lives, the toolkit does not make the window active again by itself;
    // a box opened later would then take no focus from the turn edit, and the key that closes it
    // would count as released there. The window is made active before the dialog goes.
    WindowActivation::Owe(parent_->window());
    retired_.reset(dialog);
    AfterPaint::Run(parent_, [this, dialog] {
        WindowActivation::Settle();
        if (retired_.get() == dialog)
            retired_.reset();
    });
    return chosen;
}

std::string QtOpenDialog::FileName() const
{
    return fileName_.toStdString();
}
