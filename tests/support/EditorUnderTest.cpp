// SPDX-License-Identifier: MIT
#include "EditorUnderTest.h"

#include "QtComboBox.h"
#include "QtListBox.h"
#include "QtMainWindow.h"
#include "SaveBuilder.h"
#include "SaveDocument.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

constexpr const char* ConfigVariable = "XDG_CONFIG_HOME";

}  // namespace

// Both the old value and whether it was set at all are kept, so the destructor can restore an
// unset variable as unset.
EditorUnderTest::EditorUnderTest()
    : configBefore_(qgetenv(ConfigVariable))
    , hadConfig_(qEnvironmentVariableIsSet(ConfigVariable))
{
    // The remembered-folder file goes to this test's own folder. The test mode of QStandardPaths is
    // left off on purpose: it would put every test's file into one shared folder.
    qputenv(ConfigVariable, QFile::encodeName(config_.path()));
    // Built in the order document, window, controls, because each refers to the one before. The
    // destructor resets them in reverse order.
    document_ = std::make_unique<SaveDocument>();
    window_ = std::make_unique<QtMainWindow>(*document_);
    controls_ = std::make_unique<WindowControls>(*window_);
    window_->show();
    // A window that never becomes active only gives a warning; the test goes on.
    if (!QTest::qWaitForWindowActive(window_.get()))
        qWarning("the editor window did not become active");
}

EditorUnderTest::~EditorUnderTest()
{
    controls_.reset();
    window_.reset();
    document_.reset();
    if (hadConfig_)
        qputenv(ConfigVariable, configBefore_);
    else
        qunsetenv(ConfigVariable);
}

QString EditorUnderTest::saveDirFile()
{
    return QtMainWindow::SaveDirFile();
}

bool EditorUnderTest::load(const SaveBuilder& save, const QString& name)
{
    // writeTo gives back the path it wrote, and the file is then opened through the real open
    // dialog.
    return loadFile(save.writeTo(games(), name));
}

bool EditorUnderTest::loadFile(const QString& path, int boxesAfter)
{
    // The answers are queued before the click, because the click opens the dialog modally and the
    // answerer's timer answers it from inside that modal loop: first the dialog, then the boxes in
    // order.
    modals_.chooseFile(path);
    for (int i = 0; i < boxesAfter; ++i)
        modals_.expectBox();
    pressLoad();
    // Success means the document's LoadedFile equals the chosen path exactly, compared as
    // std::string.
    return document_->LoadedFile == path.toStdString();
}

void EditorUnderTest::cancelLoad()
{
    modals_.cancelDialog();
    pressLoad();
}

void EditorUnderTest::pressLoad()
{
    QTest::mouseClick(controls_->btnLoad, Qt::LeftButton);
}

void EditorUnderTest::pressSave()
{
    QTest::mouseClick(controls_->btnSave, Qt::LeftButton);
}

// Clicks the centre of the tab whose page contains the control. A control on no page gets no
// click.
void EditorUnderTest::showPage(QWidget* control)
{
    QTabWidget* notebook = controls_->TabbedNotebook1;
    for (int i = 0; i < notebook->count(); ++i) {
        if (!notebook->widget(i)->isAncestorOf(control))
            continue;
        QTabBar* tabs = notebook->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        return;
    }
}

void EditorUnderTest::click(QAbstractButton* button)
{
    showPage(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

void EditorUnderTest::toggle(QCheckBox* box)
{
    showPage(box);
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    // Aiming at the centre of the indicator rectangle that the style reports makes the click land
    // on the box itself, whatever the style's layout is.
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

void EditorUnderTest::pick(QtComboBox* box, int item)
{
    showPage(box);
    box->setFocus();
    // A box at its first or last item does not move: stop rather than press forever.
    for (int before = -2; box->ItemIndex() != item && box->ItemIndex() != before;) {
        // before starts at -2, a value no index has, so the first key is always pressed. For
        // example, from 0 to item 3 takes three Down presses; asking for 9 in a five-item box
        // stops at 4, where Down no longer moves.
        before = box->ItemIndex();
        QTest::keyClick(box, box->ItemIndex() < item ? Qt::Key_Down : Qt::Key_Up);
    }
}

void EditorUnderTest::clickRow(QtListBox* list, int row)
{
    showPage(list);
    // visualItemRect is in viewport coordinates, which is why the click goes to the viewport and
    // not to the list.
    const QRect place = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
}

void EditorUnderTest::type(QLineEdit* edit, const QString& text)
{
    showPage(edit);
    edit->setFocus();
    edit->selectAll();
    // With everything selected, Backspace deletes it all, and typed text replaces the selection.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// Copies the whole of SaveBuf, however much of it the save actually uses.
std::vector<uint8_t> EditorUnderTest::image() const
{
    const auto& bytes = document_->Image.SaveBuf;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
