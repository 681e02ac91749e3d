// The web-server program's parts, in-process and over real loopback sockets: the request
// parser's limits, pages, clicks and forms passed through to a linked front panel, the
// pictures' folder, and what a browser may send wrongly.

#include "WebTestSupport.h"

#include "HttpRequest.h"
#include "LinkPeer.h"
#include "WebServer.h"
#include "frontpanel/web/WebLinkSecurity.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QLabel>
#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct THttpReply {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

THttpReply Reply(const QByteArray& data)
{
    THttpReply reply;
    const qsizetype split = data.indexOf("\r\n\r\n");
    reply.head = data.left(split);
    reply.body = split < 0 ? QByteArray() : data.mid(split + 4);
    const QList<QByteArray> first = data.left(data.indexOf("\r\n")).split(' ');
    if (first.size() >= 2)
        reply.status = first[1].toInt();
    return reply;
}

// Sends the raw bytes and reads the reply until the server closes the connection.
THttpReply Http(quint16 port, const QByteArray& raw)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    QByteArray data;
    bool closed = false;
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { data += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [&] { closed = true; });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &socket, [&] { closed = true; });
    socket.write(raw);
    EXPECT_TRUE(WaitFor([&] { return closed; })) << raw.toStdString();
    data += socket.readAll();
    return Reply(data);
}

THttpReply Get(quint16 port, const QByteArray& target)
{
    return Http(port, "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
}

// A browser as far as the published pages go: it loads an address and follows a redirect, and
// when the page's time passes it loads again what the page asks to be loaded again, by a
// "Refresh" header or a meta refresh, as browsers do. Its requests run in the event loop, so
// that several browsers can wait at once.
class TRefreshingBrowser {
public:
    explicit TRefreshingBrowser(quint16 port)
        : m_port(port)
    {
    }
    // Starts loading the target; Shown() once its page (after any redirect) came.
    void Open(const QByteArray& target)
    {
        address = target;
        m_shown = false;
        auto* socket = new QTcpSocket(&m_sockets);
        auto data = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, data] { *data += socket->readAll(); });
        const auto ended = [this, socket, data] {
            if (socket->property("ended").toBool())
                return;
            socket->setProperty("ended", true);
            *data += socket->readAll();
            socket->deleteLater();
            page = Reply(*data);
            static const QRegularExpression location(QStringLiteral("^Location: (\\S+)"),
                                                     QRegularExpression::MultilineOption);
            const QRegularExpressionMatch redirect = location.match(QString::fromUtf8(page.head));
            if (page.status == 303 && redirect.hasMatch())
                Open(redirect.captured(1).toUtf8());
            else
                m_shown = true;
        };
        QObject::connect(socket, &QTcpSocket::disconnected, socket, ended);
        QObject::connect(socket, &QTcpSocket::errorOccurred, socket, ended);
        socket->connectToHost(QHostAddress(QHostAddress::LocalHost), m_port);
        socket->write("GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
    }
    bool Shown() const { return m_shown; }
    const THttpReply& Load(const QByteArray& target)
    {
        Open(target);
        EXPECT_TRUE(WaitFor([this] { return m_shown; })) << target.toStdString();
        return page;
    }
    // What the page shown asks to be loaded again: the address a refresh names, else the page
    // itself; nothing when it asks nothing.
    std::optional<QByteArray> Refresh() const
    {
        static const QRegularExpression header(
            QStringLiteral("^Refresh:\\s*\\d+\\s*(?:;\\s*url=(\\S*))?"),
            QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression meta(
            QStringLiteral("<meta\\s+http-equiv=\"?refresh\"?\\s+content=\"\\s*\\d+\\s*(?:;\\s*url=([^\"]*))?\""),
            QRegularExpression::CaseInsensitiveOption);
        for (const QRegularExpressionMatch& match :
             {header.match(QString::fromUtf8(page.head)), meta.match(QString::fromUtf8(page.body))})
            if (match.hasMatch())
                return match.captured(1).isEmpty() ? address : match.captured(1).toUtf8();
        return std::nullopt;
    }
    // The page's time passes: it is loaded again, when it asks so; false when it asks nothing.
    bool Wait()
    {
        const std::optional<QByteArray> again = Refresh();
        if (again)
            Load(*again);
        return bool(again);
    }

    QByteArray address;  // of the page shown or being loaded
    THttpReply page;

private:
    quint16 m_port;
    QObject m_sockets;
    bool m_shown = false;
};

// A click and a form, on the elements S1 and N2.
const QByteArray kWebActions[] = {"/Details?ClientNo=1&FPLNo=0&Control=MainModul.S1&Action=2",
                                  "/Submit?Client1.FPL0.MainModul.N2=5"};

sockaddr_in Loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A plain connection to the loopback port, made by the kernel whether or not the server runs;
// -1 when refused.
int Connect(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

quint16 LocalPort(int fd)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// Ends a connection with a reset instead of a close.
void Reset(int fd)
{
    const linger now{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(fd);
}

bool Readable(int fd)
{
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1;
}

// Runs body in a child process as user "nobody" (needs root); its result is the exit status.
pid_t AsNobody(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(body());
    }
    return child;
}

int ExitStatus(pid_t child)
{
    int status = 0;
    if (child <= 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class WebServerTest : public WebFixture {
protected:
    void SetUp() override
    {
        WebFixture::SetUp();
        // The front panel and the server share the folder and with it the link's secret.
        WebLinkConfig().DataFolder = dir.path() + QStringLiteral("/served/");
        ASSERT_TRUE(Start(Options()));
    }
    TWebServerOptions Options() const
    {
        TWebServerOptions options;
        options.LinkPort = 0;
        options.HttpPort = 0;
        options.DataFolder = WebLinkConfig().DataFolder;
        LoadOrCreateWebLinkSecret(WebLinkSecretFile(options.DataFolder), &options.Secret);
        return options;
    }
    bool Start(const TWebServerOptions& options)
    {
        server = std::make_unique<TWebServer>(options);
        QString error;
        const bool ok = server->Listen(&error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }
    // A connection of the test's own on the link port, once the server has greeted it; the
    // server's nonce.
    QByteArray Greeted(QTcpSocket& socket)
    {
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), server->LinkPort());
        EXPECT_TRUE(WaitFor([&] { return socket.canReadLine(); }));
        const QList<QByteArray> hello = socket.readLine().trimmed().split(' ');
        EXPECT_EQ(hello.value(0), QByteArray(kWebHelloServer));
        return hello.value(1);
    }
    static void Prove(QTcpSocket& socket, const QByteArray& secret, const QByteArray& serverNonce)
    {
        const QByteArray nonce = NewWebLinkNonce();
        socket.write(QByteArray(kWebHelloPanel) + ' ' + nonce + ' ' +
                     WebLinkProof(secret, TWebLinkRole::Panel, serverNonce, nonce) + '\n');
    }
    // A "front panel" of the test's own on the link port; proves itself with the secret given.
    std::unique_ptr<QTcpSocket> RawPanel(const QByteArray& secret)
    {
        auto socket = std::make_unique<QTcpSocket>();
        Prove(*socket, secret, Greeted(*socket));
        return socket;
    }
    void TearDown() override
    {
        window->StopWebServer();
        server.reset();
        WebFixture::TearDown();
    }
    void Link()
    {
        bool ready = false;
        QObject::connect(server.get(), &TWebServer::PanelReady, server.get(), [&] { ready = true; });
        WebLinkConfig().Port = server->LinkPort();
        window->StartWebServer();
        ASSERT_TRUE(WaitFor([&] { return ready; }));
    }
    quint16 Port() const { return server->HttpPort(); }
    // A front panel of the test's own that gives its name and then answers only what the test
    // writes; what the server sent it is added to heard.
    void NamedPanel(std::unique_ptr<QTcpSocket>& panel, QByteArray& heard)
    {
        bool ready = false;
        QObject::connect(server.get(), &TWebServer::PanelReady, server.get(),
                         [&] { ready = true; });
        panel = RawPanel(Options().Secret);
        ASSERT_TRUE(WaitFor([&] {
            heard += panel->readAll();
            return heard.contains("Name?\n");
        }));
        panel->write("Stumm\n7\n");
        ASSERT_TRUE(WaitFor([&] { return ready; }));
    }
    // Browsers whose request has been read and who still wait for the answer.
    int Taken() const
    {
        int n = 0;
        for (const QTcpSocket* socket : server->findChildren<QTcpSocket*>())
            n += socket->property("tvDone").toBool() &&
                 socket->state() == QAbstractSocket::ConnectedState;
        return n;
    }
    // Browsers refused an action follow no refresh once a panel is linked, and no action
    // reached the elements.
    void ExpectNotSentAgain(const std::vector<std::unique_ptr<TRefreshingBrowser>>& acting,
                            std::initializer_list<const TWebProbe*> elements)
    {
        for (const auto& browser : acting) {
            const QByteArray action = browser->address;
            EXPECT_FALSE(browser->Wait()) << action.toStdString();
        }
        EXPECT_EQ(Get(Port(), "/Front?FPLNo=0").status, 200);  // anything sent has arrived
        for (const TWebProbe* e : elements)
            EXPECT_TRUE(e->Log.isEmpty())
                << e->ElementName.toStdString() << ": " << e->Log.join(u',').toStdString();
    }

    std::unique_ptr<TWebServer> server;
};

}  // namespace

TEST(HttpRequestTest, HeadsAreParsedWithinLimits)
{
    struct Case {
        QByteArray raw;
        THttpParse result;
    };
    const Case cases[] = {
        {"GET /Front?FPLNo=1 HTTP/1.1\r\nHost: x\r\n\r\n", THttpParse::Complete},
        {"GET / HTTP/1.0\n\n", THttpParse::Complete},
        {"GET /Front HTTP/1.1\r\nHost: x\r\n", THttpParse::Incomplete},
        {"GET /a b HTTP/1.1\r\n\r\n", THttpParse::Bad},
        {"get / HTTP/1.1\r\n\r\n", THttpParse::Bad},
        {"GET Front HTTP/1.1\r\n\r\n", THttpParse::Bad},
        {"GET / HTTP/2.0\r\n\r\n", THttpParse::Bad},
        {"GET / HTTP/1.1\r\nno colon\r\n\r\n", THttpParse::Bad},
        {"GET /\x01 HTTP/1.1\r\n\r\n", THttpParse::Bad},
        {"\r\n\r\n", THttpParse::Bad},
        {"GET /" + QByteArray(kHttpLongestTarget, 'a') + " HTTP/1.1\r\n\r\n", THttpParse::TargetTooLong},
        {"GET /" + QByteArray(kHttpLongestTarget - 1, 'a') + " HTTP/1.1\r\n\r\n", THttpParse::Complete},
        {"GET / HTTP/1.1\r\nX: " + QByteArray(kHttpLongestHead, 'a') + "\r\n\r\n", THttpParse::TooLarge},
        {QByteArray(kHttpLongestHead + 1, 'G'), THttpParse::TooLarge},
    };
    for (const Case& c : cases) {
        THttpRequest request;
        EXPECT_EQ(ParseHttpRequest(c.raw, request), c.result) << c.raw.left(60).toStdString();
    }
    THttpRequest request;
    ASSERT_EQ(ParseHttpRequest("GET /Details?Control=MainModul.S1&Action=2 HTTP/1.1\r\n\r\n", request), THttpParse::Complete);
    EXPECT_EQ(request.Method, "GET");
    EXPECT_EQ(request.Path, "/Details");
    EXPECT_EQ(request.Query, "Control=MainModul.S1&Action=2");
    EXPECT_EQ(HttpQueryValue(request.Query, QStringLiteral("Action")), QStringLiteral("2"));
    EXPECT_EQ(HttpQueryValue("a=x+y%26z", QStringLiteral("a")), QStringLiteral("x y&z"));
}

TEST_F(WebServerTest, PagesClicksAndFormsReachTheFrontPanel)
{
    TWebProbe* s1 = AddProbe(root, QStringLiteral("S1"));
    TWebProbe* n2 = AddProbe(root, QStringLiteral("N2"), 1);
    Link();
    EXPECT_EQ(server->PanelCaption(), QStringLiteral("Frontplatte"));
    // The number the server assigned arrives at the front panel after the server is ready.
    EXPECT_TRUE(WaitFor([&] { return WebState().ClientNumber == server->ClientNumber(); }));

    THttpReply reply = Get(Port(), "/Front?ClientNo=1&FPLNo=0");
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.head.contains("Content-Type: text/html; charset=utf-8"));
    EXPECT_TRUE(reply.body.startsWith("<html>\n<head>\n"));
    EXPECT_TRUE(reply.body.contains("<TITLE>Frontplatte</TITLE>"));
    EXPECT_TRUE(reply.body.contains("SRC=\"/TempFiles/MainModul.S1.jpg\""));
    EXPECT_EQ(Get(Port(), "/").status, 200);

    // The element's picture from the data folder the server named.
    reply = Get(Port(), "/TempFiles/MainModul.S1.jpg");
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.head.contains("Content-Type: image/jpeg"));
    EXPECT_TRUE(reply.body.startsWith("\xFF\xD8"));

    // A click: the element toggles and the browser goes back to the page.
    reply = Get(Port(), "/Details?ClientNo=1&FPLNo=0&Control=MainModul.S1&Action=2");
    EXPECT_EQ(reply.status, 303);
    EXPECT_TRUE(reply.head.contains("Location: /Front?ClientNo=1&FPLNo=0"));
    ASSERT_TRUE(WaitFor([&] { return s1->On; }));

    // A form: its field names carry the page; a typed "&", "=" and "+" stay in the value.
    reply = Get(Port(), "/Submit?Client1.FPL0.MainModul.N2=1%2B1%3D2+%26+mehr");
    EXPECT_EQ(reply.status, 303);
    ASSERT_TRUE(WaitFor([&] { return !n2->Log.isEmpty(); }));
    EXPECT_EQ(n2->Log, QStringList{QStringLiteral("submit 1+1=2 & mehr")});

    // The detail page of one element.
    reply = Get(Port(), "/Element?FPLNo=0&Control=MainModul.S1");
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.contains("content=\"3\"><img src=\"/TempFiles/MainModul.S1.jpg\""));
    EXPECT_FALSE(reply.body.contains("<head>"));
}

// A page asked before the front panel links (a browser on the front panel itself loads as the
// run starts, before the run links the panel) asks again by itself, and so shows the panel once
// it is linked.
TEST_F(WebServerTest, APageAskedBeforeThePanelLinksAsksAgainUntilItIs)
{
    AddProbe(root, QStringLiteral("S1"));
    const THttpReply waiting = Get(Port(), "/");
    EXPECT_EQ(waiting.status, 503);
    EXPECT_TRUE(waiting.body.contains("Keine Frontplatte verbunden."));
    EXPECT_TRUE(waiting.body.contains("<meta http-equiv=\"refresh\" content=\"2\">"))
        << waiting.body.toStdString();
    const uint32_t links = WebState().LinksMade;
    Link();
    EXPECT_EQ(Get(Port(), "/").status, 200);
    // The panel knows where its pages are now: a browser on it loads them again.
    EXPECT_EQ(WebState().PageAddress, server->PageAddress());
    EXPECT_EQ(WebState().LinksMade, links + 1);
    // Once the link ends, a click on its pages is still known as one: a browser showing it
    // does not send it again.
    window->StopWebServer();
    EXPECT_EQ(OwnWebTarget(server->PageAddress() + QStringLiteral("Submit?x=1")),
              TWebTarget::Action);
}

// A browser on this machine reaches a server that listens on every address of it (which tells
// a loopback address) at each of them and by each of its names: every address of this machine
// on the server's port is known as the panel's own pages, however spelled (a name also under
// "localhost" or with the root's dot at its end), and so is a loopback name for a server told
// at another address of it. Another port, or an address or a name of no interface, is not. The addresses are those this machine's interfaces list; nothing
// is looked up or sent.
TEST_F(WebServerTest, EveryAddressOfThisMachineOnTheServersPortIsThePanelsOwn)
{
    WebState().PageAddress = server->PageAddress();  // as the link tells it
    QList<QHostAddress> listed;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.scopeId().isEmpty())
            listed << a;
    const auto spelled = [](const QHostAddress& a) {
        return a.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + a.toString() + u']' : a.toString();
    };
    QStringList names{QStringLiteral("localhost"), QStringLiteral("LocalHost"), QStringLiteral("127.0.0.1"),
                      QStringLiteral("[::1]"), QStringLiteral("[::ffff:127.0.0.1]"),
                      QStringLiteral("[::ffff:7f00:1]"), QHostInfo::localHostName(),
                      QStringLiteral("localhost."), QStringLiteral("127.0.0.1."),
                      QStringLiteral("seite.localhost"), QStringLiteral("A.B.LOCALHOST."),
                      QHostInfo::localHostName() + u'.'};
    bool beyondLoopback = false;
    for (const QHostAddress& a : listed) {
        names << spelled(a);
        beyondLoopback = beyondLoopback || !a.isLoopback();
    }
    if (!beyondLoopback)
        std::cout << "[ NOTE     ] no address beside the loopback on this machine: only the "
                     "loopback spellings and the host name are checked\n";
    for (const QString& name : names) {
        const QString base = QStringLiteral("http://%1:%2").arg(name).arg(Port());
        EXPECT_EQ(OwnWebTarget(base + QString::fromLatin1(kWebActions[0])), TWebTarget::Action)
            << name.toStdString();
        EXPECT_EQ(OwnWebTarget(base + QStringLiteral("/Front?FPLNo=0")), TWebTarget::Page)
            << name.toStdString();
    }
    // A server told at an address of its machine that is no loopback one: reached by a
    // loopback name too.
    for (const QHostAddress& a : listed)
        if (!a.isLoopback()) {
            WebState().PageAddress = QStringLiteral("http://%1:%2/").arg(spelled(a)).arg(Port());
            EXPECT_EQ(OwnWebTarget(QStringLiteral("http://localhost:%1/Submit?x=1").arg(Port())),
                      TWebTarget::Action)
                << a.toString().toStdString();
        }
    WebState().PageAddress = server->PageAddress();
    for (const QString& other : {QStringLiteral("http://127.0.0.1:%1/Submit?x=1").arg(Port() + 1),
                                 QStringLiteral("http://198.51.100.7:%1/Submit?x=1").arg(Port()),
                                 QStringLiteral("http://[2001:db8::1]:%1/Submit?x=1").arg(Port()),
                                 QStringLiteral("http://example.invalid:%1/Submit?x=1").arg(Port()),
                                 QStringLiteral("http://localhost.example.invalid:%1/Submit?x=1").arg(Port()),
                                 QStringLiteral("http://notlocalhost:%1/Submit?x=1").arg(Port())})
        EXPECT_EQ(OwnWebTarget(other), TWebTarget::None) << other.toStdString();
}

// A browser follows the refreshes of what it is shown. A click or a form while no front panel
// is linked is answered once, saying it was not carried out, and is never sent again, so never
// carried out when the panel links later, while a page asked beside it waits and shows the
// panel once it links. An action carried out is not carried out again by a reload across a
// link that ended and came back.
TEST_F(WebServerTest, AnActionRefusedWithoutAPanelIsNeverCarriedOutLater)
{
    TWebProbe* s1 = AddProbe(root, QStringLiteral("S1"));
    TWebProbe* n2 = AddProbe(root, QStringLiteral("N2"));
    TRefreshingBrowser page(Port());
    EXPECT_EQ(page.Load("/Front?FPLNo=0").status, 503);
    EXPECT_TRUE(page.Refresh());
    std::vector<std::unique_ptr<TRefreshingBrowser>> acting;
    for (const QByteArray& action : kWebActions) {
        acting.push_back(std::make_unique<TRefreshingBrowser>(Port()));
        const THttpReply& refused = acting.back()->Load(action);
        EXPECT_EQ(refused.status, 503) << action.toStdString();
        EXPECT_TRUE(refused.body.contains("Keine Frontplatte verbunden. Die Aktion wurde nicht "
                                          "ausgeführt."))
            << refused.body.toStdString();
        EXPECT_FALSE(acting.back()->Refresh()) << action.toStdString();
    }
    Link();
    ASSERT_TRUE(page.Wait());
    EXPECT_EQ(page.page.status, 200);
    EXPECT_TRUE(page.page.body.contains("MainModul.S1"));
    ExpectNotSentAgain(acting, {s1, n2});

    // Carried out once; the link ends and comes back while the browser reloads its page.
    TRefreshingBrowser& clicked = *acting.front();
    EXPECT_EQ(clicked.Load(kWebActions[0]).status, 200);
    EXPECT_TRUE(clicked.address.startsWith("/Front?"));
    window->StopWebServer();
    ASSERT_TRUE(WaitFor([&] { return !server->PanelConnected(); }));
    ASSERT_TRUE(clicked.Wait());
    EXPECT_EQ(clicked.page.status, 503);
    Link();
    ASSERT_TRUE(clicked.Wait());
    EXPECT_EQ(clicked.page.status, 200);
    EXPECT_EQ(s1->Log, QStringList{QStringLiteral("action 2")});
}

// A link that ends while requests wait on it: the page being built and a page behind it ask
// again and show the panel once one links; a click or form behind them is answered once,
// saying it was not carried out, never reached the panel that went and never reaches the one
// that comes.
TEST_F(WebServerTest, AnActionWhoseLinkEndsBeforeItIsPassedOnIsNeverCarriedOutLater)
{
    TWebProbe* s1 = AddProbe(root, QStringLiteral("S1"));
    TWebProbe* n2 = AddProbe(root, QStringLiteral("N2"));
    std::unique_ptr<QTcpSocket> silent;
    QByteArray heard;
    ASSERT_NO_FATAL_FAILURE(NamedPanel(silent, heard));

    TRefreshingBrowser built(Port()), waiting(Port());
    built.Open("/Front?FPLNo=0");
    ASSERT_TRUE(WaitFor([&] {
        heard += silent->readAll();
        return heard.contains("FPL=0");
    }));
    waiting.Open("/Front?FPLNo=0");
    std::vector<std::unique_ptr<TRefreshingBrowser>> acting;
    for (const QByteArray& action : kWebActions) {
        acting.push_back(std::make_unique<TRefreshingBrowser>(Port()));
        acting.back()->Open(action);
    }
    // Every request has been read and waits for the link.
    ASSERT_TRUE(WaitFor([&] { return Taken() == 4; }));
    silent->abort();

    ASSERT_TRUE(WaitFor([&] { return built.Shown() && waiting.Shown(); }));
    EXPECT_EQ(built.page.status, 502);
    EXPECT_EQ(waiting.page.status, 503);
    for (const auto& browser : acting) {
        ASSERT_TRUE(WaitFor([&] { return browser->Shown(); }));
        EXPECT_EQ(browser->page.status, 503);
        EXPECT_TRUE(browser->page.body.contains("Die Aktion wurde nicht ausgeführt."))
            << browser->page.body.toStdString();
    }
    EXPECT_FALSE(heard.contains("Action!"));
    Link();
    for (TRefreshingBrowser* page : {&built, &waiting}) {
        ASSERT_TRUE(page->Wait());
        EXPECT_EQ(page->page.status, 200);
    }
    ExpectNotSentAgain(acting, {s1, n2});
}

// A click that waits behind a page being built, whose browser goes away meanwhile, is not
// carried out: the person saw nothing, and a second click would have it done twice. A HEAD
// to a click is told where a GET would lead and carries out nothing either.
TEST_F(WebServerTest, AnActionWhoseBrowserLeftOrAskedOnlyItsHeadIsNotCarriedOut)
{
    std::unique_ptr<QTcpSocket> slow;
    QByteArray heard;
    ASSERT_NO_FATAL_FAILURE(NamedPanel(slow, heard));
    TRefreshingBrowser built(Port());
    built.Open("/Front?FPLNo=0");
    ASSERT_TRUE(WaitFor([&] {
        heard += slow->readAll();
        return heard.contains("FPL=0");
    }));
    const int left = Connect(Port());
    ASSERT_GE(left, 0);
    const QByteArray request = "GET " + kWebActions[0] + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
    ASSERT_EQ(::write(left, request.constData(), request.size()), request.size());
    ASSERT_TRUE(WaitFor([&] { return Taken() == 2; }));
    ::close(left);
    ASSERT_TRUE(WaitFor([&] { return Taken() == 1; }));

    slow->write("1\n<p>Seite</p>\n");
    ASSERT_TRUE(WaitFor([&] { return built.Shown(); }));
    EXPECT_EQ(built.page.status, 200);
    const THttpReply head = Http(Port(), "HEAD " + kWebActions[0] + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(head.status, 303);
    EXPECT_TRUE(head.head.contains("Location: /Front?")) << head.head.toStdString();
    // A click of a browser that stays is passed on, after the page.
    EXPECT_EQ(Get(Port(), kWebActions[1]).status, 303);
    ASSERT_TRUE(WaitFor([&] {
        heard += slow->readAll();
        return heard.contains("Action!");
    }));
    EXPECT_EQ(heard.count("Action!"), 1) << heard.toStdString();
    EXPECT_FALSE(heard.contains("MainModul.S1")) << heard.toStdString();
}

TEST_F(WebServerTest, WrongRequestsAreAnsweredAndChangeNothing)
{
    TWebProbe* s1 = AddProbe(root, QStringLiteral("S1"));
    QFile secret(dir.path() + QStringLiteral("/served/secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("geheim");
    secret.close();

    // Without a front panel.
    EXPECT_EQ(Get(Port(), "/Front").status, 503);
    Link();

    struct Case {
        QByteArray raw;
        int status;
    };
    const Case cases[] = {
        {"GET /TempFiles/..%2Fsecret.txt HTTP/1.1\r\n\r\n", 404},
        {"GET /TempFiles/../secret.txt HTTP/1.1\r\n\r\n", 404},
        {"GET /TempFiles/%2E%2E HTTP/1.1\r\n\r\n", 404},
        {"GET /TempFiles/ HTTP/1.1\r\n\r\n", 404},
        {"GET /TempFiles/fehlt.jpg HTTP/1.1\r\n\r\n", 404},
        {"GET /etc/passwd HTTP/1.1\r\n\r\n", 404},
        {"GET /Details?Control=MainModul.S1&Action=zwei HTTP/1.1\r\n\r\n", 400},
        {"GET /Details?Control=MainModul.S1 HTTP/1.1\r\n\r\n", 400},
        {"GET /Element?FPLNo=0 HTTP/1.1\r\n\r\n", 400},
        {"POST /Submit HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 405},
        {"\x16\x03\x01\x02garbage\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'a'), 431},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Http(Port(), c.raw).status, c.status) << c.raw.left(50).toStdString();
    // A form too long to pass on is refused whole, and the reply says why.
    QByteArray form = "/Submit?";
    while (form.size() <= kWebLongestRequest)
        form += "Client1.FPL0.MainModul.S1=1&";
    const THttpReply tooLong = Get(Port(), form);
    EXPECT_EQ(tooLong.status, 414);
    EXPECT_TRUE(tooLong.body.contains("zu lang")) << tooLong.body.toStdString();

    // Nothing reached the element, and the link still serves pages.
    EXPECT_EQ(Get(Port(), "/Front?FPLNo=0").status, 200);
    EXPECT_TRUE(s1->Log.isEmpty());
    EXPECT_FALSE(s1->On);
}

TEST_F(WebServerTest, FrontPanelThatDoesNotAnswerTimesOut)
{
    TWebServerOptions options = Options();
    options.ExchangeTimeoutMs = 200;
    ASSERT_TRUE(Start(options));
    // A silent "front panel": proves itself and never answers.
    bool gone = false;
    QObject::connect(server.get(), &TWebServer::PanelGone, server.get(), [&] { gone = true; });
    const auto silent = RawPanel(options.Secret);
    ASSERT_TRUE(WaitFor([&] { return server->PanelConnected(); }));
    ASSERT_TRUE(WaitFor([&] { return gone; })) << "the unanswered name exchange ends the link";
    EXPECT_FALSE(server->PanelConnected());
}

// A program that does not know the secret never becomes the front panel: it is dropped, and
// the front panel linked before keeps serving the browsers.
TEST_F(WebServerTest, AFrontPanelWithoutTheSecretIsRefused)
{
    AddProbe(root, QStringLiteral("S1"));
    Link();
    const int number = server->ClientNumber();
    bool gone = false;
    QObject::connect(server.get(), &TWebServer::PanelGone, server.get(), [&] { gone = true; });
    const auto intruder = RawPanel(QByteArray(64, 'f'));
    QTcpSocket* s = intruder.get();
    EXPECT_TRUE(WaitFor([s] { return s->state() != QAbstractSocket::ConnectedState; }));
    EXPECT_FALSE(s->readAll().contains("Name?"));
    // One that sends nothing at all is dropped after the exchange time.
    QTcpSocket mute;
    mute.connectToHost(QHostAddress(QHostAddress::LocalHost), server->LinkPort());
    EXPECT_TRUE(WaitFor([&] { return mute.state() == QAbstractSocket::ConnectedState; }));
    EXPECT_FALSE(gone);
    EXPECT_EQ(server->ClientNumber(), number);
    EXPECT_TRUE(server->PanelConnected());
    const THttpReply reply = Get(Port(), "/Front?FPLNo=0");
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.contains("MainModul.S1"));
}

// Connections that never prove themselves cannot keep the front panel from linking: a newcomer
// pushes out the candidate that has waited longest, and a silent one goes after the handshake
// time, far sooner than an exchange's.
TEST_F(WebServerTest, IdleLinkConnectionsDoNotLockThePanelOut)
{
    TWebServerOptions options = Options();
    options.HandshakeTimeoutMs = 60000; // only making room can let the panel in
    ASSERT_TRUE(Start(options));
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int k = 0; k < options.MostLinkCandidates; ++k) {
        idle.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket* s = idle.back().get();
        s->connectToHost(QHostAddress(QHostAddress::LocalHost), server->LinkPort());
        ASSERT_TRUE(WaitFor([s] { return s->canReadLine(); })) << k; // the server's hello
    }
    Link();
    EXPECT_TRUE(server->PanelConnected());
    EXPECT_TRUE(WaitFor([&] { return idle.front()->state() != QAbstractSocket::ConnectedState; }));
    EXPECT_EQ(idle.back()->state(), QAbstractSocket::ConnectedState);

    options.HandshakeTimeoutMs = 200;
    ASSERT_TRUE(Start(options));
    QElapsedTimer elapsed;
    elapsed.start();
    QTcpSocket mute;
    mute.connectToHost(QHostAddress(QHostAddress::LocalHost), server->LinkPort());
    ASSERT_TRUE(WaitFor([&] { return mute.canReadLine(); }));
    EXPECT_TRUE(WaitFor([&] { return mute.state() != QAbstractSocket::ConnectedState; }, 5000));
    EXPECT_LT(elapsed.elapsed(), options.ExchangeTimeoutMs);
}

// The socket table names the owner of a connected socket only: one closing, closed or reset at
// its end names no one, whoever held it (a time-wait one reads as root's). It describes our own
// listening socket, which is how the server learns whether owners can be named at all.
TEST(LinkPeerTest, OnlyAConnectedSocketNamesItsOwner)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in any = Loopback(0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    const quint16 port = LocalPort(listener);
    const QHostAddress loopback(QHostAddress::LocalHost);
    EXPECT_TRUE(LoopbackOwnersKnown(loopback, port));

    enum class End { None, HalfClose, Close, CloseBoth, Reset };
    struct Case {
        const char* name;
        End end;
        std::vector<int> states;  // what the table may say; none: no entry
    };
    const Case cases[] = {
        {"held open", End::None, {TCP_ESTABLISHED}},
        {"half closed", End::HalfClose, {TCP_FIN_WAIT1, TCP_FIN_WAIT2}},
        {"closed", End::Close, {TCP_FIN_WAIT1, TCP_FIN_WAIT2}},
        {"closed at both ends", End::CloseBoth, {TCP_TIME_WAIT}},
        {"reset", End::Reset, {}},
    };
    for (const Case& c : cases) {
        int client = Connect(port);
        ASSERT_GE(client, 0);
        const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        const quint16 clientPort = LocalPort(client);
        switch (c.end) {
        case End::None: break;
        case End::HalfClose: ::shutdown(client, SHUT_WR); break;
        case End::Close: ::close(client); client = -1; break;
        case End::CloseBoth: ::close(client); client = -1; ::shutdown(accepted, SHUT_WR); break;
        case End::Reset: Reset(client); client = -1; break;
        }
        const std::optional<TLoopbackSocket> found =
            FindLoopbackSocket(loopback, clientPort, loopback, port);
        const int state = found ? found->State : -1;
        EXPECT_EQ(bool(found), !c.states.empty()) << c.name;
        EXPECT_TRUE(c.states.empty() ||
                    std::find(c.states.begin(), c.states.end(), state) != c.states.end())
            << c.name << ": state " << state;
        const std::optional<uid_t> owner = LoopbackPeerUid(loopback, clientPort, loopback, port);
        if (c.end == End::None)
            EXPECT_EQ(owner, std::optional<uid_t>(::geteuid()));
        else
            EXPECT_FALSE(owner) << c.name << ": named " << owner.value_or(0);
        if (client >= 0)
            ::close(client);
        ::close(accepted);
    }
    // The rarer answers: a closed socket, and a connected one no program holds.
    EXPECT_FALSE(OwnerOf(TLoopbackSocket{TCP_CLOSE, ::geteuid(), 1}));
    EXPECT_FALSE(OwnerOf(TLoopbackSocket{TCP_ESTABLISHED, ::geteuid(), 0}));
    ::close(listener);
    EXPECT_FALSE(LoopbackOwnersKnown(loopback, port)) << "no listening socket there any more";
}

// Candidates closed or reset while the server was busy give up their places before a live
// newcomer makes room, even though the server has not read their ends yet: the front panel,
// which has waited longest, stays.
TEST_F(WebServerTest, CandidatesThatEndedMakeRoomBeforeThePanelHasTo)
{
    TWebServerOptions options = Options();
    options.HandshakeTimeoutMs = 60000; // only making room could push the panel out
    ASSERT_TRUE(Start(options));
    const quint16 port = server->LinkPort();

    QTcpSocket panel;
    const QByteArray nonce = Greeted(panel);
    std::vector<int> others;
    for (int k = 1; k < options.MostLinkCandidates; ++k) {
        others.push_back(Connect(port));
        ASSERT_TRUE(WaitFor([&] { return Readable(others.back()); })) << k; // greeted
    }
    // Every place is taken; the others go while the server waits, and a newcomer arrives.
    for (const int fd : others)
        Reset(fd);
    const int newcomer = Connect(port);
    Prove(panel, options.Secret, nonce);
    EXPECT_TRUE(WaitFor([&] { return server->PanelConnected(); }, 5000));
    EXPECT_EQ(panel.state(), QAbstractSocket::ConnectedState);
    ::close(newcomer);
}

// Another user's connections to the link port, however many, are closed as they arrive and
// never push out the front panel that is still proving itself: held open, or closed or reset
// before the server looks at them.
TEST_F(WebServerTest, AnotherUsersConnectionsCannotCrowdThePanelOut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    TWebServerOptions options = Options();
    options.HandshakeTimeoutMs = 60000; // only making room could push the panel out
    ASSERT_TRUE(Start(options));
    const quint16 port = server->LinkPort();
    QTcpSocket panel;
    QByteArray nonce = Greeted(panel);

    // While the panel has not answered yet, user "nobody" connects far more often than there
    // are candidate places; each of his connections waits for its greeting or its end.
    const int flood = 20 * options.MostLinkCandidates;
    int done[2];
    int hold[2];
    ASSERT_EQ(::pipe(done), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t child = AsNobody([&] {
        ::close(done[0]);
        ::close(hold[1]);
        int greeted = 0;
        for (int k = 0; k < flood; ++k) {
            const int fd = Connect(port);
            char c = 0;
            if (fd >= 0 && ::read(fd, &c, 1) == 1)
                ++greeted;
        }
        const ssize_t written = ::write(done[1], &greeted, sizeof greeted);
        char c = 0;
        const ssize_t held = ::read(hold[0], &c, 1); // his connections stay open meanwhile
        return written == sizeof greeted && held >= 0 ? 0 : 3;
    });
    ASSERT_GE(child, 0);
    ::close(done[1]);
    ::close(hold[0]);
    int greeted = -1;
    const bool flooded = WaitFor([&] {
        pollfd ready{done[0], POLLIN, 0};
        return ::poll(&ready, 1, 0) == 1 && ::read(done[0], &greeted, sizeof greeted) >= 0;
    });
    EXPECT_TRUE(flooded);
    EXPECT_EQ(greeted, 0) << "of " << flood << " connections of another user";
    Prove(panel, options.Secret, nonce);
    EXPECT_TRUE(WaitFor([&] { return server->PanelConnected(); }, 5000));
    EXPECT_EQ(panel.state(), QAbstractSocket::ConnectedState);
    ::close(hold[1]);
    ::close(done[0]);
    EXPECT_EQ(ExitStatus(child), 0);

    // The server waits while his connections come and go, closed or reset; they are gone
    // before it looks whose they are.
    ASSERT_TRUE(Start(options));
    QTcpSocket second;
    nonce = Greeted(second);
    const pid_t ender = AsNobody([port = server->LinkPort(), &options] {
        for (int k = 0; k < 2 * options.MostLinkCandidates + 4; ++k) {
            const int fd = Connect(port);
            if (fd < 0)
                return 4;
            if (k % 2)
                Reset(fd);
            else
                ::close(fd);
        }
        return 0;
    });
    EXPECT_EQ(ExitStatus(ender), 0);
    Prove(second, options.Secret, nonce);
    EXPECT_TRUE(WaitFor([&] { return server->PanelConnected(); }, 5000));
    EXPECT_EQ(second.state(), QAbstractSocket::ConnectedState);
}

// A picture file swapped for a link to a file outside the pictures' folder, or that folder
// swapped for a link, is never served; idle and slow browsers make room for others in time.
TEST_F(WebServerTest, LinksOutOfThePictureFolderAndIdleBrowsersAreNotServed)
{
    const QString served = WebLinkConfig().DataFolder;
    QDir().mkpath(served + QStringLiteral("TempFiles"));
    QFile secret(dir.path() + QStringLiteral("/geheim.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("geheim");
    secret.close();
    QFile picture(served + QStringLiteral("TempFiles/bild.jpg"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("bild");
    picture.close();
    ASSERT_TRUE(QFile::link(secret.fileName(), served + QStringLiteral("TempFiles/link.jpg")));
    QDir().mkpath(dir.path() + QStringLiteral("/outside"));
    ASSERT_TRUE(QFile::copy(secret.fileName(), dir.path() + QStringLiteral("/outside/bild.jpg")));
    EXPECT_EQ(Get(Port(), "/TempFiles/bild.jpg").body, QByteArray("bild"));
    EXPECT_EQ(Get(Port(), "/TempFiles/link.jpg").status, 404);
    EXPECT_EQ(Get(Port(), "/TempFiles/link.key").status, 404);
    QString name;
    const int fd = OpenTempFile(served, "/TempFiles/bild.jpg", &name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(name.endsWith(QStringLiteral("/TempFiles/bild.jpg")));
    // The folder itself replaced by a link to another folder.
    ASSERT_TRUE(QDir(served).rename(QStringLiteral("TempFiles"), QStringLiteral("Old")));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/outside"), served + QStringLiteral("TempFiles")));
    EXPECT_EQ(OpenTempFile(served, "/TempFiles/bild.jpg"), -1);

    TWebServerOptions options = Options();
    options.MostConnections = 4;
    options.RequestTimeoutMs = 300;
    ASSERT_TRUE(Start(options));
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress(QHostAddress::LocalHost), server->HttpPort());
        idle.back()->write("GET / HT");  // and nothing more
        ASSERT_TRUE(idle.back()->waitForBytesWritten(5000));
    }
    QCoreApplication::processEvents();
    // Every place is taken by a browser that sends nothing: the newcomer is answered at once
    // (no front panel is linked to this server: 503).
    EXPECT_EQ(Get(server->HttpPort(), "/Front").status, 503);
    // A slow sender is cut off at the time for the whole head, however it trickles.
    QTcpSocket slow;
    slow.connectToHost(QHostAddress(QHostAddress::LocalHost), server->HttpPort());
    bool closed = false;
    QObject::connect(&slow, &QTcpSocket::disconnected, &slow, [&] { closed = true; });
    QElapsedTimer sent;
    sent.start();
    while (!closed && !sent.hasExpired(5000)) {
        slow.write("X");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_TRUE(closed);
}

TEST_F(WebServerTest, TheProgramStartsItsServerAndServesThePage)
{
#ifndef TVWEBSERVER_PROGRAM
    GTEST_SKIP() << "server program path unknown";
#else
    server.reset();
    AddProbe(root, QStringLiteral("S1"));
    // The program starts the server it finds on a refused connection.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
        port = probe.serverPort();
    }
    QProcess process;
    WebLinkConfig().Port = port;
    WebLinkConfig().FirstRetryMs = 20;
    WebLinkConfig().Launch = [&](const QString& program, const QStringList& arguments) {
        process.start(program, arguments + QStringList{QStringLiteral("--http-port"), QStringLiteral("0")});
        return true;
    };
    // The program's own server beside it.
    QDir().mkpath(Ctx().ProgramFolder);
    ASSERT_TRUE(QFile::link(QStringLiteral(TVWEBSERVER_PROGRAM), Ctx().ProgramFolder + QStringLiteral("tvwebserver")));
    WebLinkConfig().DataFolder = dir.path() + QStringLiteral("/own/");
    WebState().DataFolder.clear();
    window->StartWebServer();
    QByteArray out;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&] { out += process.readAllStandardOutput(); });
    ASSERT_TRUE(WaitFor([&] { return out.contains("http-port ") && out.endsWith('\n'); }));
    const quint16 http = static_cast<quint16>(out.mid(out.indexOf("http-port ") + 10).trimmed().toUInt());
    ASSERT_TRUE(WaitFor([&] { return WebState().ClientNumber != 0; }));  // linked and named
    THttpReply reply = Get(http, "/Front?FPLNo=0");
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.contains("MainModul.S1"));
    // The window tells where the pages are: the address the server really took.
    const auto* address = window->findChild<QLabel*>(QStringLiteral("WebAddress"));
    ASSERT_TRUE(WaitFor([&] { return address->isVisibleTo(window.get()); }));
    EXPECT_TRUE(address->text().contains(QStringLiteral("http://127.0.0.1:%1/").arg(http)));
    window->StopWebServer();
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(30000));
#endif
}
