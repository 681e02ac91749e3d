// A local page in the maker's page view and in the help window: the input as the page (HTML),
// laid out and painted, in the page view also at a device pixel ratio of 2, with pictures and
// style sheets beside it that it may name; every resource it names is answered by the showing
// browser's document, a picture by the picture home. In the page view the pointer rests on its
// first characters, whose title is shown as the tip, as plain text.

#include "FuzzSupport.h"

#include "platform/Context.h"
#include "platform/PictureStore.h"
#include "ui/HelpWindow.h"
#include "widgets/WebView.h"

#include <QCoreApplication>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>

#include <cstdlib>

namespace {

TFuzzReader pages("pages");
TFuzzReader sheets("style sheets of pages");
TFuzzReader pictures("pictures of pages");
TFuzzReader titles("titles of pages");
TFuzzReader helpPages("pages in the help window");
TFuzzReader helpSheets("style sheets of pages in the help window");
TFuzzReader helpPictures("pictures of pages in the help window");
// A page longer than the short ones: a run of few inputs (a page is slow to lay out) changes
// little more than the lengths its corpus holds.
TFuzzReader longPages("pages of more than 2 000 bytes");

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

// The page the page view last said it showed; empty after it showed why a page cannot be shown
// (a text of its own, which is no page of the input).
QUrl shownPage;

// Marks what the browser's page gave: the page itself where it was shown, and the style sheets
// and pictures its document was answered.
void Mark(const QTextBrowser& browser, bool shown, TFuzzReader& page, TFuzzReader& sheet,
          TFuzzReader& picture)
{
    const auto* document = dynamic_cast<const TPageDocument*>(browser.document());
    if (!document)
        std::abort();  // a page's resources answered by another document than the pages'
    if (shown)
        page.Reached();
    const auto& answers = document->Answers();
    for (auto answer = answers.cbegin(); answer != answers.cend(); ++answer) {
        if (answer.key().first == QTextDocument::StyleSheetResource && !answer->toByteArray().isEmpty())
            sheet.Reached();
        if (answer.key().first == QTextDocument::ImageResource && answer->value<QImage>().width() > 1)
            picture.Reached();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    static TWebView* view = [] {
        auto* v = new TWebView;
        v->resize(320, 240);
        v->show();
        QObject::connect(v, &TWebView::PageShown,
                         [](const QUrl& address, bool ok) { shownPage = ok ? address : QUrl(); });
        return v;
    }();
    static THelpWindow* help = new THelpWindow;
    static const bool written = (WriteResources(Ctx().ProgramFolder), true);
    (void)written;
    const QString page = WriteFuzzInput(data, size, ".html");
    shownPage.clear();
    view->Navigate(page);
    const bool shown = shownPage.toLocalFile() == page;
    // Its pictures are decoded away from the window: the page is drawn again once they came.
    view->grab();
    PictureStore().WaitForDecodes();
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
    Mark(*view, shown, pages, sheets, pictures);
    if (size > 2000 && shown)
        longPages.Reached();
    view->Navigate(QString());

    // The help window reads a page again only when it is another than the one it shows: the
    // same file holds every input, so it is read again.
    if (!help->ShowPage(QUrl::fromLocalFile(page)))
        std::abort();  // a page written cannot be shown
    help->Browser->reload();
    help->grab();
    PictureStore().WaitForDecodes();
    help->grab();
    // The help window shows nothing of a page it cannot read.
    Mark(*help->Browser, !help->Browser->document()->isEmpty(), helpPages, helpSheets,
         helpPictures);
    return 0;
}
