#pragma once

#include "SaveBuilder.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

struct SaveDocument;
class TfrmMain;
class ComboBox;
class ListBox;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QWidget;

// Drives the real main window as a user does: loads savegames through the open dialog, clicks tabs,
// buttons, check boxes and rows, picks combo box items with the keyboard, types into edits. Every
// modal box that comes up is answered at once and its text kept, so no test can hang on one.
class PageHarness {
public:
    PageHarness();
    ~PageHarness();

    TfrmMain& window() { return *window_; }
    SaveDocument& document() { return *document_; }

    // Writes the fixture into the test's folder and loads it through "Load Savegame"; true when the
    // window then holds that file.
    bool load(const SaveBuilder& save, const QString& name = QStringLiteral("game.SAV"));
    // Presses "Load Savegame" and chooses the file in the open dialog; true when it was loaded.
    bool loadFile(const QString& path);
    QString pathOf(const QString& name) const { return folder_.filePath(name); }

    void showPage(QWidget* control);  // clicks the tab of the notebook page that holds the control
    void click(QAbstractButton* button);
    void toggle(QCheckBox* box);       // a click on the box's indicator
    void pick(ComboBox* box, int item);  // focus, then Down or Up until the item is selected
    void clickRow(ListBox* list, int row);
    void type(QLineEdit* edit, const QString& text);  // replaces the whole text by typing

    // Texts of the message and error boxes answered since the last call.
    QStringList takeMessages();

    // The whole image, all of its capacity, for byte-for-byte comparisons.
    std::vector<uint8_t> image() const;
    // The 82 check boxes of the Advances page, ticked or not, by advance number (index 0 unused).
    std::vector<bool> ticks() const;

private:
    void answerModal();

    QTemporaryDir folder_;
    std::unique_ptr<SaveDocument> document_;
    std::unique_ptr<TfrmMain> window_;
    QTimer modalAnswerer_;
    QString pendingFile_;
    QStringList messages_;
};

// The offset of the first byte where two images differ, or -1 when they are the same.
int64_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
// Puts a little-endian signed 32-bit value into a copy of an image, to build an expected image.
void PutLong(std::vector<uint8_t>& image, int64_t offset, int32_t value);
