// What comes from the network: an HTTP request head as the web server reads it (request
// line, target, query values, a picture name inside the data folder), and a browser's query
// as the front panel splits it into names and values.

#include "FuzzSupport.h"

#include "HttpRequest.h"
#include "frontpanel/web/WebPublishing.h"

#include <QDir>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

TFuzzReader heads("request heads");
TFuzzReader queries("front-panel queries");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    static const bool made = QDir().mkpath(folder.filePath(QStringLiteral("TempFiles")));
    (void)made;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    THttpRequest request;
    if (ParseHttpRequest(bytes, request) == THttpParse::Complete) {
        heads.Reached();
        HttpQueryValue(request.Query, QStringLiteral("FPLNo"));
        HttpQueryValue(request.Query, QStringLiteral("Action"));
        if (const int fd = OpenTempFile(folder.path(), request.Path); fd >= 0)
            ::close(fd);
    }
    if (const int fd = OpenTempFile(folder.path(), bytes); fd >= 0)
        ::close(fd);
    for (const TWebRequestPair& pair : ParseWebRequest(QString::fromUtf8(bytes)))
        if (!pair.first.isEmpty() && !pair.second.isEmpty())
            queries.Reached();  // any text splits into names: the corpus must give a value
    WebPictureName(QString::fromUtf8(bytes));
    return 0;
}
