// The browser element and component with the real browser engine against a web server of the
// test's own on the loopback: the home page is shown and reported, a link followed on the page
// is reported, and with the server gone the view shows the failure and the circuit runs on. A
// local page is shown under its address, reads no other file and is read again on "|RFR"; a
// local address that is a pipe or a terminal is not opened. An action on the panel's own pages,
// refused by the web server, is sent again neither by "|RFR" nor by "|BCK" and "|FWD", nor by
// the reload a person takes from the view's own context menu; "/BSY" falls after a step refused.
// A step with no entry to go to leaves a page that reloads itself reloading.
// The engine runs without its sandbox and without graphics hardware (flags set before it
// starts), and script dialogs of the pages stay hidden. It runs as a test of its own
// (CMakeLists.txt, media_webengine_browser, which sets TAVRINOL_WEBENGINE_TEST): under the
// address sanitizer the engine needs one check off that the other tests keep.

#include "components/media/MediaTestSupport.h"

#include "components/media/Browser.h"
#include "frontpanel/elements/media/BrowserControl.h"
#include "frontpanel/elements/media/WebBrowser.h"

#include "common/OpenWatch.h"
#include "common/ShownCharacters.h"

#include "WebServer.h"
#include "frontpanel/web/WebLinkSecurity.h"
#include "frontpanel/web/WebPublishing.h"
#include "widgets/PlainText.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHelpEvent>
#include <QMenu>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrl>

namespace {

// Serves four pages: "/" (titled, with a script dialog), "/klick" (follows its link to "/zwei"
// by itself), "/zwei" and "/neu" (reloads itself every second), and "/titel" (the test's own
// page, `titled`); counts what it is asked for.
class TPageServer {
public:
    TPageServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(*socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
    }
    void Close() { m_server.close(); }
    QHash<QByteArray, int> asked;  // requests by path
    QByteArray titled;

private:
    void Answer(QTcpSocket& socket)
    {
        const QByteArray request = socket.readAll();
        const QByteArray path = request.split(' ').value(1);
        ++asked[path];
        QByteArray body;
        if (path == "/neu")
            body = "<html><head><title>Neu</title><meta http-equiv=\"refresh\" content=\"1\"></head>"
                   "<body><p>Neu</p></body></html>";
        else if (path == "/")
            body = "<html><head><title>Erste Seite</title></head><body><p>Eins</p>"
                   "<script>alert('Hallo');</script></body></html>";
        else if (path == "/klick")
            body = "<html><head><title>Klick</title></head><body><a id=\"l\" href=\"/zwei\">weiter</a>"
                   "<script>window.onload = function() { document.getElementById('l').click(); };"
                   "</script></body></html>";
        else if (path == "/titel")
            body = titled;
        else if (path == "/zwei")
            body = "<html><head><title>Zweite Seite</title></head><body><p>Zwei</p></body></html>";
        const QByteArray status = body.isEmpty() ? "404 Not Found" : "200 OK";
        socket.write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n"
                     "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\n\r\n" + body);
        socket.disconnectFromHost();
    }
    QTcpServer m_server;
};

// A front panel of the test's own on the web server's link: it proves the secret, gives its
// name, answers every page with one line and keeps what the server sent it.
class TLinkedPanel {
public:
    TLinkedPanel(quint16 linkPort, const QByteArray& secret)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this, secret] {
            const qsizetype pages = heard.count("FPL=");
            heard += m_socket.readAll();
            if (m_nonce.isEmpty() && heard.contains('\n')) {
                const QByteArray serverNonce = heard.left(heard.indexOf('\n')).split(' ').value(1);
                m_nonce = NewWebLinkNonce();
                m_socket.write(QByteArray(kWebHelloPanel) + ' ' + m_nonce + ' ' +
                               WebLinkProof(secret, TWebLinkRole::Panel, serverNonce, m_nonce) + '\n');
            }
            if (!m_named && heard.contains("Name?\n")) {
                m_named = true;
                m_socket.write("Stumm\n7\n");
            }
            for (qsizetype n = pages; n < heard.count("FPL="); ++n)
                m_socket.write("1\n<title>Seite</title><p>Seite</p>\n");
        });
        m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), linkPort);
    }
    QByteArray heard;

private:
    QTcpSocket m_socket;
    QByteArray m_nonce;
    bool m_named = false;
};

// The component's element with its home address, placed on a shown page: its view loads the
// home page.
std::unique_ptr<TFP_Browser> Placed(TBTBrowser& c, QWidget& page, const QString& home)
{
    page.resize(400, 400);
    page.show();
    std::unique_ptr<TFP_Browser> e(NewElement<TFP_Browser>(nullptr));
    e->ElementName = c.Designator();
    c.SetLink(e.get());
    e->Component = &c;
    e->HomeURL = home;
    e->setParent(&page);
    e->show();
    return e;
}

// The text source wired to the component's "$URL", for a run that starts now.
TBauteilPin* AddressSource(TBTBrowser& c, TInputs& in)
{
    in.Set(0, 0);
    TBauteilPin* address = c.Inputs[0]->Source();
    address->SetName(QStringLiteral("$T"));
    c.SimReset();
    return address;
}

class WebEngineBrowserTest : public MediaFixture {
protected:
    static void SetUpTestSuite()
    {
        // No sandbox (the tests may run as root, where the engine's sandbox refuses to start),
        // software drawing only, no proxy beyond the loopback.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                "--no-sandbox --disable-gpu --disable-gpu-compositing --no-proxy-server "
                "--disable-background-networking --disable-component-update");
    }
    void SetUp() override
    {
        MediaFixture::SetUp();
        if (!qEnvironmentVariableIsSet("TAVRINOL_WEBENGINE_TEST"))
            GTEST_SKIP() << "runs as the test media_webengine_browser";
    }
};

} // namespace

TEST_F(WebEngineBrowserTest, ShowsThePageFollowsALinkAndRunsOnWhenTheServerIsGone)
{
    TPageServer server;
    auto c = Create<TBTBrowser>();
    QWidget page;
    std::unique_ptr<TFP_Browser> e = Placed(*c, page, server.Url("/"));
    if (!e->Control()) {
        // The build makes the module beside the test program: there it must load.
        const QString module = QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral("lib%1.so").arg(QLatin1String(kBrowserModule)));
        ASSERT_FALSE(QFile::exists(module))
            << "browser module not loaded: " << BrowserModuleError().toStdString();
        GTEST_SKIP() << "no browser module beside the test program";
    }
    TInputs in(*c);
    TBauteilPin* address = AddressSource(*c, in);
    const auto busy = [&c] { return c->Outputs[0]->Value > 2.5L; };
    const auto shows = [&](const char* path, const char* title) {
        return QTest::qWaitFor(
            [&] {
                c->Calculate();
                return !busy() && c->Outputs[2]->GetPinText() == server.Url(path) &&
                       c->Outputs[1]->GetPinText() == QString::fromUtf8(title);
            },
            30000);
    };
    // The address put on the component's input: its load starts and ends.
    const auto loadEnds = [&](const QString& target) {
        address->SetPinText(target);
        bool sawBusy = false;
        return QTest::qWaitFor(
            [&] {
                c->Calculate();
                sawBusy = sawBusy || busy();
                return sawBusy && !busy();
            },
            30000);
    };
    // The home page, its script dialog kept back.
    EXPECT_TRUE(shows("/", "Erste Seite")) << c->Outputs[2]->GetPinText().toStdString();
    EXPECT_EQ(e->CurrentURL, server.Url("/"));
    // The element's picture (printing, the published page) shows the page: its text is dark
    // on the page's white.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QImage picture;
            e->PaintToBitmap(picture);
            for (int y = 4; y < picture.height() - 4; ++y)
                for (int x = 4; x < picture.width() - 4; ++x)
                    if (qGray(picture.pixel(x, y)) < 64)
                        return true;
            return false;
        },
        10000));
    // A page that follows its own link: the page it leads to is reported.
    address->SetPinText(server.Url("/klick"));
    EXPECT_TRUE(shows("/zwei", "Zweite Seite")) << c->Outputs[2]->GetPinText().toStdString();
    QStringList snapshot;
    e->WriteWebSnapshot(snapshot);
    EXPECT_EQ(snapshot.value(0), QStringLiteral("<A HREF=\"%1\">Zweite Seite</A>").arg(server.Url("/zwei")));
    // The server gone: the load ends (the view shows the engine's error page), the address
    // is the one asked for, and the steps go on.
    server.Close();
    EXPECT_TRUE(loadEnds(server.Url("/drei")));
    EXPECT_EQ(e->Control()->LocationURL(), server.Url("/drei"));
    for (int i = 0; i < 10; ++i)
        c->Calculate();
    EXPECT_FALSE(busy());

    // A local page (a file: address, as a project may name one) reads no other local file.
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    QFile secret(local.filePath(QStringLiteral("geheim.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("geheim");
    secret.close();
    QFile reader(local.filePath(QStringLiteral("seite.html")));
    ASSERT_TRUE(reader.open(QIODevice::WriteOnly));
    reader.write("<html><head><title>wartet</title></head><body><script>"
                 "var r = new XMLHttpRequest();"
                 "r.onload = function() { document.title = 'gelesen ' + r.responseText; };"
                 "r.onerror = function() { document.title = 'gesperrt'; };"
                 "try { r.open('GET', 'geheim.txt'); r.send(); } catch (x) { document.title = 'gesperrt'; }"
                 "</script></body></html>");
    reader.close();
    address->SetPinText(QUrl::fromLocalFile(reader.fileName()).toString());
    const auto settled = [&] {
        c->Calculate();
        const QString title = e->Control()->LocationName();
        return title == QStringLiteral("gesperrt") || title.startsWith(QStringLiteral("gelesen"));
    };
    EXPECT_TRUE(QTest::qWaitFor(settled, 30000)) << e->Control()->LocationName().toStdString();
    EXPECT_EQ(e->Control()->LocationName(), QStringLiteral("gesperrt"));
    // It is shown under its own address.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            c->Calculate();
            return c->Outputs[2]->GetPinText() == QUrl::fromLocalFile(reader.fileName()).toString();
        },
        10000))
        << c->Outputs[2]->GetPinText().toStdString();
    // A fall of "|RFR" reads its file again.
    ASSERT_TRUE(reader.open(QIODevice::WriteOnly));
    reader.write("<html><head><title>neu</title></head><body>neu</body></html>");
    reader.close();
    in.Set(1, 5);
    c->Calculate();
    in.Set(1, 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            c->Calculate();
            return e->Control()->LocationName() == QStringLiteral("neu");
        },
        30000))
        << e->Control()->LocationName().toStdString();

    // A local address that is a pipe or a link to a terminal (standing in for a serial line),
    // also as a page's source, is not opened: the load ends at once.
    TOpenWatch watch(local.filePath(QStringLiteral("rohr.html")));
    const QString line = local.filePath(QStringLiteral("leitung.html"));
    ASSERT_TRUE(QFile::link(watch.Terminal(), line));
    const QString pipe = QUrl::fromLocalFile(local.filePath(QStringLiteral("rohr.html"))).toString();
    for (const QString& target : {pipe, QUrl::fromLocalFile(line).toString(), QStringLiteral("view-source:") + pipe})
        EXPECT_TRUE(loadEnds(target)) << target.toStdString();
    EXPECT_FALSE(watch.PipeOpened());
    EXPECT_FALSE(watch.TerminalOpened());

    e.reset();
    c->Calculate();  // no element: nothing
}

// The title a page gives the text under the pointer: the view takes it as its own tip, which Qt
// showed as HTML, opening the pictures it names. It shows the title's characters, and the pipe
// it names as a picture is not opened.
TEST_F(WebEngineBrowserTest, APagesTitleUnderThePointerShowsItsCharacters)
{
    QTemporaryDir folder;
    TOpenWatch watch(folder.filePath(QStringLiteral("bild.png")));
    const QString title = QStringLiteral("<img src=\"%1\"><b>Pumpe</b>").arg(folder.filePath(QStringLiteral("bild.png")));
    TPageServer server;
    server.titled = "<html><head><title>Titel</title></head><body style=\"margin:0\"><p title=\"" +
                    title.toHtmlEscaped().toUtf8() +
                    "\" style=\"margin:0;height:400px;font-size:60px\">Pumpe</p></body></html>";
    auto c = Create<TBTBrowser>();
    QWidget page;
    std::unique_ptr<TFP_Browser> e = Placed(*c, page, server.Url("/titel"));
    ASSERT_NE(e->Control(), nullptr) << BrowserModuleError().toStdString();
    TInputs in(*c);
    AddressSource(*c, in);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            c->Calculate();
            return !e->Control()->Busy() && e->Control()->LocationName() == QStringLiteral("Titel");
        },
        30000));
    QWidget* view = e->Control()->Widget();
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    const QPoint at(40, 40);
    // The pointer comes to rest on the text: the engine tells the view its tip.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::mouseMove(surface, at + QPoint(view->toolTip().isEmpty() ? 1 : 0, 0));
            QTest::mouseMove(surface, at);
            return !view->toolTip().isEmpty();
        },
        30000));
    QHelpEvent rest(QEvent::ToolTip, at, surface->mapToGlobal(at));
    QApplication::sendEvent(surface, &rest);
    ASSERT_TRUE(QToolTip::isVisible());
    const_cast<QLabel*>(ShownToolTip())->grab();
    EXPECT_FALSE(Qt::mightBeRichText(QToolTip::text())) << QToolTip::text().toStdString();
    EXPECT_EQ(QToolTip::text().remove(QChar(kNoWidthJoiner)).toStdString(), title.toStdString());
    QToolTip::hideText();
    EXPECT_FALSE(watch.PipeOpened());
}

namespace {

// The panel's own published pages in the view, served by the web server with no front panel
// linked, and known as the panel's own (as a link told it before); the component's element
// shows the home page, then a click on page 2, which the server refuses: its answer stands in
// the view's history after the home page (and after page 2 itself, when the click is made
// there). Link() links a front panel of the test's own; ShowAndLink() does both.
class TRefusedClick {
public:
    explicit TRefusedClick(std::unique_ptr<TBTBrowser> component)
        : c(std::move(component))
    {
    }
    ~TRefusedClick()
    {
        e.reset();
        ResetWebState();
    }
    // False (with the failure recorded) when the server or the browser module is missing.
    bool Show(bool onItsPage = false)
    {
        if (!data.isValid())
            return false;
        options.LinkPort = 0;
        options.HttpPort = 0;
        options.DataFolder = data.path();
        LoadOrCreateWebLinkSecret(WebLinkSecretFile(options.DataFolder), &options.Secret);
        server = std::make_unique<TWebServer>(options);
        if (!server->Listen()) {
            ADD_FAILURE() << "the web server does not listen";
            return false;
        }
        ResetWebState();
        WebState().PageAddress = server->PageAddress();
        home = server->PageAddress();
        click = home + QStringLiteral("Details?ClientNo=0&FPLNo=2&Control=MainModul.S1&Action=2");
        clickPage = home + QStringLiteral("Front?ClientNo=0&FPLNo=2");
        e = Placed(*c, page, home);
        if (!e->Control()) {
            ADD_FAILURE() << BrowserModuleError().toStdString();
            return false;
        }
        in = std::make_unique<TInputs>(*c);
        address = AddressSource(*c, *in);
        EXPECT_TRUE(Shows(home, "TvWebServer")) << Shown();
        if (onItsPage) {
            address->SetPinText(clickPage);
            EXPECT_TRUE(Shows(clickPage, "TvWebServer")) << Shown();
        }
        address->SetPinText(click);
        EXPECT_TRUE(Shows(click, "TvWebServer")) << Shown();
        return !testing::Test::HasFailure();
    }
    bool ShowAndLink(bool onItsPage = false) { return Show(onItsPage) && Link(); }
    bool Link()
    {
        QObject::connect(server.get(), &TWebServer::PanelReady, server.get(), [this] { linked = true; });
        panel = std::make_unique<TLinkedPanel>(server->LinkPort(), options.Secret);
        return QTest::qWaitFor([this] { return linked; }, 30000);
    }
    // The view shows the address with the title, its load ended.
    bool Shows(const QString& target, const char* title)
    {
        return QTest::qWaitFor(
            [&] {
                c->Calculate();
                return !e->Control()->Busy() && e->Control()->LocationURL() == target &&
                       e->Control()->LocationName() == QString::fromUtf8(title);
            },
            30000);
    }
    std::string Shown() const
    {
        return e->Control()->LocationURL().toStdString() + " \"" + e->Control()->LocationName().toStdString() + '"';
    }
    void Fall(int input)
    {
        in->Set(input, 5);
        c->Calculate();
        in->Set(input, 0);
        c->Calculate();
    }
    bool Busy() const { return c->Outputs[0]->Value > 2.5L; }

    std::unique_ptr<TBTBrowser> c;
    QTemporaryDir data;
    TWebServerOptions options;
    std::unique_ptr<TWebServer> server;
    QString home, click, clickPage;
    QWidget page;
    std::unique_ptr<TFP_Browser> e;
    std::unique_ptr<TInputs> in;
    TBauteilPin* address = nullptr;
    std::unique_ptr<TLinkedPanel> panel;
    bool linked = false;
};

} // namespace

// A step through the history with no entry to go to leaves the page as it is: a page that
// reloads itself goes on doing so.
TEST_F(WebEngineBrowserTest, AStepWithNoEntryLeavesAPageThatReloadsItself)
{
    TPageServer server;
    auto c = Create<TBTBrowser>();
    QWidget page;
    std::unique_ptr<TFP_Browser> e = Placed(*c, page, server.Url("/neu"));
    ASSERT_TRUE(e->Control()) << BrowserModuleError().toStdString();
    TInputs in(*c);
    AddressSource(*c, in);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            c->Calculate();
            return !e->Control()->Busy() && e->Control()->LocationName() == QLatin1String("Neu");
        },
        30000));
    for (const int input : {3, 4}) {  // "|FWD", "|BCK"
        in.Set(input, 5);
        c->Calculate();
        in.Set(input, 0);
        c->Calculate();
        const int before = server.asked.value("/neu");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                c->Calculate();
                return server.asked.value("/neu") >= before + 2;
            },
            10000))
            << input << ": asked " << server.asked.value("/neu") - before << " times";
        EXPECT_EQ(e->Control()->LocationURL(), server.Url("/neu"));
    }
}

// Once a panel links, "|RFR" on the refused click's answer shows the page the click was made
// on, and "|BCK" and "|FWD" pass over it, so that the click reaches the panel only when it is
// made anew.
TEST_F(WebEngineBrowserTest, AnActionOnThePanelsPagesIsSentAgainByNoReloadOrHistoryStep)
{
    TRefusedClick view(Create<TBTBrowser>());
    ASSERT_TRUE(view.ShowAndLink());
    view.Fall(1);
    EXPECT_TRUE(view.Shows(view.clickPage, "Seite")) << view.Shown();
    view.Fall(4);
    EXPECT_TRUE(view.Shows(view.home, "Seite")) << view.Shown();
    view.Fall(3);
    EXPECT_TRUE(view.Shows(view.clickPage, "Seite")) << view.Shown();
    EXPECT_FALSE(view.panel->heard.contains("Action!")) << view.panel->heard.toStdString();

    // The click made anew reaches the panel, once.
    view.Fall(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.panel->heard.contains("Action!"); }, 30000));
    EXPECT_TRUE(view.Shows(view.home + QStringLiteral("Front?ClientNo=%1&FPLNo=2").arg(view.server->ClientNumber()),
                           "Seite"))
        << view.Shown();
    EXPECT_EQ(view.panel->heard.count("Action!"), 1) << view.panel->heard.toStdString();
}

// The view's own reload, as a person takes it from the view's context menu, on the refused
// click's answer once a panel links: the page the click was made on is shown, and the click
// does not reach the panel.
TEST_F(WebEngineBrowserTest, TheViewsOwnReloadSendsNoActionAgain)
{
    TRefusedClick view(Create<TBTBrowser>());
    ASSERT_TRUE(view.ShowAndLink());
    QWidget* shown = view.e->Control()->Widget();
    // A right click on the page opens the view's menu.
    QWidget* target = shown->focusProxy() ? shown->focusProxy() : shown;
    QTest::mouseClick(target, Qt::RightButton, {}, target->rect().center());
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                    menu = m;
            return menu != nullptr;
        },
        30000));
    // Its entry "Reload" is the page's own reload action.
    QStringList texts;
    QAction* reload = nullptr;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        if (action->text().remove(u'&') == QLatin1String("Reload"))
            reload = action;
    }
    ASSERT_TRUE(reload) << texts.join(u'|').toStdString();
    reload->trigger();
    menu->close();
    EXPECT_TRUE(view.Shows(view.clickPage, "Seite")) << view.Shown();
    EXPECT_FALSE(view.panel->heard.contains("Action!")) << view.panel->heard.toStdString();
}

// A history step refused, "/BSY" falls: "|FWD" onto the refused click's answer, with no entry
// beyond it, and "|BCK" before the first entry leave the view where it is; "/BSY" is high in
// the step that commands the step and low once the view is idle, as after any load.
TEST_F(WebEngineBrowserTest, BusyFallsAfterARefusedHistoryStep)
{
    TRefusedClick view(Create<TBTBrowser>());
    ASSERT_TRUE(view.ShowAndLink());
    view.Fall(4);
    ASSERT_TRUE(view.Shows(view.home, "Seite")) << view.Shown();
    for (const int input : {3, 4}) {
        view.Fall(input);
        EXPECT_TRUE(view.Busy()) << input;
        // Settled: low, and still low a second of steps later; the view where it was.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                view.c->Calculate();
                return !view.Busy();
            },
            10000))
            << input;
        for (int step = 0; step < 50; ++step) {
            QTest::qWait(20);
            view.c->Calculate();
        }
        EXPECT_FALSE(view.Busy()) << input;
        EXPECT_EQ(view.e->Control()->LocationURL(), view.home) << input;
    }
    EXPECT_FALSE(view.panel->heard.contains("Action!")) << view.panel->heard.toStdString();
}

// A click made on page 2 and refused, and page 2 shown again by "|RFR" once a panel links: the
// page stands on both sides of the click's entry. "|BCK" passes over the click to page 2 as it
// was before the click, and once more to the home page, as a person going back expects.
TEST_F(WebEngineBrowserTest, BackPassesOverARefusedClickBetweenTwoEntriesOfItsPage)
{
    TRefusedClick view(Create<TBTBrowser>());
    ASSERT_TRUE(view.ShowAndLink(true));
    view.Fall(1);
    ASSERT_TRUE(view.Shows(view.clickPage, "Seite")) << view.Shown();
    view.Fall(4);
    for (int step = 0; step < 100; ++step) {
        QTest::qWait(20);
        view.c->Calculate();
    }
    EXPECT_TRUE(view.Shows(view.clickPage, "Seite")) << view.Shown();
    view.Fall(4);
    EXPECT_TRUE(view.Shows(view.home, "Seite")) << view.Shown();
    EXPECT_FALSE(view.panel->heard.contains("Action!")) << view.panel->heard.toStdString();
}
