#include "widgets/WebView.h"

#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/Picture.h"
#include "platform/PictureStore.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTextDocument>

namespace {

// Largest page taken into the view.
constexpr qint64 kMaxPageBytes = 8 * 1024 * 1024;

QString DecodePage(const QByteArray& bytes, const QString& contentType)
{
    const int at = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        const QString name = contentType.mid(at + 8).section(u';', 0, 0).trimmed().remove(u'"');
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    // The page's own meta tag or the UTF-8 default.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    return decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromUtf8(bytes);
}

QString CannotOpenHereText()
{
    return Lang3Q("Diese Adresse kann hier nicht geöffnet werden.", "This address cannot be opened here.",
                  "Cette adresse ne peut pas être ouverte ici.");
}

} // namespace

TPageDocument::TPageDocument(TResolve resolve, QObject* parent)
    : QTextDocument(parent)
    , m_resolve(std::move(resolve))
{
    documentLayout()->registerHandler(QTextFormat::ImageObject, this);
}

namespace {

// What stands for a picture that is not there: a null picture makes Qt read the name of an
// <img> itself, so a clear dot.
QImage NoPagePicture()
{
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    return dot;
}

} // namespace

QVariant TPageDocument::Answer(int type, const QUrl& name)
{
    const std::pair<int, QUrl> key(type, name);
    if (const auto known = m_answers.constFind(key); known != m_answers.cend())
        return *known;
    const QUrl url = m_resolve(name);
    if (type != QTextDocument::ImageResource || !url.isLocalFile())
        return *m_answers.insert(key, LoadLocalPageResource(type, url));
    // A local picture is decoded away from the window (the picture store; read anew where the
    // file changed). Qt asks at once: until the picture comes a clear dot stands in (or the
    // picture the file gave before), and the page is laid out again when it is there.
    const QString file = url.toLocalFile();
    const TFilePicture found = PictureStore().Find(file, this, [this, file] { TakeComingPicture(file); });
    m_coming[file].append(key);
    return *m_answers.insert(key, found.State == TPictureState::Shown ? found.Picture : NoPagePicture());
}

void TPageDocument::Forget()
{
    m_answers.clear();
    m_coming.clear();
}

void TPageDocument::TakeComingPicture(const QString& file)
{
    // Each picture calls for itself: a page of many pictures is not gone through for each.
    const auto coming = m_coming.find(file);
    if (coming == m_coming.end())
        return;
    const TFilePicture found = PictureStore().Find(file, this, [this, file] { TakeComingPicture(file); });
    if (found.State == TPictureState::Coming)
        return;
    const QVariant answer = found.State == TPictureState::Shown ? found.Picture : NoPagePicture();
    for (const auto& key : std::as_const(*coming))
        m_answers.insert(key, answer);
    m_coming.erase(coming);
    if (m_layoutDue)
        return;
    m_layoutDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutDue = false;
            markContentsDirty(0, characterCount());
        },
        Qt::QueuedConnection);
}

QVariant TPageDocument::loadResource(int type, const QUrl& name)
{
    // Not Qt's own loading, which would keep the answer as the one of every kind.
    return Answer(type, name);
}

namespace {

// The picture a picture format names, as the page's document answers it.
QImage PagePicture(QTextDocument& document, const QTextImageFormat& format)
{
    const QVariant answer = document.resource(QTextDocument::ImageResource, QUrl(format.name()));
    return qvariant_cast<QImage>(answer);
}

} // namespace

QSizeF TPageDocument::intrinsicSize(QTextDocument* document, int, const QTextFormat& format)
{
    const QTextImageFormat image = format.toImageFormat();
    const bool width = image.hasProperty(QTextFormat::ImageWidth);
    const bool height = image.hasProperty(QTextFormat::ImageHeight);
    if (width && height)
        return QSizeF(image.width(), image.height());
    const QSizeF own = PagePicture(*document, image).deviceIndependentSize();
    if (own.isEmpty())
        return QSizeF(width ? image.width() : 0, height ? image.height() : 0);
    if (width)
        return QSizeF(image.width(), qRound(image.width() * own.height() / own.width()));
    if (height)
        return QSizeF(qRound(image.height() * own.width() / own.height()), image.height());
    return own;
}

void TPageDocument::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                               const QTextFormat& format)
{
    const QImage picture = PagePicture(*document, format.toImageFormat());
    if (!picture.isNull())
        painter->drawImage(rect, picture);
}

TWebView::TWebView(QWidget* parent)
    : QTextBrowser(parent)
    , m_document(new TPageDocument(
          // A page from the network reads no local file.
          [this](const QUrl& name) { return m_address.isLocalFile() ? m_address.resolved(name) : QUrl(); }, this))
    , m_network(new QNetworkAccessManager(this))
{
    setDocument(m_document);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = m_address.resolved(link);
        // A page from the network leads to no local file.
        if (target.isLocalFile() && !m_address.isLocalFile()) {
            m_address = target;
            ShowFailure(CannotOpenHereText());
            return;
        }
        Open(target);
    });
    connect(m_network, &QNetworkAccessManager::finished, this, &TWebView::Finished);
}

TWebView::~TWebView()
{
    AbortPending();
}

void TWebView::Navigate(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty()) {
        AbortPending();
        m_address.clear();
        m_document->Forget();
        clear();
        return;
    }
    Open(QUrl::fromUserInput(text));
}

void TWebView::AbortPending()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void TWebView::Open(const QUrl& url)
{
    AbortPending();
    m_document->Forget();
    m_address = url;
    if (url.isLocalFile()) {
        // Only a regular file is read: a pipe or a device named as a page would hold the window.
        QByteArray bytes;
        if (QString error; !ReadWholeFile(url.toLocalFile(), kMaxPageBytes, &bytes, &error)) {
            ShowFailure(error);
            return;
        }
        if (IsHtmlPageName(url.toLocalFile()))
            setHtml(DecodePage(bytes, QString()));
        else
            setPlainText(QString::fromUtf8(bytes));
        emit PageShown(url, true);
        return;
    }
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        ShowFailure(CannotOpenHereText());
        return;
    }
    setHtml(QStringLiteral("<p>%1</p>").arg(
        Lang3Q("Seite wird geladen ...", "Loading page ...", "Chargement de la page ...")
            .toHtmlEscaped()));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
    m_reply = m_network->get(request);
}

void TWebView::Finished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return; // an aborted request
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        ShowFailure(reply->errorString());
        return;
    }
    m_address = reply->url();
    m_document->Forget();
    const QByteArray bytes = reply->read(kMaxPageBytes);
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (type.startsWith(QLatin1String("text/html"), Qt::CaseInsensitive) || type.isEmpty())
        setHtml(DecodePage(bytes, type));
    else if (type.startsWith(QLatin1String("text/"), Qt::CaseInsensitive))
        setPlainText(DecodePage(bytes, type));
    else
        setHtml(QStringLiteral("<p>%1</p>").arg(
            Lang3Q("Diese Seite ist kein Text (%1).", "This page is not text (%1).",
                   "Cette page n'est pas du texte (%1).")
                .arg(type)
                .toHtmlEscaped()));
    emit PageShown(m_address, true);
}

void TWebView::ShowFailure(const QString& reason)
{
    setHtml(QStringLiteral("<p><b>%1</b></p><p>%2</p><p>%3</p>")
                .arg(Lang3Q("Die Seite kann nicht angezeigt werden.", "The page cannot be shown.",
                            "La page ne peut pas être affichée.")
                         .toHtmlEscaped(),
                     m_address.toDisplayString().toHtmlEscaped(), reason.toHtmlEscaped()));
    emit PageShown(m_address, false);
}

QVariant TWebView::loadResource(int type, const QUrl& name)
{
    return m_document->Answer(type, name);
}

bool IsHtmlPageName(const QString& fileName)
{
    static const QStringList html = {QStringLiteral("htm"), QStringLiteral("html"),
                                     QStringLiteral("shtml"), QStringLiteral("xhtml")};
    return html.contains(QFileInfo(fileName).suffix(), Qt::CaseInsensitive);
}

QVariant LoadLocalPageResource(int type, const QUrl& url)
{
    // Every resource a page names is answered here, never left to Qt, which would open the name
    // itself (a pipe or a device too; a picture also under each picture ending) and decode a
    // data: address or a picture's bytes by whichever reader their content picks, SVG's among
    // them, which opens every file an SVG names. A local page's pictures are read through the
    // picture home (BMP, GIF or JPEG, from a regular file read once); its style sheets are read
    // when they are regular files (a device would be read without end).
    const bool local = url.isLocalFile();
    if (type == QTextDocument::ImageResource) {
        if (!local)
            return NoPagePicture();
        const TFilePicture found = PictureStore().Find(url.toLocalFile(), nullptr, {});
        return found.State == TPictureState::Shown ? found.Picture : NoPagePicture();
    }
    QByteArray bytes;
    if (!local || !ReadWholeFile(url.toLocalFile(), kMaxPageBytes, &bytes))
        bytes.clear();
    return bytes;
}
