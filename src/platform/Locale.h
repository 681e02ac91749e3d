#pragma once
// The decimal separator the program writes numbers with.

#include <QChar>

class QLocale;

// The separator of the locale formats in use (LocaleFormats): the user's locale, or without
// one (the neutral "C" locale that services and bare X servers give) the program's language: a
// comma in German and French, a point in English. Every window, the print preview and a
// compiled program ask here.
QChar LocaleDecimalSeparator();
// The same for a given user locale and language (0 German, 1 English, 2 French).
QChar DecimalSeparatorFor(const QLocale& user, int language);
// Tests fix a separator; a null QChar returns to the locale's.
void SetDecimalSeparatorForTesting(QChar separator);
