#pragma once
// Times and dates written the way the system writes them, for displays and hints.

#include <QString>

class QDate;
class QTime;

// The long time format of the system, without the time zone.
QString LongTimeText(const QTime& time);
// The texts of the system time and date components' "$" outputs: the long time, the short date.
QString SystemTimeText(const QTime& time);
// A date in the short date format of the locale in use (LocaleFormats): every display, table,
// file and file name that shows a date writes it so.
QString SystemDateText(const QDate& date);
