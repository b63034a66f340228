#pragma once

#include "ModalScript.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

struct SaveDocument;
class TfrmMain;

// A real main window on its own document, shown offscreen, with its modal widgets answered by a
// script. Each fault test makes one, breaks the disk under it and presses its buttons.
class FaultWindow {
public:
    FaultWindow();
    ~FaultWindow();

    TfrmMain& window() { return *window_; }
    SaveDocument& document() { return *document_; }
    ModalScript& modals() { return modals_; }

    // "Load Savegame", choosing `path` in the open dialog; true when the window then holds it.
    bool load(const QString& path);
    void pressLoad();
    void pressSave();

private:
    std::unique_ptr<SaveDocument> document_;
    std::unique_ptr<TfrmMain> window_;
    ModalScript modals_;
};

// A small game with players, cities and advances, unprotected.
std::vector<uint8_t> SampleGame(size_t size = 8192);
// The bytes a save with no edits gives: the file's bytes with the editor's marker bit set.
std::vector<uint8_t> SavedAsIs(std::vector<uint8_t> bytes);
// Every entry of a folder, hidden ones too: a stray temporary file shows up here.
QStringList FolderEntries(const QString& folder);
// Points the window's remembered-folder file into a fresh folder of its own; call before any window.
void UseFreshConfigFolder();
