// SPDX-License-Identifier: MIT
#include "LineEditAdapter.h"
#include "TextControl.h"

#include <QLineEdit>

LineEditAdapter::LineEditAdapter(QLineEdit* edit)
    : edit_(edit)
{
}

std::string LineEditAdapter::Text() const
{
    // Hands back the edit's current text as UTF-8.
    return edit_->text().toStdString();
}

void LineEditAdapter::SetText(const std::string& text)
{
    // Goes through the shared helper from TextControl.h instead of setting the edit's text
    // directly.
    SetTextIfChanged(edit_, QString::fromStdString(text));
}
