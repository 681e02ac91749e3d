// Shared values, names and the request parser of the published pages.

#include "frontpanel/web/WebPublishing.h"

#include "core/model/Translator.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"

#include <QDir>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QUrl>

#include <algorithm>

TWebState& WebState()
{
    static TWebState state;
    return state;
}

void ResetWebState()
{
    WebState() = TWebState();
}

namespace {

// Whether a URL's host names this machine: "localhost" and every name under it (all of them
// the loopback, which browsers reach without asking a name server), its host name, or an
// address of one of its interfaces however spelled (any loopback address, the unspecified
// address a server that listens everywhere is named by, an IPv4 address mapped into IPv6); a
// name also with the root's dot at its end ("localhost."). A name is not looked up: that would
// wait for the network.
bool ThisMachine(QString host)
{
    if (host.endsWith(u'.'))
        host.chop(1);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
        host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive) ||
        host.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address(host);
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        address.setAddress(v4);
    if (address.isNull())
        return false;
    if (address.isLoopback() || address == QHostAddress(QHostAddress::AnyIPv4) ||
        address == QHostAddress(QHostAddress::AnyIPv6))
        return true;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.begin(), own.end(), [&address](const QHostAddress& a) {
        return address.isEqual(a, QHostAddress::TolerantConversion);
    });
}

} // namespace

TWebTarget OwnWebTarget(const QString& address)
{
    const QUrl own(WebState().PageAddress);
    const QUrl url(address);
    if (own.host().isEmpty() || !url.isValid() || url.scheme() != own.scheme() ||
        url.port(80) != own.port(80))
        return TWebTarget::None;
    // The server listens on this machine: a browser reaches it by any name or address of it.
    if (url.host() != own.host() && !(ThisMachine(url.host()) && ThisMachine(own.host())))
        return TWebTarget::None;
    return WebTargetOf(url.path(QUrl::FullyEncoded).toUtf8());
}

QString AddressToAskAgain(const QString& address)
{
    if (OwnWebTarget(address) != TWebTarget::Action)
        return address;
    const QUrl url(address);
    const QByteArray page =
        WebPageTarget(WebState().ClientNumber, WebPageOf(url.query(QUrl::FullyEncoded).toUtf8()));
    return url.resolved(QUrl(QString::fromLatin1(page))).toString();
}

QString HtmlText(const QString& text)
{
    return text.toHtmlEscaped();
}

QString WebPictureName(const QString& webName)
{
    QString name = webName;
    for (QChar& c : name)
        if (c == u':' || c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u' ';
    if (name == QStringLiteral(".") || name == QStringLiteral(".."))
        name = QStringLiteral("_");
    return name;
}

QString WebTempFolder()
{
    if (WebState().DataFolder.isEmpty())
        return QString();
    return QDir(WebState().DataFolder).filePath(QStringLiteral("TempFiles"));
}

QString WebPictureFile(const QString& webName)
{
    const QString folder = WebTempFolder();
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(WebPictureName(webName) + QStringLiteral(".jpg"));
}

bool SaveWebPicture(const QString& file, const QImage& picture)
{
    return EnsureFolderFor(file) && WriteImageFile(file, picture, "JPG");
}

QString WebFormStart()
{
    return QStringLiteral("<form action=\"%1/Submit\">").arg(HtmlText(WebState().BaseAddress));
}

QStringList WebFormEnd()
{
    return {QStringLiteral("<input type=\"submit\" value=\"")
                + HtmlText(Translate(QStringLiteral("Absenden"))) + QStringLiteral("\">"),
            QStringLiteral("</form>")};
}

QString WebTempFileUrl(const QString& fileName)
{
    return QStringLiteral("/TempFiles/") + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

QString WebPictureUrl(const QString& webName)
{
    return WebTempFileUrl(WebPictureName(webName) + QStringLiteral(".jpg"));
}

namespace {

QString DecodeQueryText(QString text)
{
    text.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(text.toUtf8());
}

}  // namespace

std::vector<TWebRequestPair> ParseWebRequest(const QString& request)
{
    std::vector<TWebRequestPair> pairs;
    if (request.toUtf8().size() > kWebLongestRequest)
        return pairs;
    qsizetype start = 0;
    while (start <= request.size()) {
        qsizetype end = request.indexOf(u'&', start);
        if (end < 0)
            end = request.size();
        QStringView part = QStringView(request).mid(start, end - start);
        start = end + 1;
        const qsizetype at = part.indexOf(QStringLiteral("MainModul"));
        if (at > 0)
            part = part.mid(at);
        part = part.left(kWebRequestPartLength);
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf(u'=');
        const QStringView name = eq < 0 ? part : part.left(eq);
        const QStringView value = eq < 0 ? QStringView() : part.mid(eq + 1);
        pairs.emplace_back(DecodeQueryText(name.toString()), DecodeQueryText(value.toString()));
    }
    return pairs;
}

bool ParseWebNumber(const QString& text, int32_t& number)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        number = value;
    return ok;
}
