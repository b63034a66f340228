// SPDX-License-Identifier: MIT
#include "KeyReleaseFilter.h"

void KeyReleaseFilter::KeyPressedInEdit(Key key)
{
    downInAnotherWindow_.erase(key);
}

void KeyReleaseFilter::KeyPressedInAnotherWindow(Key key)
{
    downInAnotherWindow_.insert(key);
}

void KeyReleaseFilter::KeyReleasedInAnotherWindow(Key key)
{
    downInAnotherWindow_.erase(key);
}

bool KeyReleaseFilter::KeyReleasedInEdit(Key key)
{
    return downInAnotherWindow_.erase(key) == 0;
}
