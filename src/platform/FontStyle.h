#pragma once
// A font's style as the one byte that projects, elements and the widget library store:
// bold 1, italic 2, underline 4, strike-out 8.

#include <QFont>

#include <cstdint>

uint8_t FontStyleBits(const QFont& font);
void SetFontStyleBits(QFont& font, unsigned bits);
