// Generated pages in the maker's page view and the help window: each page names one address in
// two of the ways a page names a resource (as a picture, a background, a style sheet, an import
// ...), one after the other, for addresses that lead to pipes, to files holding an SVG or a
// style sheet that name pipes, to nothing, and to pictures. Qt's text document keeps one answer
// per address whatever its kind: a picture answered with a style sheet's bytes was decoded by a
// reader Qt chose (SVG's, which opens what the SVG names) and, given nothing, read by its name,
// against the current folder. Pipes beside the pages and in the current folder, under every
// name Qt tries (the name with each picture ending too), note whether anyone opens them.
// Each page also has a title that names the address in the same two ways: Qt shows a title as
// the tip of its characters, and showed it as HTML, in a document of its own that read every
// name against the current folder. The pointer rests on the titled text of each page, whose tip
// must show the title's characters. And each page is drawn at a scale of 2, at which Qt looked
// for "<name>@2x.<ending>" in the current folder for every picture and asked for that name
// where it found one: one stands there for every name the pages give, and none is asked for.

#include "common/PictureFiles.h"
#include "common/ShownCharacters.h"
#include "platform/Context.h"
#include "ui/HelpWindow.h"
#include "widgets/PlainText.h"
#include "widgets/WebView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolTip>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Named pipes that note who opens one for reading (a writer gets the pipe only then) and let
// the reader go at once, watched by one thread.
class TPipes {
public:
    explicit TPipes(const QStringList& names)
    {
        for (const QString& name : names) {
            const QByteArray path = QFile::encodeName(name);
            EXPECT_EQ(::mkfifo(path.constData(), 0600), 0) << path.constData();
            m_paths.push_back(path);
        }
        m_thread = std::thread([this] {
            while (!m_end) {
                for (const QByteArray& path : m_paths) {
                    const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (writer >= 0) {
                        ::close(writer);
                        const std::lock_guard lock(m_mutex);
                        m_opened.insert(path.toStdString());
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~TPipes()
    {
        m_end = true;
        m_thread.join();
    }
    // The pipes opened since the last call.
    std::set<std::string> Opened()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_opened, {});
    }

private:
    std::vector<QByteArray> m_paths;
    std::mutex m_mutex;
    std::set<std::string> m_opened;
    std::atomic<bool> m_end{false};
    std::thread m_thread;
};

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Rests the pointer on the viewer's titled text: its tip shows the title's characters, as plain
// text.
void HoverTheTitle(QTextEdit& viewer, const QString& title)
{
    QTextCursor titled = viewer.document()->find(QStringLiteral("titled"));
    ASSERT_FALSE(titled.isNull());
    titled.setPosition(titled.selectionStart() + 3);
    const QPoint at = viewer.cursorRect(titled).center();
    QHelpEvent hover(QEvent::ToolTip, at, viewer.viewport()->mapToGlobal(at));
    QApplication::sendEvent(viewer.viewport(), &hover);
    const QLabel* tip = ShownToolTip();
    ASSERT_NE(tip, nullptr) << "no tip for the title " << title.toStdString();
    EXPECT_FALSE(Qt::mightBeRichText(tip->text())) << tip->text().toStdString();
    EXPECT_EQ(QString(tip->text()).remove(QChar(kNoWidthJoiner)).toStdString(), title.toStdString());
    QToolTip::hideText();
}

// Draws the viewer's page at a scale of 2: its document is asked for no name Qt made.
void DrawAtAScaleOf2(QTextEdit& viewer)
{
    QImage drawn(viewer.viewport()->size() * 2, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(2);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    viewer.document()->drawContents(&painter);
    painter.end();
    const auto* document = dynamic_cast<const TPageDocument*>(viewer.document());
    ASSERT_NE(document, nullptr);
    for (auto asked = document->Answers().keyBegin(); asked != document->Answers().keyEnd(); ++asked)
        EXPECT_FALSE(asked->second.toString().contains(QLatin1String("@2x")))
            << "asked for " << asked->second.toString().toStdString();
}

} // namespace

TEST(PageResourcesTest, NoResourceOrTitleOfAGeneratedPageFallsToQt)
{
    ResetContext();
    QTemporaryDir pages, current;
    ASSERT_TRUE(pages.isValid() && current.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    // Pipes under the names the pages give and, for names that lead to nothing, under each name
    // Qt would try next (the name and a picture ending), in both folders.
    QStringList pipeNames;
    const QStringList endings = [] {
        QStringList all{QString()};
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            all << u'.' + QString::fromLatin1(format);
        return all;
    }();
    for (const QTemporaryDir* dir : {&pages, &current}) {
        for (const char* name : {"pipe.css", "pipe.gif", "pipe"})
            pipeNames << dir->filePath(QString::fromLatin1(name));
        for (const char* name : {"absent.css", "absent"})
            for (const QString& ending : endings.mid(1))
                pipeNames << dir->filePath(QString::fromLatin1(name) + ending);
    }
    TPipes pipes(pipeNames);
    const QByteArray svg = SvgNaming({pages.filePath(QStringLiteral("pipe")), current.filePath(QStringLiteral("pipe")),
                                      QStringLiteral("pipe.gif")});
    WriteFile(pages.filePath(QStringLiteral("shared.svg")), svg);
    WriteFile(pages.filePath(QStringLiteral("logo.bmp")), svg);
    WriteFile(pages.filePath(QStringLiteral("sheet.css")),
              "@import url(pipe.css);\n@import url(shared.svg);\np { background-image: url(pipe.gif) }\n");
    WriteFile(pages.filePath(QStringLiteral("real.bmp")), PictureBytes("bmp", {{8, 8}}, qRgb(40, 160, 220)));

    // The ways a page names a resource, and the addresses it names.
    const char* const kWays[] = {
        "<img src=\"%1\">",
        "<table background=\"%1\"><tr><td>t</td></tr></table>",
        "<table><tr><td background=\"%1\">c</td></tr></table>",
        "<p style=\"background-image: url(%1)\">p</p>",
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">",
        "<style>@import url(%1);</style>",
        "<style>div { background-image: url(%1) }</style><div>d</div>",
    };
    const QStringList addresses = {
        QStringLiteral("pipe.css"), QStringLiteral("pipe.gif"), QStringLiteral("pipe"),
        QStringLiteral("absent.css"), QStringLiteral("absent"), QStringLiteral("sheet.css"),
        QStringLiteral("shared.svg"), QStringLiteral("logo.bmp"), QStringLiteral("real.bmp"),
        pages.filePath(QStringLiteral("pipe.css")), current.filePath(QStringLiteral("pipe.gif")),
        QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(svg.toBase64()),
        QStringLiteral("data:text/css,@import%20url(pipe.css);"),
    };

    // A picture, under each name a page gives with "@2x" before its ending, where Qt looks.
    for (const QString& address : addresses) {
        if (address.startsWith(QLatin1String("data:")))
            continue;
        const QFileInfo named(current.path(), address);
        const QString stem = named.fileName().section(u'.', 0, 0);
        const QString ending = named.fileName().mid(stem.size());
        WriteFile(named.dir().filePath(stem + QStringLiteral("@2x") + ending),
                  PictureBytes("bmp", {{8, 8}}, qRgb(220, 40, 40)));
    }

    TWebView view;
    view.resize(200, 150);
    view.show();
    THelpWindow help;
    help.resize(200, 150);
    int shown = 0;
    for (const QString& address : addresses)
        for (const char* first : kWays)
            for (const char* second : kWays) {
                const QString named = QString::fromLatin1(first).arg(address) + QString::fromLatin1(second).arg(address);
                const QByteArray html = "<html><head></head><body><p><a title=\"" + named.toHtmlEscaped().toUtf8() +
                                        "\">titled</a></p><p>page</p>" + named.toUtf8() + "</body></html>";
                // A name of its own: the help window does not read the page it shows again.
                const QString page = pages.filePath(QStringLiteral("page%1.html").arg(shown));
                WriteFile(page, html);
                view.Navigate(page);
                view.grab();
                HoverTheTitle(view, named);
                DrawAtAScaleOf2(view);
                ASSERT_TRUE(help.ShowPage(QUrl::fromLocalFile(page)));
                help.Browser->grab();
                HoverTheTitle(*help.Browser, named);
                DrawAtAScaleOf2(*help.Browser);
                ++shown;
                for (const std::string& opened : pipes.Opened())
                    ADD_FAILURE() << "Qt opened " << opened << " for the page " << html.constData();
            }
    help.close();
    EXPECT_EQ(shown, int(addresses.size() * std::size(kWays) * std::size(kWays)));
    QDir::setCurrent(before);
    ResetContext();
}
