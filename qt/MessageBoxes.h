// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

// The title of every box: the program file's name without its folder and extension.
QString ApplicationTitle();

// A modal box with the text, no icon and one "OK" button, which Enter and Esc press too.
void ShowMessage(QWidget* parent, const QString& text);

// The error box: the text as it is (ErrorBoxText gave it its full stop), with the error icon and
// one OK button.
void ShowErrorBoxText(QWidget* parent, const QString& text);
