/*
 * Packs four QFont style flags into a mask and applies one back, where a clear bit switches its
 * style off.
 */
#include "platform/FontStyle.h"

uint8_t FontStyleBits(const QFont& font)
{
    return uint8_t((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0)
                   | (font.strikeOut() ? 8 : 0));
}

void SetFontStyleBits(QFont& font, unsigned bits)
{
    font.setBold(bits & 1);
    font.setItalic(bits & 2);
    font.setUnderline(bits & 4);
    font.setStrikeOut(bits & 8);
}
