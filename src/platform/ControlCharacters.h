#pragma once
// The control characters of Unicode (C0, DEL and C1): no font holds them and no name should.

#include <QStringView>

#include <algorithm>

inline bool IsControlCharacter(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

inline bool HasControlCharacter(QStringView text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return IsControlCharacter(c.unicode()); });
}
