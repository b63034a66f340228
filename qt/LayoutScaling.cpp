// SPDX-License-Identifier: MIT
#include "LayoutScaling.h"

#include <QGuiApplication>

void UseLayoutScaling()
{
    // The layout is drawn in pixels at 96 dpi. Qt scales those pixels by the screen's factor; fonts
    // must count points at 96 dpi too, or on a system reporting another logical dpi the text would
    // grow or shrink inside controls that do not. Fractional factors (1.25, 1.5) are kept as they
    // are, so that the whole window scales as one instead of jumping to the next whole factor.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}
