// The decimal separator: the user's locale decides; without one (the neutral "C" locale) the
// program's language does, the same in every window and in a compiled program.

#include "platform/Context.h"
#include "platform/Locale.h"
#include "platform/LocaleFormats.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

TEST(Locale, SeparatorOfTheUsersLocaleElseOfTheProgramsLanguage)
{
    struct Case {
        QLocale user;
        int language;
        QChar separator;
    };
    const Case cases[] = {
        {QLocale::c(), 0, u','},
        {QLocale::c(), 1, u'.'},
        {QLocale::c(), 2, u','},
        {QLocale(QStringLiteral("de_DE")), 1, u','},
        {QLocale(QStringLiteral("en_US")), 0, u'.'},
        {QLocale(QStringLiteral("fr_FR")), 1, u','},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecimalSeparatorFor(c.user, c.language), c.separator)
            << c.user.name().toStdString() << " language " << c.language;
}

TEST(Locale, LanguageReadAfterTheFirstNumberStillCounts)
{
    // The separator may be asked before the main window reads the language. The edits and
    // the meter texts, which read the locale formats, write the same separator.
    ResetContext();
    Ctx().CurrentLanguage = 1;
    EXPECT_EQ(LocaleDecimalSeparator(), DecimalSeparatorFor(QLocale::system(), 1));
    EXPECT_EQ(LocaleFormats().decimalSeparator, LocaleDecimalSeparator());
    Ctx().CurrentLanguage = 0;
    EXPECT_EQ(LocaleDecimalSeparator(), DecimalSeparatorFor(QLocale::system(), 0));
    EXPECT_EQ(LocaleFormats().decimalSeparator, LocaleDecimalSeparator());
    ResetContext();
}

} // namespace
