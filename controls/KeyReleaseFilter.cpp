// SPDX-License-Identifier: MIT
#include "KeyReleaseFilter.h"

void KeyReleaseFilter::KeyPressedInEdit(Key key)
{
    downInEdit_.insert(key);
    // A key sits in at most one of the two sets: a press here forgets an earlier press in another
    // window.
    downInAnotherWindow_.erase(key);
}

void KeyReleaseFilter::KeyPressedInAnotherWindow(Key key)
{
    downInEdit_.erase(key);
    downInAnotherWindow_.insert(key);
}

void KeyReleaseFilter::KeyReleasedInAnotherWindow(Key key)
{
    downInAnotherWindow_.erase(key);
}

void KeyReleaseFilter::AnotherWindowTookTheKeys()
{
    downInAnotherWindow_.merge(downInEdit_);
    downInEdit_.clear();
}

bool KeyReleaseFilter::KeyReleasedInEdit(Key key)
{
    downInEdit_.erase(key);
    // Runs the handler unless the key was down in another window; either way its record is
    // cleared, so the next release counts.
    return downInAnotherWindow_.erase(key) == 0;
}
