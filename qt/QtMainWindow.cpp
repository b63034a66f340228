// SPDX-License-Identifier: MIT
#include "QtMainWindow.h"

#include "AfterPaint.h"
#include "MadeControl.h"
#include "Main.h"
#include "MainLayout.h"
#include "QtCheckBox.h"
#include "QtComboBox.h"
#include "QtEdit.h"
#include "QtErrorBox.h"
#include "QtLabel.h"
#include "QtListBox.h"
#include "QtMessageBox.h"
#include "QtOpenDialog.h"
#include "QtSpinEdit.h"
#include "QtWaitCursor.h"
#include "SaveDirFile.h"
#include "SaveDocument.h"
#include "StageTrace.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>
#include <string>

// The program's one window; this file never assigns it, so it stays null until the start-up code
// sets it.
QtMainWindow* frmMain = nullptr;

namespace {

using Event = LayoutControl::Event;

// The widget made for a row, as the kind its event comes from; another kind is a fault of the layout.
template <typename Widget>
Widget* raising(QWidget* made, const LayoutControl& control)
{
    // qobject_cast gives null when the widget made for the row is not of this kind, for instance a
    // Click bound to a label, and the throw names the row's control.
    auto* widget = qobject_cast<Widget*>(made);
    if (!widget)
        throw std::logic_error("The layout gives " + std::string(control.name) + " an event its kind does not raise");
    return widget;
}

}  // namespace

QtMainWindow::QtMainWindow(SaveDocument& document, QWidget* parent) : QMainWindow(parent)
{
    // The order matters: buildWindow fills made_, which operationsOf reads while the handlers are
    // made, and the connections bindEvents makes call raise, which needs both handlers_ and
    // errors_.
    buildWindow();
    makeHandlers(document);
    bindEvents();
    Control("btnLoad")->setFocus();
    StageTrace::Mark("window: handlers made and bound");
}

QtMainWindow::~QtMainWindow() = default;

SaveDocument& QtMainWindow::document() const
{
    return handlers_->document();
}

QString QtMainWindow::SaveDirFile()
{
    return QString::fromStdU16String(DefaultSaveDirFile().u16string());
}

QWidget* QtMainWindow::Control(std::string_view name) const
{
    // at() checks the index that LayoutIndex gives for the name against the rows made_ holds.
    return made_.at(static_cast<size_t>(LayoutIndex(name)));
}

MadeControl QtMainWindow::operationsOf(size_t i)
{
    QWidget* made = made_[i];
    // Labels, edits and check boxes are plain Qt widgets and get an adapter owned by this window;
    // growing their vectors moves only the unique_ptrs, so each returned pointer stays valid. The
    // spin edit, combo box and list box are themselves the control operations.
    switch (MainLayout()[i].kind) {
    case LayoutControl::Kind::Label:
        labels_.push_back(std::make_unique<QtLabel>(static_cast<QLabel*>(made)));
        return labels_.back().get();
    case LayoutControl::Kind::Edit:
        edits_.push_back(std::make_unique<QtEdit>(static_cast<QLineEdit*>(made)));
        return edits_.back().get();
    case LayoutControl::Kind::CheckBox:
        checkBoxes_.push_back(std::make_unique<QtCheckBox>(static_cast<QCheckBox*>(made)));
        return checkBoxes_.back().get();
    case LayoutControl::Kind::SpinEdit:
        // The first cast goes down to the made class, the second up to its control base, which
        // also moves the pointer to that base within the object.
        return static_cast<SpinEditControl*>(static_cast<QtSpinEdit*>(made));
    case LayoutControl::Kind::ComboBox:
        return static_cast<ComboBoxControl*>(static_cast<QtComboBox*>(made));
    case LayoutControl::Kind::ListBox:
        return static_cast<ListBoxControl*>(static_cast<QtListBox*>(made));
    case LayoutControl::Kind::Button:
    case LayoutControl::Kind::GroupBox:
    case LayoutControl::Kind::Notebook:
    case LayoutControl::Kind::Page:
        break;
    }
    // Buttons, group boxes, notebooks and pages have no operations: the row gets an empty
    // MadeControl.
    return {};
}

void QtMainWindow::makeHandlers(SaveDocument& document)
{
    messages_ = std::make_unique<QtMessageBox>(this);
    errors_ = std::make_unique<QtErrorBox>(this);
    openDialog_ = std::make_unique<QtOpenDialog>(this);
    waitCursor_ = std::make_unique<QtWaitCursor>();

    // Only the controls the handlers use get their operations.
    const std::vector<LayoutControl>& layout = MainLayout();
    // Rows without fill keep the default MadeControl, so made stays indexed like the layout.
    std::vector<MadeControl> made(layout.size());
    for (size_t i = 0; i < layout.size(); ++i)
        if (layout[i].fill)
            made[i] = operationsOf(i);
    const MainControls controls =
        MakeMainControls(made, {messages_.get(), errors_.get(), openDialog_.get(), waitCursor_.get()});

    MainEnvironment environment;
    environment.saveDirFile = DefaultSaveDirFile();
    environment.homeFolder = QDir::homePath().toStdString();
    handlers_ = std::make_unique<TfrmMain>(document, controls, environment);
}

void QtMainWindow::bindEvents()
{
    const std::vector<LayoutControl>& layout = MainLayout();
    for (size_t i = 0; i < layout.size(); ++i) {
        const LayoutControl& control = layout[i];
        // The event carries the row's index in the layout as its control, for the handlers to tell
        // the controls apart.
        const UserEvent event{static_cast<int>(i)};
        switch (control.event) {
        case Event::None:
            break;
        case Event::Click:
            // userClicked comes only from the user's selection, so code that selects, adds or
            // clears rows raises nothing.
            if (control.kind == LayoutControl::Kind::ListBox)
                connect(raising<QtListBox>(made_[i], control), &QtListBox::userClicked, this,
                        [this, event] { raise(event); });
            else
                connect(raising<QPushButton>(made_[i], control), &QPushButton::clicked, this,
                        [this, event] { raise(event); });
            break;
        case Event::Change:
            connect(raising<QtComboBox>(made_[i], control), &QtComboBox::userChanged, this,
                    [this, event] { raise(event); });
            break;
        case Event::KeyUp:
            connect(raising<QtSpinEdit>(made_[i], control), &QtSpinEdit::keyReleased, this,
                    [this, event](int key, Qt::KeyboardModifiers shift) {
                        // The key and its modifiers travel in the event, the modifiers as their
                        // bits.
                        raise({event.control, key, static_cast<unsigned>(shift.toInt())});
                    });
            break;
        }
    }
}

void QtMainWindow::raise(const UserEvent& event)
{
    // An exception ends the handler, never the program.
    RunHandler(*errors_, [&] { handlers_->Raise(event); });
    // Once the window has shown a load, the loaded bytes are hashed for the save's check and the
    // buffer the next load reads into is made resident, so neither waits for that work.
    if (handlers_->SaveAndNextLoadUnprepared() && !idleWorkQueued_) {
        // While a run is queued, further events queue no second one. The flag is cleared first in
        // the run, so an event handled after the run has started can queue another.
        idleWorkQueued_ = true;
        AfterPaint::Run(this, [this] {
            idleWorkQueued_ = false;
            // All of it in one go: a few milliseconds, after the paint.
            RunHandler(*errors_, [this] {
                // PrepareSaveAndNextLoad is called again until it returns false.
                while (handlers_->PrepareSaveAndNextLoad()) {}
            });
        });
    }
}
