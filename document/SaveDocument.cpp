// SPDX-License-Identifier: MIT
#include "SaveDocument.h"

SaveDocument& theDocument()
{
    // Built on the first call and kept until the program exits.
    static SaveDocument document;
    return document;
}
