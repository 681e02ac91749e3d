#pragma once
// What both ends of the web link share (the front panel and the web-server program): the
// port, the page token, the way lines are cut from the received bytes and what an address
// asks. Qt Core only, so that the server program takes it (and WebProtocol.cpp) without the
// rest of the program.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

inline constexpr uint16_t kWebLinkPort = 31234;
// Where the server serves browsers unless it is told otherwise, as the program starts it.
inline constexpr uint16_t kWebHttpPort = 8080;
inline constexpr const char* kWebHttpBind = "127.0.0.1";
// Sent by the server once the front panel proved itself: the command followed by the address
// browsers reach the published pages at, e.g. "Address=http://127.0.0.1:8080/".
inline constexpr const char* kWebAddressCommand = "Address=";
// The fixed text the server sends after each page.
inline constexpr const char* kWebPageToken = "5d3f07a62";
// Longest line taken from the other end; a longer one is cut there into several.
inline constexpr qsizetype kWebLongestLine = 100000;
// Longest request (the URL-encoded address of a click or a form, in bytes) that is passed on:
// the server answers a longer one with a page that says so, and the front panel takes none.
inline constexpr qsizetype kWebLongestRequest = 4096;

// What a browser's address asks of the published pages, by its path (still percent-encoded):
// a page view ("/", "/Front", "/Element"), which may be asked again at any time, an action on
// the front panel ("/Details" a click, "/Submit" a form), which is carried out when it is
// asked or not at all, a picture or other file ("/TempFiles/..."), or nothing of theirs.
enum class TWebTarget { Page, Action, File, None };

inline TWebTarget WebTargetOf(QByteArrayView path)
{
    if (path == "/" || path == "/Front" || path == "/Element")
        return TWebTarget::Page;
    if (path == "/Details" || path == "/Submit")
        return TWebTarget::Action;
    if (path.startsWith("/TempFiles/"))
        return TWebTarget::File;
    return TWebTarget::None;
}

// The decoded value of a query key ("+" is a blank); empty when missing.
QString HttpQueryValue(const QByteArray& query, const QString& key);
// The page of the front panel a query names: its "FPLNo", else the "FPL<n>." of a form
// field's name, else 0.
int WebPageOf(const QByteArray& query);
// The page view of that page, as the server leads a browser back to it after an action.
QByteArray WebPageTarget(int32_t client, int page);

// Takes the next line (without its LF and a CR before it) from the front of the buffer;
// false while no whole line is there.
inline bool TakeWebLine(QByteArray& buffer, QByteArray& line)
{
    const qsizetype end = buffer.indexOf('\n');
    if (end >= 0 && end <= kWebLongestLine) {
        line = buffer.left(end);
        buffer.remove(0, end + 1);
    } else if (buffer.size() >= kWebLongestLine) {
        line = buffer.left(kWebLongestLine);
        buffer.remove(0, kWebLongestLine);
    } else {
        return false;
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}
