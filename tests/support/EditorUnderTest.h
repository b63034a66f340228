// SPDX-License-Identifier: MIT
#pragma once

#include "ModalAnswerer.h"
#include "WindowControls.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <vector>

struct SaveDocument;
class QtMainWindow;
class SaveBuilder;
class QtComboBox;
class QtListBox;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QWidget;

// One editor window on a document of its own, shown and active, with a configuration folder and a
// savegame folder of its own, so that no test sees another's remembered folder or the user's. Every
// modal widget the window opens is answered by modals(). The actions drive the real widgets as a
// user does: the mouse on buttons, tabs, check boxes and rows, the keyboard in combo boxes and edits.
class EditorUnderTest {
public:
    EditorUnderTest();
    ~EditorUnderTest();

    QtMainWindow& window() { return *window_; }
    const WindowControls& controls() const { return *controls_; }
    SaveDocument& document() { return *document_; }
    ModalAnswerer& modals() { return modals_; }
    QString games() const { return games_.path(); }  // the test's own savegame folder
    QString pathOf(const QString& name) const { return games_.filePath(name); }
    static QString saveDirFile();

    // Writes the fixture into the savegame folder and loads it; true when the window then holds it.
    bool load(const SaveBuilder& save, const QString& name = QStringLiteral("game.SAV"));
    // Presses "Load Savegame" and chooses `path` in the open dialog; `boxesAfter` message or error
    // boxes are expected after it and closed with Enter. True when the window then holds the file.
    bool loadFile(const QString& path, int boxesAfter = 0);
    // Presses "Load Savegame" and cancels the open dialog.
    void cancelLoad();
    void pressLoad();
    void pressSave();

    void showPage(QWidget* control);  // clicks the tab of the notebook page that holds the control
    void click(QAbstractButton* button);
    void toggle(QCheckBox* box);           // a click on the box's indicator
    void pick(QtComboBox* box, int item);  // focus, then Down or Up until the item is selected
    void clickRow(QtListBox* list, int row);
    void type(QLineEdit* edit, const QString& text);  // replaces the whole text by typing

    // The whole image, all of its capacity, for byte-for-byte comparisons.
    std::vector<uint8_t> image() const;

private:
    QByteArray configBefore_;
    bool hadConfig_ = false;
    QTemporaryDir config_;
    QTemporaryDir games_;
    ModalAnswerer modals_;
    std::unique_ptr<SaveDocument> document_;
    std::unique_ptr<QtMainWindow> window_;
    std::unique_ptr<WindowControls> controls_;
};
