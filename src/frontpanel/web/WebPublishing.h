#pragma once
// What the published pages share: the values the web-server program hands over (data folder,
// client number), the names of element pictures and their addresses, the query and link
// texts of element actions, and the parser of the requests that come back from the browser.

#include "frontpanel/web/WebProtocol.h"

#include <QString>
#include <QStringList>

class QImage;

#include <cstdint>
#include <utility>
#include <vector>

struct TWebState {
    QString DataFolder;       // named by the server; pictures go to its "TempFiles" subfolder
    int32_t ClientNumber = 0; // assigned by the server; written into links and form names
    QString BaseAddress;      // prefix of page links (nothing sets it)
    // Where browsers reach the published pages, as the server told it last (kept when the
    // link ends: a browser may still show them); before any server told it, where the
    // server the program starts serves them, so that a browser on the panel made before the
    // run's link stands knows them already. And how many links stood so far.
    QString PageAddress = QStringLiteral("http://%1:%2/").arg(QLatin1String(kWebHttpBind)).arg(kWebHttpPort);
    uint32_t LinksMade = 0;
};
TWebState& WebState();
void ResetWebState();

// What an address asks of the panel's own published pages (a page view, an action, a file):
// an address on the server's port at the host it named, or at any name or address of this
// machine when that host is one of them (before any server named its address: where the
// server the program starts serves them). None for any other address.
TWebTarget OwnWebTarget(const QString& address);

// What a browser on the panel loads when it asks for an address again (a reload, a step
// through its history, a view made anew): for an action on the panel's own pages the page it
// was made on, where the server leads a browser after it, so that the action is not sent
// again; any other address itself.
QString AddressToAskAgain(const QString& address);

// Action numbers every element knows: 1 rewrites the picture, 12 submits a form value.
inline constexpr int32_t kWebActionRefresh = 1;
inline constexpr int32_t kWebActionSubmit = 12;

// Characters per part of a request, name and value (the request as a whole is bounded by
// kWebLongestRequest).
inline constexpr int kWebRequestPartLength = 1000;

// Escapes a data text for HTML text and double-quoted attribute values.
QString HtmlText(const QString& text);

// The picture file name of a web name (no folder, no extension): ":" and path separators
// become blanks, so that a name never leaves the pictures' folder.
QString WebPictureName(const QString& webName);
// The picture's file: <data folder>/TempFiles/<picture name>.jpg.
QString WebPictureFile(const QString& webName);
// Saves picture as JPEG into file (one of the pictures' folder), the folder made where it is
// missing, whole or not at all: the server never hands a browser half a picture. False where
// it was not saved (the picture is then left out).
bool SaveWebPicture(const QString& file, const QImage& picture);
// The picture's address on the published page: /TempFiles/<percent-encoded name>.jpg.
QString WebPictureUrl(const QString& webName);
class QWidget;
class TFP_Element;
// Saves the element's picture and opens its image map: the picture that uses the map and the
// map's first line. The caller adds the areas and "</map>".
void WriteWebImageMapHead(TFP_Element& element, QStringList& lines);

// The actions of a measuring window's buttons (logic analyser, oscilloscope) on the page.
inline constexpr int32_t kWebActionTrigger = 4;
inline constexpr int32_t kWebActionStart = 6;
inline constexpr int32_t kWebActionTools = 16;
// The whole image map of an element around a measuring window: the window's start, trigger and
// tools buttons, each where given (null: not on the map), then the element for a refresh.
void WriteMeasuringWindowMap(TFP_Element& element, QStringList& lines, const QWidget* start,
                             const QWidget* trigger, const QWidget* tools);
// The opening of an element's form on the published page: it sends its fields to the server.
QString WebFormStart();
// The form's submit button "Absenden" in the user's language, then the form's end.
QStringList WebFormEnd();

// The address of any file in the pictures' folder (the help file).
QString WebTempFileUrl(const QString& fileName);
// The folder the pictures go to (empty when the server named no data folder).
QString WebTempFolder();

// One name=value pair of a request.
using TWebRequestPair = std::pair<QString, QString>;

// Splits a raw (still URL-encoded) request into names and values: at every "&", each part
// cut to begin at its first "MainModul" and to at most kWebRequestPartLength characters, then
// split at its first "=", then "+" becomes a blank and percent escapes are decoded in name and
// value apart (so that a typed "&", "=" or "+" stays in its value). A part without "=" gives
// an empty value; empty parts are skipped. A request longer than kWebLongestRequest is taken
// not at all, rather than in part.
std::vector<TWebRequestPair> ParseWebRequest(const QString& request);

// A whole number in the text, or false when it is none (a protocol field the server sent).
bool ParseWebNumber(const QString& text, int32_t& number);
