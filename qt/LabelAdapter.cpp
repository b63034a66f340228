// SPDX-License-Identifier: MIT
#include "LabelAdapter.h"
#include "TextControl.h"

#include <QLabel>

LabelAdapter::LabelAdapter(QLabel* label)
    : label_(label)
{
}

std::string LabelAdapter::Caption() const
{
    // Hands back the label's current text as UTF-8.
    return label_->text().toStdString();
}

// Goes through the free SetCaption from TextControl.h; the leading :: keeps this member from
// calling itself.
void LabelAdapter::SetCaption(const std::string& text)
{
    ::SetCaption(label_, QString::fromStdString(text));
}
