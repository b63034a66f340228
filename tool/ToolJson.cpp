// SPDX-License-Identifier: MIT
#include "ToolJson.h"

Json NewJsonDocument()
{
    return Json{{"format", JsonFormatVersion}};
}

std::string JsonText(const Json& document)
{
    constexpr int OneLine = -1;
    constexpr bool Ascii = true;
    return document.dump(OneLine, ' ', Ascii) + "\n";
}
