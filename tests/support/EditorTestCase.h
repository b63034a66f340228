// SPDX-License-Identifier: MIT
#pragma once

#include "EditorUnderTest.h"

#include <QObject>

#include <memory>

class QtMainWindow;

// The base of a Qt Test class whose every test function drives an editor of its own: a fresh one
// before each function, and after it the check that each modal widget that came was expected and
// each expected one came.
class EditorTestCase : public QObject {
    Q_OBJECT

protected:
    EditorUnderTest& e() { return *editor_; }
    QtMainWindow& w() { return editor_->window(); }
    const WindowControls& ui() const { return editor_->controls(); }

protected slots:
    void init();
    void cleanup();

private:
    std::unique_ptr<EditorUnderTest> editor_;
};
