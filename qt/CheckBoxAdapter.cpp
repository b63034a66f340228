// SPDX-License-Identifier: MIT
#include "CheckBoxAdapter.h"

#include <QCheckBox>

CheckBoxAdapter::CheckBoxAdapter(QCheckBox* box)
    : box_(box)
{
}

bool CheckBoxAdapter::Checked() const
{
    return box_->isChecked();
}

void CheckBoxAdapter::SetChecked(bool checked)
{
    // The toolkit already leaves a box alone whose state is the one asked for.
    box_->setChecked(checked);
}
