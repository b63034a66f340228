// SPDX-License-Identifier: MIT
#include "QtCheckBox.h"

#include <QCheckBox>

QtCheckBox::QtCheckBox(QCheckBox* box) : box_(box)
{
}

bool QtCheckBox::Checked() const
{
    return box_->isChecked();
}

void QtCheckBox::SetChecked(bool checked)
{
    // The toolkit already leaves a box alone whose state is the one asked for.
    box_->setChecked(checked);
}
