// SPDX-License-Identifier: MIT
#pragma once

#include "OpenDialogControl.h"

#include <QString>

#include <memory>

class TypedNameDialog;
class QWidget;

// The open dialog as the handlers use it: each run makes a dialog, and the dialog is destroyed as
// soon as the event loop is idle again, after the handler that ran it has returned and the window
// has been painted, so that nothing it opened outlives the run by more than that; the settings and
// the last name chosen are kept here between runs.
class QtOpenDialog : public OpenDialogControl {
public:
    explicit QtOpenDialog(QWidget* parent);
    ~QtOpenDialog() override;

    void SetInitialDir(const std::string& folder) override;
    void SetFilter(const std::string& filter) override;
    [[nodiscard]] bool Execute() override;
    [[nodiscard]] std::string FileName() const override;

private:
    QWidget* parent_;
    QString folder_;
    QString filter_;
    QString fileName_;
    std::unique_ptr<TypedNameDialog> retired_;  // the last run's dialog, hidden, until the loop is idle
};
