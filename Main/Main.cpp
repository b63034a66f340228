// SPDX-License-Identifier: MIT
#include "Main.h"

TfrmMain::TfrmMain(SaveDocument& document, const MainControls& controls, const MainEnvironment& environment)
    : doc_(document)
    , c_(controls)
    , env_(environment)
{
}
