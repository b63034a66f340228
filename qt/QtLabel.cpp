// SPDX-License-Identifier: MIT
#include "QtLabel.h"
#include "TextControl.h"

#include <QLabel>

QtLabel::QtLabel(QLabel* label) : label_(label)
{
}

std::string QtLabel::Caption() const
{
    // Returns the text the label holds now, converted to UTF-8, the form SetCaption takes.
    return label_->text().toStdString();
}

void QtLabel::SetCaption(const std::string& text)
{
    ::SetCaption(label_, QString::fromStdString(text));
}
