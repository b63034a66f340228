// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>

#include <memory>
#include <string_view>
#include <vector>

struct LayoutControl;
struct SaveDocument;
struct UserEvent;
class QtCheckBox;
class QtErrorBox;
class QtLabel;
class QtEdit;
class MadeControl;
class QtMessageBox;
class QtOpenDialog;
class TfrmMain;
class UserEventSink;
class QtWaitCursor;
class QScrollArea;

// The editor's one window on Qt: it builds every control of the layout, owns the handlers
// (TfrmMain), and raises each control's user event there, behind the error box, as the layout binds
// it.
class QtMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit QtMainWindow(SaveDocument& document, QWidget* parent = nullptr);
    ~QtMainWindow() override;

    [[nodiscard]] TfrmMain& handlers() const { return *handlers_; }
    [[nodiscard]] SaveDocument& document() const;

    // Where the remembered folder is kept ("savedir.ini" in the application's configuration folder);
    // empty where the system names no such folder.
    [[nodiscard]] static QString SaveDirFile();

    // The control of the layout of this name ("btnLoad", "cb12"), as this window made it; a name
    // the layout does not hold throws std::out_of_range.
    [[nodiscard]] QWidget* Control(std::string_view name) const;
    template <typename Widget>
    [[nodiscard]] Widget* Control(std::string_view name) const
    {
        return qobject_cast<Widget*>(Control(name));
    }

    QWidget* client = nullptr;  // the client area inside the scroll area, grown by controls that reach past it
    QScrollArea* scroller = nullptr;

private:
    void buildWindow();
    // Makes the layout's controls that stand in parent (its index in the layout) inside into, and
    // what they hold, but for a page's controls, which its own build makes.
    void buildControls(int parent, QWidget* into);
    QWidget* makeControl(const LayoutControl& control, QWidget* parent);
    void buildTopBand();
    void buildPage(std::string_view page);
    void nameForAccessibility();
    void setTabOrder();
    void makeHandlers(SaveDocument& document);
    // The operations the handlers use on the control made for row `i` of the layout.
    MadeControl operationsOf(size_t i);
    void bindEvents();
    // Runs the event's handler behind the error box, and the idle work it leaves once the window
    // has painted what it did.
    void raise(const UserEvent& event);

    std::vector<QWidget*> made_;  // by index in the layout; null until built

    // The controls that have no control operations of their own, as the handlers see them.
    std::vector<std::unique_ptr<QtLabel>> labels_;
    std::vector<std::unique_ptr<QtEdit>> edits_;
    std::vector<std::unique_ptr<QtCheckBox>> checkBoxes_;
    std::unique_ptr<QtMessageBox> messages_;
    std::unique_ptr<QtErrorBox> errors_;
    std::unique_ptr<QtOpenDialog> openDialog_;
    std::unique_ptr<QtWaitCursor> waitCursor_;
    std::unique_ptr<TfrmMain> handlers_;
    bool idleWorkQueued_ = false;
};

// The program's one window, made by the start-up code.
extern QtMainWindow* frmMain;
