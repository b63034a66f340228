// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QWidget;

// Centres a window on the whole of its screen by its outer size, frame and title bar included, when
// it is first shown. The frame is known only once the window manager has put one around the window,
// so the window is placed by its own size first and centred again as soon as its frame shows; after
// that the centring ends and the window stays wherever the user moves it. A window larger than the
// screen keeps its top left corner, title bar included, on the screen's free area.
class ScreenCentring : public QObject {
    Q_OBJECT
public:
    // Watches the window until it is centred, then deletes itself.
    explicit ScreenCentring(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True once the centring used the window's frame.
    bool centre();

    QWidget* window_;
};
