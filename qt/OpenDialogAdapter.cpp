// SPDX-License-Identifier: MIT
#include "OpenDialogAdapter.h"
#include "OpenDialog.h"

OpenDialogAdapter::OpenDialogAdapter(QWidget* parent)
    : parent_(parent)
{
}

void OpenDialogAdapter::SetInitialDir(const std::string& folder)
{
    folder_ = QString::fromStdString(folder);
}

void OpenDialogAdapter::SetFilter(const std::string& filter)
{
    filter_ = QString::fromStdString(filter);
}

bool OpenDialogAdapter::Execute()
{
    // A fresh dialog is made for each run and seeded with the last name chosen.
    OpenDialog dialog(parent_, folder_, filter_);
    dialog.SetFileName(fileName_);
    // Cancelling or an empty choice returns false and keeps the name from the last successful run.
    if (dialog.exec() != QDialog::Accepted || dialog.FileName().isEmpty())
        return false;
    fileName_ = dialog.FileName();
    return true;
}

std::string OpenDialogAdapter::FileName() const
{
    return fileName_.toStdString();
}
