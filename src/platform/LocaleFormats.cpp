/*
 * Decides which formats dates and amounts are written with. A lookup takes the formats a test
 * scope has installed, else those of the system locale, else, for the neutral C locale, the table
 * of the program's language. A locale whose name matches a built-in table gets that table; another
 * is built from Qt's data. The tables are made on first use and not changed afterwards, so
 * pointers and references into them stay valid.
 */
#include "platform/LocaleFormats.h"

#include "platform/Context.h"

#include <QLocale>

namespace {

QStringList Split(const char* list)
{
    // Empty fields are kept, so a list yields one entry more than it has bars: 11 bars give the 12
    // months.
    return QString::fromUtf8(list).split(u'|');
}

std::vector<TLocaleFormats> MakeTables()
{
    std::vector<TLocaleFormats> tables;
    TLocaleFormats de;
    de.name = QStringLiteral("de_DE");
    de.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    de.longDateFormat = QStringLiteral("dddd, d. MMMM yyyy");
    de.dateSeparator = u'.';
    de.timeSeparator = u':';
    de.decimalSeparator = u',';
    de.thousandSeparator = u'.';
    de.shortMonthNames = Split("Jan|Feb|Mär|Apr|Mai|Jun|Jul|Aug|Sep|Okt|Nov|Dez");
    de.longMonthNames = Split("Januar|Februar|März|April|Mai|Juni|Juli|August|September|Oktober|November|Dezember");
    de.shortDayNames = Split("So|Mo|Di|Mi|Do|Fr|Sa");
    de.longDayNames = Split("Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag");
    de.currencySymbol = QStringLiteral("€");
    // 3 writes "1 €"; 8 is the negative code FromQt also picks for a symbol placed last with a
    // space.
    de.positiveCurrencyCode = 3;
    de.negativeCurrencyCode = 8;
    de.monetaryThousandSeparator = u'.';
    tables.push_back(de);

    TLocaleFormats us;
    us.name = QStringLiteral("en_US");
    us.shortDateFormat = QStringLiteral("M/d/yyyy");
    us.longDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    us.dateSeparator = u'/';
    us.timeSeparator = u':';
    us.decimalSeparator = u'.';
    us.thousandSeparator = u',';
    us.shortMonthNames = Split("Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec");
    us.longMonthNames = Split("January|February|March|April|May|June|July|August|September|October|November|December");
    us.shortDayNames = Split("Sun|Mon|Tue|Wed|Thu|Fri|Sat");
    us.longDayNames = Split("Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday");
    us.currencySymbol = QStringLiteral("$");
    us.positiveCurrencyCode = 0;
    us.negativeCurrencyCode = 0;
    us.monetaryThousandSeparator = u',';
    tables.push_back(us);

    // Starts as a copy of the US table, so names, separators and the positive currency code come
    // from there; a change to those above reaches this table too.
    TLocaleFormats gb = us;
    gb.name = QStringLiteral("en_GB");
    gb.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    gb.longDateFormat = QStringLiteral("dd MMMM yyyy");
    gb.currencySymbol = QStringLiteral("£");
    gb.negativeCurrencyCode = 1;
    tables.push_back(gb);

    TLocaleFormats fr;
    fr.name = QStringLiteral("fr_FR");
    fr.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    fr.longDateFormat = QStringLiteral("dddd d MMMM yyyy");
    fr.dateSeparator = u'/';
    fr.timeSeparator = u':';
    fr.decimalSeparator = u',';
    // U+00A0 is the no-break space, which keeps a grouped number from being wrapped between its
    // groups.
    fr.thousandSeparator = QChar(0x00A0);
    fr.shortMonthNames = Split("janv.|févr.|mars|avr.|mai|juin|juil.|août|sept.|oct.|nov.|déc.");
    fr.longMonthNames = Split("janvier|février|mars|avril|mai|juin|juillet|août|septembre|octobre|novembre|décembre");
    fr.shortDayNames = Split("dim.|lun.|mar.|mer.|jeu.|ven.|sam.");
    fr.longDayNames = Split("dimanche|lundi|mardi|mercredi|jeudi|vendredi|samedi");
    fr.currencySymbol = QStringLiteral("€");
    fr.positiveCurrencyCode = 3;
    fr.negativeCurrencyCode = 8;
    fr.monetaryThousandSeparator = QChar(0x00A0);
    tables.push_back(fr);
    return tables;
}

const std::vector<TLocaleFormats>& Tables()
{
    // Built on the first call and const from then on. BuiltInLocaleFormats hands out pointers into
    // this vector, so it must not grow or be rebuilt later.
    static const std::vector<TLocaleFormats> tables = MakeTables();
    return tables;
}

QChar FirstOf(const QString& s, QChar fallback)
{
    return s.isEmpty() ? fallback : s.at(0);
}

// The separator between the first two fields of a date format.
QChar SeparatorOf(const QString& format)
{
    // "dd.MM.yyyy" gives the point and "HH:mm" the colon; a format of letters alone, or an empty
    // one, falls through to the slash.
    for (QChar c : format)
        if (!c.isLetter())
            return c;
    return u'/';
}

// A locale without a table of its own: Qt's data, the currency placed where Qt puts it.
TLocaleFormats FromQt(const QLocale& l)
{
    TLocaleFormats f;
    f.name = l.name();
    f.shortDateFormat = l.dateFormat(QLocale::ShortFormat);
    f.longDateFormat = l.dateFormat(QLocale::LongFormat);
    f.dateSeparator = SeparatorOf(f.shortDateFormat);
    f.timeSeparator = SeparatorOf(l.timeFormat(QLocale::ShortFormat));
    f.decimalSeparator = FirstOf(l.decimalPoint(), u'.');
    f.thousandSeparator = FirstOf(l.groupSeparator(), u',');
    f.monetaryThousandSeparator = f.thousandSeparator;
    for (int m = 1; m <= 12; ++m) {
        f.shortMonthNames << l.monthName(m, QLocale::ShortFormat);
        f.longMonthNames << l.monthName(m, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d;   // Qt counts Monday 1 .. Sunday 7
        f.shortDayNames << l.dayName(qtDay, QLocale::ShortFormat);
        f.longDayNames << l.dayName(qtDay, QLocale::LongFormat);
    }
    f.currencySymbol = l.currencySymbol();
    // The layout is read off a formatted sample: "1,00 €" does not start with the symbol and holds
    // a space, giving codes 3 and 8, while "$1.00" gives 0 and 1. Both the plain and the no-break
    // space count.
    const QString one = l.toCurrencyString(1.0);
    const bool symbolFirst = one.startsWith(f.currencySymbol);
    const bool spaced = one.contains(u' ') || one.contains(QChar(0x00A0));
    f.positiveCurrencyCode = symbolFirst ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
    f.negativeCurrencyCode = symbolFirst ? (spaced ? 9 : 1) : (spaced ? 8 : 5);
    return f;
}

TLocaleFormats FormatsOf(const QLocale& l)
{
    if (const TLocaleFormats* table = BuiltInLocaleFormats(l.name()))
        return *table;
    return FromQt(l);
}

// The table of the program's language (0 German, 1 English, 2 French).
const TLocaleFormats& LanguageFormats(int language)
{
    // Any number but 1 and 2 means German. The three names must stay in MakeTables, since the
    // result is dereferenced unchecked.
    const char* name = language == 1 ? "en_GB" : language == 2 ? "fr_FR" : "de_DE";
    return *BuiltInLocaleFormats(QLatin1String(name));
}

const TLocaleFormats& SystemFormats()
{
    // The locale does not change while the program runs; ask it once. Without one of the
    // user's the language is read each time: it is set when the main window reads its settings.
    static const QLocale system = QLocale::system();
    // Tested on each call and ahead of the static below, so that a process without a user's locale
    // follows a later change of language instead of keeping the first answer.
    if (system.language() == QLocale::C)
        return LanguageFormats(Ctx().CurrentLanguage);
    static const TLocaleFormats formats = FormatsOf(system);
    return formats;
}

// Null while no test scope is alive. It points into the innermost scope object and owns nothing.
const TLocaleFormats* g_installed = nullptr;

} // namespace

const TLocaleFormats* BuiltInLocaleFormats(const QString& name)
{
    // The name must match exactly, case included: "de_AT" finds nothing and is left to Qt's data.
    for (const TLocaleFormats& f : Tables())
        if (f.name == name)
            return &f;
    return nullptr;
}

TLocaleFormats LocaleFormatsFor(const QLocale& user, int language)
{
    return user.language() == QLocale::C ? LanguageFormats(language) : FormatsOf(user);
}

const TLocaleFormats& LocaleFormats()
{
    return g_installed ? *g_installed : SystemFormats();
}

// The formats are copied, and the copy is what gets installed, so changes made through Formats()
// take effect at once. The former pointer is saved first, which lets scopes nest as long as they
// end in reverse order.
TScopedLocaleFormats::TScopedLocaleFormats(const TLocaleFormats& formats)
    : m_formats(formats)
    , m_previous(g_installed)
{
    g_installed = &m_formats;
}

// The name must be that of a built-in table, as there is no fallback to Qt's data here.
TScopedLocaleFormats::TScopedLocaleFormats(const QString& name)
    : TScopedLocaleFormats(*BuiltInLocaleFormats(name))
{
}

TScopedLocaleFormats::~TScopedLocaleFormats()
{
    g_installed = m_previous;
}
