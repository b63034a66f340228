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
    // A file name or an argument can hold any bytes: what is not UTF-8 becomes U+FFFD.
    return document.dump(OneLine, ' ', Ascii, Json::error_handler_t::replace) + "\n";
}
