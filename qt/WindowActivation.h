// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// Making the window active again after a modal dialog closed. The keys already reach it then, but
// the toolkit's own idea of the active window does not follow by itself while the hidden dialog
// lives; setting it costs a round trip to the display server, which the handler that ran the
// dialog need not wait for. It is owed until the window has painted, and paid at once before
// another modal window opens, which would otherwise take no focus from the window's controls.
namespace WindowActivation {

// `window` is to be made active later: the caller settles it once the window has painted what the
// running handler changes.
void Owe(QWidget* window);

// Makes the owed window active now, if it still exists; nothing when none is owed.
void Settle();

}  // namespace WindowActivation
