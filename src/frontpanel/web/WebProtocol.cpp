// What an address of the published pages names, read alike by the server and the front panel.

#include "frontpanel/web/WebProtocol.h"

#include <QRegularExpression>
#include <QUrl>

QString HttpQueryValue(const QByteArray& query, const QString& key)
{
    for (const QByteArray& pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        QByteArray name = eq < 0 ? pair : pair.left(eq);
        name.replace('+', ' ');
        if (QUrl::fromPercentEncoding(name) != key)
            continue;
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        value.replace('+', ' ');
        return QUrl::fromPercentEncoding(value);
    }
    return QString();
}

int WebPageOf(const QByteArray& query)
{
    bool ok = false;
    const int page = HttpQueryValue(query, QStringLiteral("FPLNo")).toInt(&ok);
    if (ok && page >= 0 && page < 1000)
        return page;
    static const QRegularExpression field(QStringLiteral("FPL(\\d{1,3})\\."));
    const QRegularExpressionMatch match = field.match(QString::fromLatin1(query));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QByteArray WebPageTarget(int32_t client, int page)
{
    return "/Front?ClientNo=" + QByteArray::number(client) + "&FPLNo=" + QByteArray::number(page);
}
