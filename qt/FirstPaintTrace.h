// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QWidget;

// Marks (StageTrace) when a shown window is first exposed and when its first paint has ended, for
// bench/window-timings. Installed only while the marks are written.
class FirstPaintTrace : public QObject {
    Q_OBJECT
public:
    // Watches `window`, which must have been shown; the trace is owned by it.
    static void Watch(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    bool exposed_ = false;
};
