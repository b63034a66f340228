// SPDX-License-Identifier: MIT
#pragma once

#include "OpenDialogControl.h"

#include <QString>

class QWidget;

// The open dialog as the handlers use it: each run makes a dialog and destroys it before it
// returns, so that nothing it opened outlives the run; the settings and the last name chosen are
// kept here between runs.
class OpenDialogAdapter : public OpenDialogControl {
public:
    explicit OpenDialogAdapter(QWidget* parent);

    void SetInitialDir(const std::string& folder) override;
    void SetFilter(const std::string& filter) override;
    [[nodiscard]] bool Execute() override;
    [[nodiscard]] std::string FileName() const override;

private:
    QWidget* parent_;
    QString folder_;
    QString filter_;
    QString fileName_;
};
