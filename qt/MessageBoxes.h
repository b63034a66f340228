// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <exception>
#include <functional>

class QWidget;

// The title of every box: the program file's name without its folder and extension.
QString ApplicationTitle();

// A modal box with the text, no icon and one "OK" button, which Enter and Esc press too.
void ShowMessage(QWidget* parent, const QString& text);

// The error box: the message with the error icon and one OK button; a full stop is added when the
// message does not end in one.
void ShowErrorBox(QWidget* parent, const QString& message);

// Runs an event handler so that an exception leaving it ends only that handler: its message goes
// to the error box and the program goes on. Nothing crosses into the event loop.
void RunHandler(QWidget* parent, const std::function<void()>& handler);
