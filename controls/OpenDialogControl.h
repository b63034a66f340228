// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The system's file-open dialog, shown only while it runs. Paths are UTF-8 in the system's own
// spelling (backslashes and drive letters on Windows).
class OpenDialogControl {
public:
    virtual ~OpenDialogControl() = default;

    virtual void SetInitialDir(const std::string& folder) = 0;
    // "Description (pattern)" as the design writes it, for instance "Save Game (*)".
    virtual void SetFilter(const std::string& filter) = 0;
    // Shows the modal dialog, with the last chosen name in its name field; true when the user chose
    // a file. A typed name is taken as typed, joined to the dialog's folder when relative, whether
    // or not such a file exists; the read-only box is hidden. The dialog is closed when this
    // returns; what it opened is gone by the time the event loop is idle again (a toolkit may put
    // off destroying it until the window has shown what the handler did).
    [[nodiscard]] virtual bool Execute() = 0;
    // The chosen file's full path, empty until a file is chosen.
    [[nodiscard]] virtual std::string FileName() const = 0;
};
