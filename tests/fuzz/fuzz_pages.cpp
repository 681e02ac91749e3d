// A local page in the maker's page view: the input as the page (HTML), laid out and painted, also
// at a device pixel ratio of 2, with pictures and style sheets beside it that it may name; every
// resource it names is answered by the view's document, a picture by the picture home. The
// pointer rests on its first characters, whose title is shown as the tip, as plain text.

#include "FuzzSupport.h"

#include "platform/Context.h"
#include "widgets/WebView.h"

#include <QCoreApplication>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

namespace {

TFuzzReader pages("pages");
TFuzzReader sheets("style sheets of pages");
TFuzzReader pictures("pictures of pages");
TFuzzReader titles("titles of pages");

void WriteBeside(const QString& folder, const char* name, const QByteArray& bytes)
{
    QFile file(folder + QString::fromLatin1(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// What the pages of the corpus name beside them: a picture in each format and style sheets.
void WriteResources(const QString& folder)
{
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(qRgb(40, 160, 220));
    for (const char* format : {"bmp", "jpg", "png"})
        picture.save(folder + QStringLiteral("p.") + QString::fromLatin1(format), format);
    WriteBeside(folder, "p.gif",
                QByteArray("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xFF\xFF\xFF,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 35));
    WriteBeside(folder, "s.css", "@import url(t.css);\np { background-image: url(p.gif) }\n");
    WriteBeside(folder, "t.css", "h1 { color: red; background-image: url(p.bmp) }\n");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    static TWebView* view = [] {
        auto* v = new TWebView;
        v->resize(320, 240);
        v->show();
        return v;
    }();
    static const bool written = (WriteResources(Ctx().ProgramFolder), true);
    (void)written;
    const QString page = WriteFuzzInput(data, size, ".html");
    view->Navigate(page);
    view->grab();
    {
        const QSize size = view->viewport()->size();
        QImage twice(size * 2, QImage::Format_ARGB32_Premultiplied);
        twice.setDevicePixelRatio(2);
        QPainter painter(&twice);
        view->document()->drawContents(&painter, QRectF(QPointF(0, 0), size));
    }
    const QPoint first(8, 8);
    QHelpEvent rest(QEvent::ToolTip, first, view->viewport()->mapToGlobal(first));
    QCoreApplication::sendEvent(view->viewport(), &rest);
    if (QToolTip::isVisible()) {
        titles.Reached();
        QToolTip::hideText();
    }
    if (!view->document()->isEmpty())
        pages.Reached();
    const auto& answers = static_cast<TPageDocument*>(view->document())->Answers();
    for (auto answer = answers.cbegin(); answer != answers.cend(); ++answer) {
        if (answer.key().first == QTextDocument::StyleSheetResource && !answer->toByteArray().isEmpty())
            sheets.Reached();
        if (answer.key().first == QTextDocument::ImageResource && answer->value<QImage>().width() > 1)
            pictures.Reached();
    }
    view->Navigate(QString());
    return 0;
}
