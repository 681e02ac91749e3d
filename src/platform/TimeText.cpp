#include "platform/TimeText.h"

#include "platform/LocaleFormats.h"

#include <QDate>
#include <QLocale>
#include <QTime>

QString LongTimeText(const QTime& time)
{
    // The long format without the time zone, which the system's own long time leaves out.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return time.toString(format.trimmed());
}

QString SystemTimeText(const QTime& time)
{
    return LongTimeText(time);
}

QString SystemDateText(const QDate& date)
{
    // The short date format of the locale in use; the system locale names months where a
    // format asks for names.
    return QLocale::system().toString(date, LocaleFormats().shortDateFormat);
}
