#include "frontpanel/elements/media/LocalPage.h"

#include "platform/FileIO.h"
#include "widgets/WebView.h"

TLocalPage ReadLocalPage(const QUrl& address)
{
    TLocalPage page;
    const QString name = address.toLocalFile();
    QString error;
    page.ok = ReadWholeFile(name, kMostLocalPage, &page.bytes, &error);
    if (!page.ok) {
        page.bytes = error.toUtf8();
        page.mimeType = "text/plain;charset=UTF-8";
    } else {
        page.mimeType = IsHtmlPageName(name) ? "text/html" : "text/plain";
    }
    return page;
}
