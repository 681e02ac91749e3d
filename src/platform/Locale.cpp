/*
 * Finds the character that separates decimals: one fixed by a test wins, otherwise the one in the
 * locale formats in use or given, with a point standing in for a null separator.
 */
#include "platform/Locale.h"

#include "platform/LocaleFormats.h"

#include <atomic>

namespace {
// 0 means "not fixed by a test".
std::atomic<char16_t> g_override{0};

QChar SeparatorOf(const TLocaleFormats& formats)
{
    return formats.decimalSeparator.isNull() ? QChar(u'.') : formats.decimalSeparator;
}
} // namespace

QChar DecimalSeparatorFor(const QLocale& user, int language)
{
    return SeparatorOf(LocaleFormatsFor(user, language));
}

QChar LocaleDecimalSeparator()
{
    const char16_t fixed = g_override.load();
    if (fixed != 0)
        return QChar(fixed);
    return SeparatorOf(LocaleFormats());
}

void SetDecimalSeparatorForTesting(QChar separator)
{
    g_override.store(separator.unicode());
}
