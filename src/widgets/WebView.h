#pragma once
// A small browser view: shows the page at an address inside the program. Web pages are fetched
// with Qt Network and shown as rich text (no scripts, no pictures from the net); local files
// are read directly, a local page's pictures through the picture home (platform/Picture.h).
// Links on a shown page open in the same view. A page that cannot be fetched shows why, in the
// current language.

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <functional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

// The document of a page that the maker's page view or the help window shows: every resource its
// HTML or style sheets name, of whatever kind Qt asks for (a picture, a style sheet ...), is
// answered by LoadLocalPageResource, once for each kind it is asked as, and never left to Qt.
// Qt's own document keeps one answer per address whatever the kind: a style sheet's bytes then
// answered a picture of the same address, which Qt decoded with a reader it chose by content
// (SVG's among them) and, when that gave nothing, opened the picture's name itself, against the
// current folder.
// It also sizes and draws the page's pictures itself, from those answers alone: Qt's own drawing
// looked, at a scale of 2, for "<name>@2x.<ending>" in the current folder (the open project's)
// for every picture of the page, and asked for that name instead where one stood there.
// The titles of its text (a title attribute becomes the tip of its characters) are shown as
// plain text by the program's one door of tips (widgets/PlainText.h).
class TPageDocument : public QTextDocument, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // Where a name the page gives leads: the address of a local file, or an empty one where the
    // page reads no local file (a page from the network).
    using TResolve = std::function<QUrl(const QUrl& name)>;
    TPageDocument(TResolve resolve, QObject* parent);

    // The answer to the name asked for as that kind of resource (a QTextDocument::ResourceType).
    QVariant Answer(int type, const QUrl& name);
    // Forgets the answers given, for the next page; its pictures are asked for anew (read anew
    // where their files changed).
    void Forget();
    // The answers given since, by the kind and the name asked for.
    const QHash<std::pair<int, QUrl>, QVariant>& Answers() const { return m_answers; }

    // A picture of the page (a QTextImageFormat): the size its width and height give, the one
    // given keeping the picture's proportions where only one is, else the picture's own; drawn
    // into the place the layout gives it.
    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    // The file's picture came: what was answered with it is answered anew, and the page laid out
    // again, once for the pictures that come together.
    void TakeComingPicture(const QString& file);
    TResolve m_resolve;
    QHash<std::pair<int, QUrl>, QVariant> m_answers;
    // What was answered with a file's picture (or a clear dot until it comes), answered anew when
    // the store calls: the picture came, or the file changed and was read anew.
    QHash<QString, QList<std::pair<int, QUrl>>> m_coming;
    bool m_layoutDue = false;
};

class TWebView : public QTextBrowser {
    Q_OBJECT
public:
    explicit TWebView(QWidget* parent = nullptr);
    ~TWebView() override;

    // Opens the address; a text without a scheme counts as a web address ("www.example.com").
    // An empty text clears the view.
    void Navigate(const QString& address);
    // The address shown or being fetched (empty when none).
    QUrl Address() const { return m_address; }
    // Whether a page is being fetched.
    bool Loading() const { return m_reply != nullptr; }

    // Longest wait for a page.
    static constexpr int kTimeoutMs = 20000;

signals:
    // A page (or the message why it could not be shown) is in the view.
    void PageShown(const QUrl& address, bool ok);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void Open(const QUrl& url);
    void Finished(QNetworkReply* reply);
    void ShowFailure(const QString& reason);
    void AbortPending();

    TPageDocument* m_document = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_reply = nullptr;
    QUrl m_address;
};

// Whether a local page is shown as HTML, by its name's ending (.htm, .html, .shtml, .xhtml);
// any other is shown as plain text.
bool IsHtmlPageName(const QString& fileName);

// A local file that a local page names (`type` a QTextDocument::ResourceType), or the page
// itself, as a text view takes it: the maker's page view and the help window read their pages'
// files through this alone. Pictures come from the picture store as far as they are decoded
// (the page's document is called back when one comes); a picture that is not there is a clear
// dot, and anything else that leads to no regular file is no bytes.
QVariant LoadLocalPageResource(int type, const QUrl& url);
