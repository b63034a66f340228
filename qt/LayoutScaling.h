// SPDX-License-Identifier: MIT
#pragma once

// How the window's pixels and points are scaled; called before the application object is made.
void UseLayoutScaling();
