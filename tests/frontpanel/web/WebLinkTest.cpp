// The front panel's link to the web server over a real loopback socket, with the test in the
// server's place: the handshake on the shared secret, the commands and their answers, the token
// rule, publish modes, the server start on a refused connection, and what a server may send
// wrongly.

#include "WebTestSupport.h"

#include "core/model/FormatVersion.h"
#include "common/FullDisk.h"
#include "common/StrangersLink.h"
#include "frontpanel/web/WebLinkSecurity.h"
#include "platform/FileIO.h"
#include "platform/MessageBox.h"
#include "platform/OpenedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QTcpServer>
#include <QTcpSocket>

#include <cerrno>

#include <sys/stat.h>

namespace {

// The server's side of the link, driven by the test. It opens with the handshake on the
// link's secret (or with a wrong one, or none) and keeps the lines that come after it.
class TFakeServer {
public:
    enum class THello { Proper, WrongSecret, None };
    explicit TFakeServer(quint16 port = 0) { Listen(port); }

    bool Listen(quint16 port)
    {
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            peer = server.nextPendingConnection();
            if (hello != THello::None)
                peer->write(QByteArray(kWebHelloServer) + ' ' + nonce + '\n');
            QObject::connect(peer, &QTcpSocket::readyRead, &server, [this] {
                buffer += peer->readAll();
                qsizetype i;
                while ((i = buffer.indexOf('\n')) >= 0) {
                    const QByteArray line = buffer.left(i);
                    buffer.remove(0, i + 1);
                    if (line.startsWith(kWebHelloPanel) && hello != THello::None)
                        Prove(line);
                    else
                        lines << QString::fromUtf8(line);
                }
            });
        });
        return server.listen(QHostAddress(QHostAddress::LocalHost), port);
    }
    void Prove(const QByteArray& line)
    {
        const QList<QByteArray> parts = line.split(' ');
        QByteArray secret;
        LoadOrCreateWebLinkSecret(WebLinkSecretFile(WebLinkConfig().DataFolder), &secret);
        if (hello == THello::WrongSecret)
            secret = QByteArray(64, 'f');
        panelProved = parts.size() == 3 &&
                      SameWebLinkProof(parts[2], WebLinkProof(secret, TWebLinkRole::Panel, nonce, parts[1]));
        peer->write(QByteArray(kWebHelloProof) + ' ' +
                    WebLinkProof(secret, TWebLinkRole::Server, nonce, parts.value(1)) + '\n');
    }
    quint16 Port() const { return server.serverPort(); }
    void Send(const QStringList& out)
    {
        for (const QString& line : out)
            peer->write(line.toUtf8() + '\n');
    }
    bool WaitConnected() { return WaitFor([this] { return peer != nullptr; }); }
    bool WaitLines(qsizetype n) { return WaitFor([this, n] { return lines.size() >= n; }); }
    bool WaitClosed()
    {
        return WaitFor([this] { return peer && peer->state() != QAbstractSocket::ConnectedState; });
    }
    // Reads one page answer (count, then the lines) from the received lines.
    bool TakePage(QStringList& page)
    {
        if (!WaitLines(1))
            return false;
        bool ok = false;
        const int count = lines.first().toInt(&ok);
        if (!ok || !WaitLines(count + 1))
            return false;
        page = lines.mid(1, count);
        lines.remove(0, count + 1);
        return true;
    }

    QTcpServer server;
    QTcpSocket* peer = nullptr;
    QByteArray buffer;
    QStringList lines;
    THello hello = THello::Proper;
    QByteArray nonce = NewWebLinkNonce();
    bool panelProved = false;
};

class WebLinkTest : public WebFixture {
protected:
    // A file of its path as its text, with this mode, in folders every other user may pass.
    void WriteShared(const QString& path, mode_t mode)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        for (QString folder = QFileInfo(path).absolutePath(); folder.startsWith(dir.path());
             folder = QFileInfo(folder).absolutePath())
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(path.toUtf8());
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    void Connect()
    {
        WebLinkConfig().Port = fake.Port();
        window->StartWebServer();
        ASSERT_TRUE(fake.WaitConnected());
        ASSERT_TRUE(WaitFor([this] { return window->WebLink() && window->WebLink()->Connected(); }));
    }
    QStringList RequestPage(const QString& command, const QString& path = QString())
    {
        fake.Send({command, path});
        QStringList page;
        EXPECT_TRUE(fake.TakePage(page));
        fake.Send({QString::fromLatin1(kWebPageToken)});
        return page;
    }

    // A port nobody listens on (0 when none could be found).
    static quint16 UnusedPort()
    {
        QTcpServer probe;
        return probe.listen(QHostAddress(QHostAddress::LocalHost), 0) ? probe.serverPort() : 0;
    }

    TFakeServer fake;
};

}  // namespace

TEST_F(WebLinkTest, NameExchangeSetsFolderNumberPictureAndHelpFile)
{
    Ctx().ProjectFolder = dir.path() + QStringLiteral("/project/");
    const QString help = Ctx().ProjectFolder + QStringLiteral("docs/Anleitung.txt");
    WriteShared(help, 0644);
    window->Options().HelpBtn = true;
    window->SetHelpFile(help);
    QPixmap icon(16, 16);
    icon.fill(Qt::blue);
    window->setWindowIcon(QIcon(icon));
    WebState().DataFolder.clear();
    WebState().ClientNumber = 4;
    Ctx().SimRunning = true;  // the link of a run's start
    Connect();

    EXPECT_TRUE(fake.panelProved);
    // The folder the server names is not where the pictures go: the link's own folder is.
    const QString named = dir.path() + QStringLiteral("/served");
    const QString folder = WebLinkConfig().DataFolder;
    fake.Send({QStringLiteral("Name?"), named});
    ASSERT_TRUE(fake.WaitLines(2));
    EXPECT_EQ(fake.lines, (QStringList{QStringLiteral("Frontplatte"), QStringLiteral("4")}));
    fake.Send({QString(), QStringLiteral("7")});
    ASSERT_TRUE(WaitFor([] { return WebState().ClientNumber == 7; }));
    EXPECT_EQ(WebState().DataFolder, folder);
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(folder + QStringLiteral("/TempFiles/Anleitung.txt")); }));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/TempFiles/7.jpg")));
    EXPECT_FALSE(QFileInfo::exists(named));
}

// Opening a project that publishes always publishes no help file; a run's start publishes only
// one of the project's or the program's folder that every other user may read anyway and that
// lies in no hidden folder (a link leads where it leads), judged when the run starts and copied
// from that opening. A refused one is told once after the start, which waits for no one.
TEST_F(WebLinkTest, OnlyARunPublishesAHelpFileAndOnlyOneOthersMayReadAnyway)
{
    TScopedMessageResponder notices;
    const QString project = dir.path() + QStringLiteral("/project/");
    Ctx().ProjectFolder = project;
    const QString manual = project + QStringLiteral("manual.txt");
    const QString secret = dir.path() + QStringLiteral("/home/secret.txt");
    const QString own = Ctx().ProgramFolder + QStringLiteral("programhelp.txt");
    WriteShared(manual, 0644);
    if (!TOpenedFile::Open(manual).OthersMayReadAnyway())
        GTEST_SKIP() << "the folders above the temporary folder are closed to other users";
    WriteShared(project + QStringLiteral("private.txt"), 0600);
    WriteShared(project + QStringLiteral(".config/help.txt"), 0644);
    WriteShared(project + QStringLiteral("closed/help.txt"), 0644);
    ASSERT_EQ(::chmod(QFile::encodeName(project + QStringLiteral("closed")).constData(), 0700), 0);
    WriteShared(secret, 0644);
    WriteShared(own, 0644);
    WriteShared(project + QStringLiteral("judged.txt"), 0644);
    ASSERT_TRUE(QFile::link(secret, project + QStringLiteral("beside.txt")));
    ASSERT_TRUE(QFile::link(project + QStringLiteral("judged.txt"), project + QStringLiteral("turned.txt")));
    window->Options().HelpBtn = true;
    QPixmap icon(16, 16);
    icon.fill(Qt::blue);
    window->setWindowIcon(QIcon(icon));  // its picture tells that the name was answered
    WebLinkConfig().Port = fake.Port();
    const QString temp = WebLinkConfig().DataFolder + QStringLiteral("/TempFiles/");
    const auto published = [&temp] {
        return QDir(temp).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".txt")).join(u' ').toStdString();
    };
    const auto linked = [this] {
        return fake.WaitConnected() &&
               WaitFor([this] { return window->WebLink() && window->WebLink()->Connected(); });
    };
    const auto nameExchanged = [&] {
        fake.lines.clear();
        fake.Send({QStringLiteral("Name?"), dir.path() + QStringLiteral("/served")});
        if (!fake.WaitLines(2))
            return false;
        fake.Send({QString(), QStringLiteral("7")});
        QFile::remove(temp + QStringLiteral("7.jpg"));
        return WaitFor([&] { return QFileInfo::exists(temp + QStringLiteral("7.jpg")); });
    };

    // Read with the project, the link starts and asks nothing, but publishes no help file.
    window->SetHelpFile(manual);
    window->SetPublishModeFlag(2);
    const QByteArray bytes = BytesOf([&](TWriter& w) { window->WritePanelData(w); });
    EXPECT_EQ(ReadBytes(bytes, [&](TReader& r) { window->ReadPanelData(r, FormatVersion::kCurrent); }), 0);
    window->setWindowIcon(QIcon(icon));  // the record named none
    ASSERT_TRUE(linked());
    ASSERT_TRUE(nameExchanged());
    EXPECT_EQ(published(), "");
    EXPECT_TRUE(notices.Requests().empty());

    struct Case {
        QString help;
        QString published;  // empty: none, and the user is told
    } const cases[] = {{manual, QStringLiteral("manual.txt")},
                       {project + QStringLiteral("private.txt"), QString()},
                       {project + QStringLiteral(".config/help.txt"), QString()},
                       {project + QStringLiteral("closed/help.txt"), QString()},
                       {secret, QString()},
                       {project + QStringLiteral("beside.txt"), QString()},
                       {own, QStringLiteral("programhelp.txt")}};
    Ctx().SimRunning = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.help.toStdString());
        for (const QString& file : QString::fromStdString(published()).split(u' ', Qt::SkipEmptyParts))
            QFile::remove(temp + file);
        notices.Clear();
        window->SetHelpFile(c.help);
        fake.peer = nullptr;
        window->StartWebServer();  // as at a run's start
        EXPECT_TRUE(notices.Requests().empty()) << "the run's start waits for no one";
        ASSERT_TRUE(linked());
        ASSERT_TRUE(nameExchanged());
        EXPECT_EQ(published(), c.published.toStdString());
        EXPECT_EQ(notices.Requests().size(), c.published.isEmpty() ? 1u : 0u);
        if (c.published.isEmpty() && !notices.Requests().empty()) {
            EXPECT_EQ(notices.Requests()[0].buttons, mbOK);
            EXPECT_TRUE(notices.Requests()[0].text.contains(c.help)) << qPrintable(notices.Requests()[0].text);
        }
    }

    // Turned to the private file after the run's start judged it: the judged file is published.
    for (const QString& file : QString::fromStdString(published()).split(u' ', Qt::SkipEmptyParts))
        QFile::remove(temp + file);
    window->SetHelpFile(project + QStringLiteral("turned.txt"));
    fake.peer = nullptr;
    window->StartWebServer();
    ASSERT_TRUE(linked());
    ASSERT_TRUE(QFile::remove(project + QStringLiteral("turned.txt")));
    ASSERT_TRUE(QFile::link(project + QStringLiteral("private.txt"), project + QStringLiteral("turned.txt")));
    ASSERT_TRUE(nameExchanged());
    QFile copy(temp + QStringLiteral("turned.txt"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll().toStdString(), (project + QStringLiteral("judged.txt")).toStdString());
}

// The address the server names is shown as a link on the tool strip while the link is up;
// anything but a plain web address is not shown, and a dropped link or a stop hides it.
TEST_F(WebLinkTest, TheServersAddressIsShownWhileLinked)
{
    const auto* label = window->findChild<QLabel*>(QStringLiteral("WebAddress"));
    ASSERT_NE(label, nullptr);
    Connect();
    EXPECT_FALSE(label->isVisibleTo(window.get())) << "nothing before the server names it";
    struct Case {
        const char* sent;
        const char* shown;  // nullptr: hidden
    };
    // Each case turns the shown state over, so that waiting for it sees the line taken.
    const Case cases[] = {
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"javascript:alert(1)", nullptr},
        {"http://[::1]:8081/", "http://[::1]:8081/"},
        {"http://x\"><b>/", nullptr},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        fake.Send({QStringLiteral("Address=") + QString::fromUtf8(c.sent)});
        ASSERT_TRUE(WaitFor([&] { return label->isVisibleTo(window.get()) == (c.shown != nullptr); }));
        if (c.shown) {
            EXPECT_TRUE(label->text().contains(QStringLiteral("<a href=\"%1\">").arg(QString::fromUtf8(c.shown))));
            EXPECT_TRUE(label->openExternalLinks());
        }
    }
    fake.Send({QStringLiteral("Address=http://127.0.0.1:8080/")});
    ASSERT_TRUE(WaitFor([&] { return label->isVisibleTo(window.get()); }));
    fake.peer->abort();
    EXPECT_TRUE(WaitFor([&] { return !label->isVisibleTo(window.get()); })) << "the link dropped";
    window->StopWebServer();
    EXPECT_FALSE(label->isVisibleTo(window.get()));
}

TEST_F(WebLinkTest, PagesActionsAndRefreshLines)
{
    TWebProbe* s1 = AddProbe(root, QStringLiteral("S1"));
    window->SetWebRefreshSeconds(7);
    Connect();

    // A whole page: the HTML head once, the page head, the element.
    QStringList page = RequestPage(QStringLiteral("FPL=0"));
    ASSERT_GE(page.size(), 3);
    EXPECT_EQ(page.mid(0, 2), (QStringList{QStringLiteral("<head>"),
                                           QStringLiteral("<meta http-equiv=\"refresh\" content=\"7\">")}));
    EXPECT_EQ(page.filter(QStringLiteral("<head>")).size(), 1);
    EXPECT_TRUE(page.contains(QStringLiteral("<BASEFONT SIZE=\"2\">")));
    EXPECT_TRUE(page.join(u'\n').contains(QStringLiteral("Control=MainModul.S1&amp;Action=2")));

    // An element path: no HTML head, but the page head and the element's detail lines.
    page = RequestPage(QStringLiteral("FPL=0"), QStringLiteral("MainModul.S1"));
    EXPECT_EQ(page.first(), QStringLiteral("<BASEFONT SIZE=\"2\">"));
    EXPECT_TRUE(page.last().startsWith(QStringLiteral("<meta http-equiv=\"refresh\" content=\"3\"><img")));

    // An action reaches the element; the next page refreshes after 5 s once, then as set.
    fake.Send({QStringLiteral("Action!"), QStringLiteral("ClientNo=0&FPLNo=0&Control=MainModul.S1&Action=2"),
               QString(), QStringLiteral("2")});
    ASSERT_TRUE(WaitFor([&] { return !s1->Log.isEmpty(); }));
    EXPECT_EQ(s1->Log, QStringList{QStringLiteral("action 2")});
    EXPECT_TRUE(s1->On);
    EXPECT_EQ(RequestPage(QStringLiteral("FPL=0")).at(1), QStringLiteral("<meta http-equiv=\"refresh\" content=\"5\">"));
    EXPECT_EQ(RequestPage(QStringLiteral("FPL=0")).at(1), QStringLiteral("<meta http-equiv=\"refresh\" content=\"7\">"));
    window->SetWebRefreshSeconds(0);
    EXPECT_EQ(RequestPage(QStringLiteral("FPL=0")).at(1), QStringLiteral("<meta http-equiv=\"cache-control\" content=\"no-cache\">"));

    // Page 2 of a panel with one tab: the heads, no elements.
    page = RequestPage(QStringLiteral("FPL=2"));
    EXPECT_FALSE(page.join(u'\n').contains(QStringLiteral("MainModul.S1")));
}

TEST_F(WebLinkTest, TwentyFiveWrongTokensAreToleratedTheNextDropsTheLink)
{
    window->SetRunMode(false);  // a mode switch: 25 misses allowed
    Connect();
    QStringList out;
    for (int i = 0; i < 26; ++i)
        out << QStringLiteral("FPL=0") << QString() << (i == 10 ? QString::fromLatin1(kWebPageToken) : QStringLiteral("falsch"));
    fake.Send(out);
    QStringList page;
    for (int i = 0; i < 26; ++i)
        ASSERT_TRUE(fake.TakePage(page)) << i;
    ASSERT_TRUE(WaitFor([&] { return window->TokenMisses() == 0; }));
    EXPECT_TRUE(window->WebLink() && window->WebLink()->Connected());

    fake.Send({QStringLiteral("FPL=0"), QString()});
    ASSERT_TRUE(fake.TakePage(page));
    fake.Send({QStringLiteral("falsch")});
    EXPECT_TRUE(fake.WaitClosed());
    EXPECT_EQ(window->WebLink(), nullptr);
}

TEST_F(WebLinkTest, WrongNumbersFromTheServerAreIgnoredAndTheLinkStays)
{
    TWebProbe* s1 = AddProbe(root, QStringLiteral("S1"));
    Connect();
    fake.Send({QStringLiteral("FPL=zwei"), QString(), QStringLiteral("Action!"),
               QStringLiteral("MainModul.S1=1"), QStringLiteral("x"), QStringLiteral("Quatsch"),
               QStringLiteral("Name?"), QString()});
    ASSERT_TRUE(fake.WaitLines(2));
    EXPECT_EQ(fake.lines, (QStringList{QStringLiteral("Frontplatte"), QStringLiteral("0")}));
    fake.lines.clear();
    fake.Send({QStringLiteral("keine Zahl")});
    EXPECT_FALSE(RequestPage(QStringLiteral("FPL=0")).isEmpty());
    EXPECT_EQ(WebState().ClientNumber, 0);
    EXPECT_TRUE(s1->Log.isEmpty());
    EXPECT_TRUE(window->WebLink()->Connected());
}

TEST_F(WebLinkTest, ShutDownEndsTheLink)
{
    Connect();
    fake.Send({QStringLiteral("ShutDown!")});
    EXPECT_TRUE(fake.WaitClosed());
    EXPECT_EQ(window->WebLink(), nullptr);
}

TEST_F(WebLinkTest, PublishModesDecideWhenTheLinkExists)
{
    WebLinkConfig().Port = fake.Port();
    window->SetPublishMode(0);
    window->StartWebServer();  // as at a run's start
    EXPECT_EQ(window->WebLink(), nullptr);

    window->SetPublishMode(1);
    EXPECT_EQ(window->WebLink(), nullptr) << "only while running";
    window->SetRunMode(true);
    window->StartWebServer();
    EXPECT_NE(window->WebLink(), nullptr);
    window->SetRunMode(false);
    window->SetPublishMode(1);  // as after a stop
    EXPECT_EQ(window->WebLink(), nullptr);

    window->SetPublishMode(2);
    ASSERT_NE(window->WebLink(), nullptr);
    EXPECT_TRUE(fake.WaitConnected());
}

TEST_F(WebLinkTest, RefusedConnectionStartsTheServerProgramOnce)
{
    // A port nobody listens on until the "program" starts.
    const quint16 port = UnusedPort();
    ASSERT_NE(port, 0);
    TFakeServer late(0);
    late.server.close();
    const QString program = Ctx().ProgramFolder + QStringLiteral("tvwebserver");
    QDir().mkpath(Ctx().ProgramFolder);
    QFile(program).open(QIODevice::WriteOnly);
    WebLinkConfig().Port = port;
    WebLinkConfig().FirstRetryMs = 10;
    QStringList launches;
    WebLinkConfig().Launch = [&](const QString& path, const QStringList& arguments) {
        launches << path + u' ' + arguments.join(u' ');
        return late.server.listen(QHostAddress(QHostAddress::LocalHost), port);
    };
    window->StartWebServer();
    ASSERT_TRUE(late.WaitConnected());
    EXPECT_EQ(launches, QStringList{program + QStringLiteral(" --link-port %1 --data %2")
                                                  .arg(port)
                                                  .arg(WebLinkConfig().DataFolder)});
    EXPECT_TRUE(window->WebLink()->Launched());
}

// Opening a project that publishes always and names a server program starts none of the
// project's programs (an absolute path, a name beside the project, any program of the machine):
// only this program's own server beside it, in the editor as in a compiled program. The stored
// path stays in the record byte for byte.
TEST_F(WebLinkTest, AProjectsServerPathIsNeverStarted)
{
    const quint16 port = UnusedPort();
    ASSERT_NE(port, 0);
    const QString project = dir.path() + QStringLiteral("/received/");
    const QString script = project + QStringLiteral("srvx.sh");
    const QString ran = dir.path() + QStringLiteral("/ran");
    QDir().mkpath(project);
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(ran).toUtf8());
    }
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString own = Ctx().ProgramFolder + QStringLiteral("tvwebserver");
    QDir().mkpath(Ctx().ProgramFolder);
    QFile(own).open(QIODevice::WriteOnly);
    const QString before = QDir::currentPath();
    QDir::setCurrent(project);  // as opening a project does
    Ctx().ProjectFolder = project;
    WebLinkConfig().Port = port;
    WebLinkConfig().FirstRetryMs = 10;
    QStringList launches;
    WebLinkConfig().Launch = [&](const QString& path, const QStringList&) {
        launches << path;
        return false;
    };
    for (const bool compiled : {false, true})
        for (const QString& stored : {script, QStringLiteral("./srvx.sh"), QStringLiteral("/bin/true")}) {
            SCOPED_TRACE((stored + (compiled ? QStringLiteral(" compiled") : QString())).toStdString());
            Ctx().RuntimeMode = compiled;
            window->StopWebServer();
            window->SetWebServerPath(stored);
            window->SetPublishModeFlag(2);
            const QByteArray bytes = BytesOf([&](TWriter& w) { window->WritePanelData(w); });
            window->SetWebServerPath(QString());
            launches.clear();
            EXPECT_EQ(ReadBytes(bytes, [&](TReader& r) { window->ReadPanelData(r, FormatVersion::kCurrent); }), 0);
            ASSERT_NE(window->WebLink(), nullptr) << "publishing always: the link starts on reading";
            ASSERT_TRUE(WaitFor([&] { return !launches.isEmpty(); }));
            EXPECT_EQ(launches, QStringList{own});
            EXPECT_EQ(window->WebServerPath(), stored);
            EXPECT_EQ(BytesOf([&](TWriter& w) { window->WritePanelData(w); }), bytes);
        }
    window->StopWebServer();
    QDir::setCurrent(before);
    Ctx().RuntimeMode = false;
    EXPECT_FALSE(QFileInfo::exists(ran));
}

// The server program the link starts runs as this program's own process and ends with it.
TEST_F(WebLinkTest, TheServerProgramItStartedEndsWithTheProgram)
{
    const quint16 port = UnusedPort();
    ASSERT_NE(port, 0);
    // A "server" that never answers and would run for a minute.
    const QString program = Ctx().ProgramFolder + QStringLiteral("tvwebserver");
    QDir().mkpath(Ctx().ProgramFolder);
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 60\n");
    }
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    WebLinkConfig().Port = port;
    WebLinkConfig().FirstRetryMs = 10;
    window->StartWebServer();
    ASSERT_TRUE(WaitFor([] { return LaunchedWebServers().size() == 1; }));
    const qint64 pid = LaunchedWebServers().front();
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));

    window->StopWebServer();
    EXPECT_EQ(LaunchedWebServers().size(), 1) << "a dropped link leaves the server running";
    EndLaunchedWebServers();
    EXPECT_TRUE(LaunchedWebServers().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
}

// A program on the link port that does not know the secret gets nothing from the front panel:
// no caption, no page, no click reaches an element; the user is told once.
TEST_F(WebLinkTest, APeerWithoutTheSecretGetsNothing)
{
    TWebProbe* s1 = AddProbe(root, QStringLiteral("S1"));
    TScopedMessageResponder messages;
    for (const TFakeServer::THello hello : {TFakeServer::THello::None, TFakeServer::THello::WrongSecret}) {
        window->StopWebServer();
        TFakeServer intruder;
        intruder.hello = hello;
        WebLinkConfig().Port = intruder.Port();
        WebLinkConfig().HandshakeTimeoutMs = 300;
        window->StartWebServer();
        ASSERT_TRUE(intruder.WaitConnected());
        intruder.Send({QStringLiteral("Name?"), dir.path() + QStringLiteral("/elsewhere"),
                       QStringLiteral("FPL=0"), QString(),
                       QStringLiteral("Action!"), QStringLiteral("MainModul.S1=1"), QStringLiteral("2")});
        EXPECT_TRUE(intruder.WaitClosed());
        QCoreApplication::processEvents();
        for (const QString& line : intruder.lines)
            EXPECT_FALSE(line.contains(QStringLiteral("Frontplatte")) || line == QStringLiteral("0") ||
                         line.contains(QStringLiteral("<")))
                << qPrintable(line);
        EXPECT_FALSE(window->WebLink()->Connected());
        EXPECT_TRUE(s1->Log.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/elsewhere")));
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_TRUE(messages.Requests()[0].text.contains(QString::number(intruder.Port())));
        messages.Clear();
    }
}

// A server that drops every connection before the link stands keeps the panel unpublished:
// the user is told once, after a few attempts, and the panel keeps trying.
TEST_F(WebLinkTest, APanelThatCannotLinkSaysSoOnce)
{
    TScopedMessageResponder messages;
    QTcpServer dropping;
    int accepted = 0;
    QObject::connect(&dropping, &QTcpServer::newConnection, &dropping, [&] {
        while (QTcpSocket* peer = dropping.nextPendingConnection()) {
            ++accepted;
            peer->abort();
            peer->deleteLater();
        }
    });
    ASSERT_TRUE(dropping.listen(QHostAddress(QHostAddress::LocalHost), 0));
    WebLinkConfig().Port = dropping.serverPort();
    WebLinkConfig().FirstRetryMs = 10;
    WebLinkConfig().LongestRetryMs = 20;
    window->StartWebServer();
    ASSERT_TRUE(WaitFor([&] { return !messages.Requests().empty(); }));
    EXPECT_GE(accepted, 3);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QString::number(dropping.serverPort())));
    const int before = accepted;
    ASSERT_TRUE(WaitFor([&] { return accepted >= before + 5; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Requests().size(), 1u);
    EXPECT_FALSE(window->WebLink()->Connected());
}

// The secret's file is the user's alone; one that others may read is refused, and so is a
// symbolic link in its place.
TEST_F(WebLinkTest, TheSecretFileIsTheUsersAlone)
{
    const QString file = WebLinkSecretFile(dir.path() + QStringLiteral("/keys"));
    QByteArray first;
    QByteArray again;
    ASSERT_EQ(LoadOrCreateWebLinkSecret(file, &first), TWebSecretFault::None);
    ASSERT_EQ(LoadOrCreateWebLinkSecret(file, &again), TWebSecretFault::None);
    EXPECT_EQ(first, again);
    EXPECT_GE(first.size(), 64);
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadOther);
    QByteArray secret;
    EXPECT_EQ(LoadOrCreateWebLinkSecret(file, &secret), TWebSecretFault::Unsafe);
    EXPECT_TRUE(secret.isEmpty());
    const QString linked = WebLinkSecretFile(dir.path() + QStringLiteral("/linked"));
    QDir().mkpath(QFileInfo(linked).absolutePath());
    ASSERT_TRUE(QFile::link(file, linked));
    EXPECT_EQ(LoadOrCreateWebLinkSecret(linked, &secret), TWebSecretFault::Unsafe);

    // The link does not start with a key it cannot trust.
    TScopedMessageResponder messages;
    WebLinkConfig().DataFolder = QFileInfo(file).absolutePath();
    WebLinkConfig().Port = fake.Port();
    window->StartWebServer();
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("link.key")));
    EXPECT_EQ(fake.peer, nullptr);
}

// A key file that cannot be written says why in the person's language.
TEST_F(WebLinkTest, AKeyFileThatCannotBeWrittenSaysWhy)
{
    TFullDisk disk;
    if (!disk.Mount(64))
        GTEST_SKIP() << "no tmpfs";
    disk.Fill();
    Ctx().CurrentLanguage = 0;
    TScopedMessageResponder messages;
    WebLinkConfig().DataFolder = disk.Path(QString());
    WebLinkConfig().Port = fake.Port();
    window->StartWebServer();
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.Requests().size(), 1u);
    const QString told = messages.Requests()[0].text;
    EXPECT_TRUE(told.contains(SystemErrorText(ENOSPC))) << told.toStdString();
    EXPECT_FALSE(QFileInfo::exists(WebLinkSecretFile(disk.Path(QString()))));
    EXPECT_EQ(fake.peer, nullptr);
}

// A link folder reached through another user's link (the user's data folder in /tmp) makes no
// folder where it leads, and says so.
TEST_F(WebLinkTest, TheKeysFolderIsMadeThroughNoOtherUsersLink)
{
    TStrangersLink link;
    if (!link.Made())
        GTEST_SKIP() << "giving a link to another user needs root";
    Ctx().CurrentLanguage = 1;
    TScopedMessageResponder messages;
    WebLinkConfig().DataFolder = link.Through(QStringLiteral("web"));
    WebLinkConfig().Port = fake.Port();
    window->StartWebServer();
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.Requests().size(), 1u);
    const QString told = messages.Requests()[0].text;
    EXPECT_TRUE(told.contains(QStringLiteral("is a symbolic link of"))) << told.toStdString();
    EXPECT_FALSE(QFileInfo::exists(link.Path(QStringLiteral("mine/web"))));
    EXPECT_EQ(fake.peer, nullptr);
}
