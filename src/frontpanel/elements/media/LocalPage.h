#pragma once
// A local page for the web browser element's engine: the file a file: address names, opened
// once and read only when it is a regular file. The engine gets these bytes under the page's
// address and never loads a file: address itself: given the name, it opened whatever was
// there, and a pipe held the load, and the program's end, for ever, while a link to a serial
// line was opened and read.

#include <QByteArray>
#include <QUrl>

struct TLocalPage {
    bool ok = false;        // a regular file the engine can take (kMostLocalPage) was read
    QByteArray bytes;       // the page; else the line that says why it is not shown
    QByteArray mimeType;    // "text/html" for an HTML page (IsHtmlPageName), else plain text
};

// The engine takes a page given as bytes as one address of at most 2 MB, each byte but a
// letter, a digit and "-._~" written as three characters: a page is read when it has at most
// 2 MB and shown when its address stays within 2 MB.
inline constexpr qint64 kMostLocalPage = qint64(2) << 20;

// Reads the page at a file: address (platform/FileIO.h, ReadWholeFile).
TLocalPage ReadLocalPage(const QUrl& address);

// How the engine's module is given ReadLocalPage.
using TLocalPageReader = TLocalPage (*)(const QUrl& address);
