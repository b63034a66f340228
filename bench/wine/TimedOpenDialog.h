// SPDX-License-Identifier: MIT
#pragma once

#include "OpenDialogControl.h"

#include <windows.h>

#include <string>

// The window's open dialog, noting when it returned: where a load's time after OK goes.
class TimedOpenDialog final : public OpenDialogControl {
public:
    explicit TimedOpenDialog(OpenDialogControl& dialog) : dialog_(dialog) {}

    void SetInitialDir(const std::string& folder) override { dialog_.SetInitialDir(folder); }
    void SetFilter(const std::string& filter) override { dialog_.SetFilter(filter); }
    [[nodiscard]] bool Execute() override
    {
        const bool chosen = dialog_.Execute();
        QueryPerformanceCounter(&returnedAt_);
        return chosen;
    }
    [[nodiscard]] std::string FileName() const override { return dialog_.FileName(); }
    [[nodiscard]] LONGLONG ReturnedAt() const { return returnedAt_.QuadPart; }

private:
    OpenDialogControl& dialog_;
    LARGE_INTEGER returnedAt_{};
};
