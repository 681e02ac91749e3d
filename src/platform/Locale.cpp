#include "platform/Locale.h"

#include "platform/Context.h"

#include <QLocale>

#include <atomic>

namespace {
// 0 means "not fixed by a test".
std::atomic<char16_t> g_override{0};

// The separator of a user's locale; null for the neutral "C" locale, which no user chose.
QChar UserSeparator(const QLocale& user)
{
    if (user.language() == QLocale::C)
        return QChar();
    const QString point = user.decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

QChar SeparatorFor(QChar user, int language)
{
    if (!user.isNull())
        return user;
    return language == 1 ? QChar(u'.') : QChar(u',');
}
} // namespace

QChar DecimalSeparatorFor(const QLocale& user, int language)
{
    return SeparatorFor(UserSeparator(user), language);
}

QChar LocaleDecimalSeparator()
{
    const char16_t fixed = g_override.load();
    if (fixed != 0)
        return QChar(fixed);
    // The locale does not change while the program runs; ask it once. The language is read
    // each time: it is set when the main window reads its settings.
    static const QChar user = UserSeparator(QLocale::system());
    return SeparatorFor(user, Ctx().CurrentLanguage);
}

void SetDecimalSeparatorForTesting(QChar separator)
{
    g_override.store(separator.unicode());
}
