#include "frontpanel/elements/media/LocalPage.h"

#include "platform/OpenedFile.h"

#include <QFile>
#include <QFileInfo>

TLocalPage ReadLocalPage(const QUrl& address)
{
    TLocalPage page;
    const QString name = address.toLocalFile();
    const QString ending = QFileInfo(name).suffix().toLower();
    page.mimeType = ending == u"html" || ending == u"htm" ? "text/html" : "text/plain";
    const TOpenedFile opened = TOpenedFile::Open(name);
    if (!opened.IsOpen() || opened.Status().st_size > kMostLocalPage)
        return page;
    QFile file;
    if (!file.open(opened.Handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return page;
    // The file may have grown since it was opened: never more than the engine takes.
    page.bytes = file.read(kMostLocalPage + 1);
    page.ok = file.error() == QFileDevice::NoError && page.bytes.size() <= kMostLocalPage;
    if (!page.ok)
        page.bytes.clear();
    return page;
}
