// SPDX-License-Identifier: MIT
#include "QtControlFont.h"

QFont QtControlFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    // The layout was drawn for a narrower face: a quarter pixel less per letter lets the longest
    // caption, "Production (Waste) :", end before its edit, and changes nothing else visibly.
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.25);
    return font;
}
