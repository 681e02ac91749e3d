#include "frontpanel/elements/media/LocalPage.h"

#include "platform/Context.h"
#include "platform/FileIO.h"
#include "widgets/WebView.h"

#include <QDir>

namespace {

// The length of the address the engine makes of a page: "data:", its type, "," and its bytes,
// each byte but a letter, a digit and "-._~" written as "%XX".
qint64 AddressLength(const QByteArray& bytes, const QByteArray& mimeType)
{
    qint64 length = 5 + mimeType.size() + 1;
    for (const char c : bytes) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~';
        length += plain ? 1 : 3;
    }
    return length;
}

} // namespace

TLocalPage ReadLocalPage(const QUrl& address)
{
    TLocalPage page;
    const QString name = address.toLocalFile();
    QString error;
    page.ok = ReadWholeFile(name, kMostLocalPage, &page.bytes, &error);
    const QByteArray mimeType = IsHtmlPageName(name) ? "text/html" : "text/plain";
    if (page.ok && AddressLength(page.bytes, mimeType) > kMostLocalPage) {
        // The engine shows nothing of a longer address, and says nothing either.
        page.ok = false;
        error = Lang3Q("Die Seite \"%1\" ist zu groß, um gezeigt zu werden: der Browser bekäme sie als "
                       "Adresse von %2 Bytes, mehr als %3.",
                       "The page \"%1\" is too large to be shown: the browser would get it as an address of "
                       "%2 bytes, more than %3.",
                       "La page \"%1\" est trop volumineuse pour être affichée : le navigateur la recevrait "
                       "comme une adresse de %2 octets, plus que %3.")
                    .arg(QDir::toNativeSeparators(name))
                    .arg(AddressLength(page.bytes, mimeType))
                    .arg(kMostLocalPage);
    }
    if (!page.ok) {
        page.bytes = error.toUtf8();
        page.mimeType = "text/plain;charset=UTF-8";
    } else {
        page.mimeType = mimeType;
    }
    return page;
}
