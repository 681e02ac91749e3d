#include "platform/TimeText.h"

#include "platform/LocaleFormats.h"

#include <QDate>
#include <QLocale>
#include <QTime>

QString LongTimeText(const QTime& time)
{
    // The long format without the time zone, which the system's own long time leaves out;
    // looked up once, since the recorders write a time in every row they add.
    static const QString format = [] {
        QString f = QLocale::system().timeFormat(QLocale::LongFormat);
        f.remove(QLatin1Char('t'));
        return f.trimmed();
    }();
    return time.toString(format);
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
