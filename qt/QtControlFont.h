// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

// The font the window's layout was drawn for, as the editor sets it on its window.
[[nodiscard]] QFont QtControlFont();
