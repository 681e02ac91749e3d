// The maker's links of a device class: stored per class, shown in the dialog, the first
// non-empty one opened in the browser view; and the browser view against a local web server.
#include "hardware/HardwareTestSupport.h"

#include "common/OpenWatch.h"
#include "common/PictureFiles.h"
#include "hardware/framework/device/BtHardware.h"
#include "hardware/framework/device/HerstellerDlg.h"
#include "platform/IniFile.h"
#include "platform/ModalDialogs.h"
#include "platform/PictureStore.h"
#include "widgets/WebView.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

namespace {

class MakerLinksTest : public HardwareFixture {
protected:
    QString LinksFile() const { return dir.filePath(QStringLiteral("HardwareLinks.ini")); }
    // A local page whose text names it.
    QString Page(const QString& name)
    {
        const QString path = dir.filePath(name + QStringLiteral(".html"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<html><body><p>Seite %1</p></body></html>").arg(name).toUtf8());
        return QUrl::fromLocalFile(path).toString();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(MakerLinksTest, AClassWithoutLinksShowsNothingAndGetsItsSectionOnClosing)
{
    auto lpt = CreateHardwareComponent(QStringLiteral("TLPTInterface"));
    TIniFile links(LinksFile());
    TScopedDialogResponder dialogs;
    QStringList shown;
    QString address = QStringLiteral("unset");
    dialogs.Answer([&](QDialog& dialog) {
        auto& d = static_cast<THerstellerDlg&>(dialog);
        d.show();
        shown = {d.LinkEdit1->text(), d.LinkEdit2->text(), d.LinkEdit3->text()};
        address = d.WebBrowser1->Address().toString();
        d.close();
        return 1;
    });
    ShowManufacturerLinksOf(*lpt, &links);
    EXPECT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(shown, QStringList({QString(), QString(), QString()}));
    EXPECT_TRUE(address.isEmpty());
    TIniFile reread(LinksFile());
    EXPECT_TRUE(reread.SectionExists(QStringLiteral("TLPTInterface")));
    EXPECT_TRUE(reread.ValueExists(QStringLiteral("TLPTInterface"), QStringLiteral("Link3")));
}

TEST_F(MakerLinksTest, TheFirstLinkSetOpensAtOnceAndEachButtonOpensItsField)
{
    auto lpt = CreateHardwareComponent(QStringLiteral("TLPTInterface"));
    lpt->Interface->Name = QStringLiteral("Parallel\rport");
    const QString second = Page(QStringLiteral("zwei"));
    const QString third = Page(QStringLiteral("drei"));
    TIniFile links(LinksFile());
    links.WriteString(QStringLiteral("TLPTInterface"), QStringLiteral("Link2"), second);
    TScopedDialogResponder dialogs;
    QString title, opened, openedText, afterButton, afterButtonText;
    dialogs.Answer([&](QDialog& dialog) {
        auto& d = static_cast<THerstellerDlg&>(dialog);
        d.show();
        title = d.windowTitle();
        opened = d.WebBrowser1->Address().toString();
        openedText = d.WebBrowser1->toPlainText();
        d.LinkEdit3->setText(third);  // the user's edit is kept
        d.Button3->click();
        afterButton = d.WebBrowser1->Address().toString();
        afterButtonText = d.WebBrowser1->toPlainText();
        return 1;
    });
    ShowManufacturerLinksOf(*lpt, &links);
    EXPECT_EQ(title, QStringLiteral("Parallel port"));
    EXPECT_EQ(opened, second);
    EXPECT_TRUE(openedText.contains(QStringLiteral("Seite zwei"))) << openedText.toStdString();
    EXPECT_EQ(afterButton, third);
    EXPECT_TRUE(afterButtonText.contains(QStringLiteral("Seite drei")));
    EXPECT_EQ(links.ReadString(QStringLiteral("TLPTInterface"), QStringLiteral("Link3"), {}), third);
}

TEST_F(MakerLinksTest, DevicesOfOneClassShareTheirLinksAndOtherClassesDoNot)
{
    auto first = CreateHardwareComponent(QStringLiteral("TLPTInterface"));
    auto second = CreateHardwareComponent(QStringLiteral("TLPTInterface"));
    auto other = CreateHardwareComponent(QStringLiteral("TwPort"));
    ASSERT_TRUE(other && other->Interface);
    TIniFile links(LinksFile());
    TScopedDialogResponder dialogs;
    QStringList seen;
    dialogs.Answer([&](QDialog& dialog) {
        static_cast<THerstellerDlg&>(dialog).LinkEdit1->setText(QStringLiteral("www.example.com"));
        return 1;
    });
    for (int k = 0; k < 2; ++k) {
        dialogs.Answer([&](QDialog& dialog) {
            seen << static_cast<THerstellerDlg&>(dialog).LinkEdit1->text();
            return 1;
        });
    }
    ShowManufacturerLinksOf(*first, &links);
    ShowManufacturerLinksOf(*second, &links);
    ShowManufacturerLinksOf(*other, &links);
    EXPECT_EQ(seen, QStringList({QStringLiteral("www.example.com"), QString()}));
}

TEST(WebViewTest, ShowsAServedPageAndSaysWhyWhenTheServerIsGone)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            const QByteArray body = "<html><body><h1>Datenblatt</h1><a href=\"/b\">b</a></body></html>";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                          "Connection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    });
    TWebView view;
    // Navigates and waits for the page (or the failure) to be shown; false on a time-out.
    bool ok = false;
    auto open = [&view, &ok](const QString& address) {
        QEventLoop loop;
        bool shown = false;
        auto connection = QObject::connect(&view, &TWebView::PageShown, &loop, [&](const QUrl&, bool good) {
            shown = true;
            ok = good;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        view.Navigate(address);
        if (!shown)
            loop.exec();
        QObject::disconnect(connection);
        return shown;
    };
    ASSERT_TRUE(open(QStringLiteral("http://127.0.0.1:%1/a").arg(server.serverPort())));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Datenblatt")));

    const quint16 port = server.serverPort();
    server.close();
    ASSERT_TRUE(open(QStringLiteral("http://127.0.0.1:%1/a").arg(port)));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Die Seite kann nicht angezeigt werden.")));
    EXPECT_FALSE(view.Loading());

    view.Navigate(QStringLiteral("ftp://127.0.0.1/x"));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Diese Adresse kann hier nicht geöffnet werden.")));
}

namespace {

// The view with its reading of pictures and style sheets in reach.
class TWebViewProbe : public TWebView {
public:
    using TWebView::loadResource;
};

} // namespace

// A page from the network reads no local file (a picture it names could be any file or a
// device); a local page reads the regular files it names, and no device, and its pictures by
// their content, whatever their names end with.
TEST(WebViewTest, OnlyALocalPageReadsLocalFilesAndOnlyRegularOnes)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    const QString sheet = dir.filePath(QStringLiteral("s.css"));
    const QByteArray css = "p { color: red }";
    for (const auto& [name, bytes] : {std::pair{picture, PictureBytes("bmp", {QSize(3, 2)}, 0xFF0000)},
                                      std::pair{sheet, css}}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QString page = dir.filePath(QStringLiteral("page.html"));
    QFile html(page);
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write("<html><body><p>Seite</p></body></html>");
    html.close();

    TWebViewProbe view;
    view.Navigate(page);
    // What a page names and cannot have is answered all the same (with a clear dot, no bytes):
    // Qt would read an unanswered name itself.
    // A picture is decoded away from the window: asked again once it came.
    const auto shown = [&view](int type, const QString& name) {
        view.loadResource(type, QUrl::fromLocalFile(name));
        PictureStore().WaitForDecodes();
        const QVariant resource = view.loadResource(type, QUrl::fromLocalFile(name));
        return type == QTextDocument::ImageResource ? QVariant(resource.value<QImage>().size())
                                                    : QVariant(resource.toByteArray());
    };
    const QVariant none = QSize(1, 1);
    EXPECT_EQ(shown(QTextDocument::ImageResource, picture), QSize(3, 2));
    EXPECT_EQ(shown(QTextDocument::StyleSheetResource, sheet), css);
    EXPECT_EQ(shown(QTextDocument::ImageResource, QStringLiteral("/dev/null")), none);
    EXPECT_EQ(shown(QTextDocument::StyleSheetResource, QStringLiteral("/dev/null")), QByteArray());
    for (const auto& [format, bytes] : {std::pair{"JPEG", PictureBytes("jpeg", {QSize(4, 5)}, 0xFF)},
                                        std::pair{"GIF", GifBytes(QSize(4, 5), 0xFF)},
                                        std::pair{"PNG", PictureBytes("png", {QSize(4, 5)}, 0xFF)},
                                        std::pair{"SVG", SvgNaming({})}}) {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        view.Navigate(page);  // a page's answers stand while it is shown: the page again
        EXPECT_EQ(shown(QTextDocument::ImageResource, picture),
                  qstrcmp(format, "JPEG") == 0 || qstrcmp(format, "GIF") == 0 ? QVariant(QSize(4, 5)) : none)
            << format;
    }
    view.Navigate(QStringLiteral("http://127.0.0.1:9/page.html"));
    EXPECT_EQ(shown(QTextDocument::ImageResource, picture), none);
    EXPECT_EQ(shown(QTextDocument::StyleSheetResource, sheet), QByteArray());
    // A link of a page from the network to a local page is not followed.
    emit view.anchorClicked(QUrl::fromLocalFile(page));
    EXPECT_NE(view.toPlainText().trimmed(), QStringLiteral("Seite"));
    // A pipe named as a page is not read (it would hold the window).
    const QString pipe = dir.filePath(QStringLiteral("pipe.html"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    view.Navigate(pipe);
    EXPECT_FALSE(view.toPlainText().isEmpty());
    view.Navigate(page);
    EXPECT_EQ(view.toPlainText().trimmed(), QStringLiteral("Seite"));
}

// A local page is shown as HTML or as text by its name's ending, as the browser element shows
// it; one larger than the view takes shows why (a reason that names the file), none of it.
TEST(WebViewTest, ALocalPageIsShownByItsEndingAndOneTooLargeSaysWhy)
{
    QTemporaryDir dir;
    const QByteArray html = "<p>Seite</p>";
    const struct {
        const char* name;
        QByteArray bytes;
        QString shown;  // the view's text; for the large page what it holds
    } cases[] = {
        {"page.xhtml", html, QStringLiteral("Seite")},
        {"page.SHTML", html, QStringLiteral("Seite")},
        {"page.txt", html, QString::fromLatin1(html)},
        {"big.html", QByteArray(8 * 1024 * 1024 + 1, 'x'), QStringLiteral("big.html")},
    };
    for (const auto& c : cases) {
        const QString name = dir.filePath(QString::fromLatin1(c.name));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        TWebView view;
        view.Navigate(name);
        const QString text = view.toPlainText();
        if (c.bytes == html)
            EXPECT_EQ(text.trimmed().toStdString(), c.shown.toStdString()) << c.name;
        else
            EXPECT_TRUE(text.contains(c.shown) && !text.contains(QStringLiteral("xxxx"))) << text.left(200).toStdString();
    }
}

// A local page naming a pipe and a link to a terminal (standing in for a serial line), by their
// full names, in each way a page's HTML or style sheet names a picture or a style sheet, or
// inside an SVG picture (under a picture's name, or in a data: address): showing the page opens
// neither.
TEST(WebViewTest, ALocalPageOpensNoPipeOrTerminalItsPicturesOrStyleSheetsName)
{
    const char* const kPages[] = {
        "<img src=\"%1\"><img src=\"%2\">",
        "<body background=\"%1\"><table background=\"%2\"><tr><td>x</td></tr></table></body>",
        "<p style=\"background-image: url(%1)\">x</p><p style=\"background-image: url(%2)\">y</p>",
        "<head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"%2\"></head>",
        "<head><style>@import \"%1\"; @import url(%2);</style></head>",
        "<img src=\"logo.bmp\">",
        "<img src=\"data:image/svg+xml;base64,%3\">",
    };
    for (const char* html : kPages) {
        QTemporaryDir dir;
        TOpenWatch watch(dir.filePath(QStringLiteral("pipe.bmp")));
        const QString pipe = dir.filePath(QStringLiteral("pipe.bmp"));
        const QString line = dir.filePath(QStringLiteral("line.bmp"));
        ASSERT_TRUE(QFile::link(watch.Terminal(), line));
        const QByteArray svg = SvgNaming({pipe, line});
        const QString page = dir.filePath(QStringLiteral("page.html"));
        for (const auto& [name, bytes] :
             {std::pair{page, QString::fromLatin1(html)
                                  .replace(QLatin1String("%1"), pipe)
                                  .replace(QLatin1String("%2"), line)
                                  .replace(QLatin1String("%3"), QString::fromLatin1(svg.toBase64()))
                                  .toUtf8()},
              std::pair{dir.filePath(QStringLiteral("logo.bmp")), svg}}) {
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        TWebView view;
        view.resize(300, 300);
        view.Navigate(page);
        view.grab();
        QTest::qWait(50);
        EXPECT_FALSE(watch.PipeOpened()) << html;
        EXPECT_FALSE(watch.TerminalOpened()) << html;
    }
}
