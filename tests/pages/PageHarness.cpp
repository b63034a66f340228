/*
 * Drives the main window with real Qt mouse and key events for tests. The harness owns a
 * SaveDocument and a TfrmMain built on it, and shows the window before any input. A timer answers
 * each modal that opens during a click: a file dialog gets the pending file or is cancelled, and a
 * message box has its text recorded and is then closed. loadFile sets the pending file, clicks
 * Load, and reads success from the document. Each input helper first clicks the tab that holds its
 * control.
 */
#include "PageHarness.h"

#include "ComboBox.h"
#include "ListBox.h"
#include "Main.h"
#include "SaveDocument.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <stdexcept>
#include <utility>

PageHarness::PageHarness()
    : document_(std::make_unique<SaveDocument>())
{
    // The remembered-folder file goes to this test's own folder, never to the real configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_.filePath(QStringLiteral("config"))));
    window_ = std::make_unique<TfrmMain>(*document_);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get()))
        throw std::runtime_error("the main window was never shown");

    // The timer keeps running, so a modal opened inside a click, whose nested event loop holds up
    // the click's return, is answered within a few milliseconds.
    modalAnswerer_.setInterval(5);
    QObject::connect(&modalAnswerer_, &QTimer::timeout, [this] { answerModal(); });
    modalAnswerer_.start();
}

PageHarness::~PageHarness() = default;

void PageHarness::answerModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        // With no pending file the dialog is cancelled; a second dialog in the same load is
        // cancelled too, because the name is cleared once used.
        if (pendingFile_.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(pendingFile_);
        // selectFile leaves the name field alone while it has the focus: type the name there too.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(pendingFile_);
        pendingFile_.clear();
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the name
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // The text is recorded before the box closes; takeMessages hands these texts over and
        // empties the list.
        messages_ << box->text();
        if (QPushButton* ok = box->defaultButton())
            ok->click();
        else
            box->accept();
    }
}

bool PageHarness::load(const SaveBuilder& save, const QString& name)
{
    return loadFile(save.writeTo(folder_.path(), name));
}

bool PageHarness::loadFile(const QString& path)
{
    pendingFile_ = path;
    click(window_->btnLoad);
    pendingFile_.clear();
    // Success comes from the document, not the click: a refused or failed load leaves LoadedFile
    // unchanged, so the result is false unless that same path was already loaded.
    return document_->LoadedFile == path.toStdString();
}

void PageHarness::showPage(QWidget* control)
{
    QTabWidget* notebook = window_->TabbedNotebook1;
    // A control that lies on no tab page gets no tab click.
    for (int i = 0; i < notebook->count(); ++i) {
        if (!notebook->widget(i)->isAncestorOf(control))
            continue;
        QTabBar* tabs = notebook->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        return;
    }
}

void PageHarness::click(QAbstractButton* button)
{
    showPage(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

void PageHarness::toggle(QCheckBox* box)
{
    showPage(box);
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    // The click goes to the centre of the tick indicator, not the centre of the whole widget.
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

void PageHarness::pick(ComboBox* box, int item)
{
    showPage(box);
    box->setFocus();
    // A box at its first or last item does not move: stop rather than press forever.
    for (int before = -2; box->ItemIndex() != item && box->ItemIndex() != before;) {
        before = box->ItemIndex();
        QTest::keyClick(box, box->ItemIndex() < item ? Qt::Key_Down : Qt::Key_Up);
    }
}

void PageHarness::clickRow(ListBox* list, int row)
{
    showPage(list);
    const QRect place = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
}

void PageHarness::type(QLineEdit* edit, const QString& text)
{
    showPage(edit);
    edit->setFocus();
    edit->selectAll();
    // The text is selected, so Backspace clears it and typed keys replace it.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

QStringList PageHarness::takeMessages()
{
    return std::exchange(messages_, {});
}

std::vector<uint8_t> PageHarness::image() const
{
    const auto& bytes = document_->Image.SaveBuf;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<bool> PageHarness::ticks() const
{
    // Index 0 stays false; advances use indices 1 to AdvanceCount.
    std::vector<bool> ticked(AdvanceCount + 1, false);
    for (int i = 1; i <= AdvanceCount; ++i)
        ticked[i] = window_->cb[i]->isChecked();
    return ticked;
}

int64_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Both ranges are given, so images of 3 and 5 bytes with an equal prefix differ at 3.
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia == a.end() && ib == b.end())
        return -1;
    return ia - a.begin();
}

void PutLong(std::vector<uint8_t>& image, int64_t offset, int32_t value)
{
    // Shifting the unsigned bits sends -1 out as FF FF FF FF, lowest byte first; at() throws for
    // an offset past the end.
    const auto bits = static_cast<uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        image.at(static_cast<size_t>(offset + k)) = static_cast<uint8_t>(bits >> (8 * k));
}
