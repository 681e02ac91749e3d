// The web-server link's line protocol, connection and server start.

#include "frontpanel/web/WebLink.h"

#include "frontpanel/Design.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/web/WebLinkSecurity.h"
#include "frontpanel/web/WebProtocol.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/CodeGate.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/JudgedFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RunNoticeWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QIcon>
#include <QPainter>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

// One set of settings shared by all links, made at the first call. Callers get a reference, and
// the links read it anew each time, so a changed port counts from the next attempt on.
TWebLinkConfig& WebLinkConfig()
{
    static TWebLinkConfig config;
    return config;
}

void ResetWebLinkConfig()
{
    WebLinkConfig() = TWebLinkConfig();
}

namespace {

// Owns the server programs that were started. The list belongs to no link, so a server runs on
// when the link that started it is gone, until EndLaunchedWebServers() is called.
std::vector<std::unique_ptr<TChildProgram>>& Servers()
{
    static std::vector<std::unique_ptr<TChildProgram>> servers;
    return servers;
}

// The server beside the program, started as the file judged when it was opened.
bool LaunchServer(const QString& program, const QStringList& arguments)
{
    QString error;
    auto server = StartChildProgram(TJudgedFile::Open(program, TJudgeRule::Installed), arguments,
                                    &error);
    // A failed start is only logged. The link goes on with its retries, and a server started in
    // some other way can still answer.
    if (!server) {
        qWarning("The web-server program was not started: %s", qPrintable(error));
        return false;
    }
    Servers().push_back(std::move(server));
    return true;
}

} // namespace

void EndLaunchedWebServers()
{
    // The servers are ended one after another before the list is cleared, because clearing it
    // destroys their objects.
    for (const auto& server : Servers())
        server->End(3000);
    Servers().clear();
}

// Servers that have ended by themselves stay in the list but are left out here.
QList<qint64> LaunchedWebServers()
{
    QList<qint64> running;
    for (const auto& server : Servers())
        if (server->Running())
            running << server->Pid();
    return running;
}

// Sets up the socket, the timers and their handlers but does not connect; that begins with
// Start(). From then on the signals drive the link: connected starts the handshake, readyRead
// feeds the lines, and a failure or a lost connection leads to ScheduleRetry(), whose timer calls
// Start() again.
TWebLink::TWebLink(TFrontplatte* panel, const QString& serverProgram)
    : QObject(panel)
    , m_panel(panel)
    , m_program(serverProgram)
{
    m_helpFile.TakeForRun(*panel);
    m_socket = new QTcpSocket(this);
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &TWebLink::Start);
    m_handshake = new QTimer(this);
    m_handshake->setSingleShot(true);
    connect(m_handshake, &QTimer::timeout, this, [this] {
        // A peer that does not prove itself in time is no server of ours.
        if (m_expect == TExpect::Hello || m_expect == TExpect::HelloProof)
            m_socket->abort();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &TWebLink::ReadLines);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        // This is for attempts that did not reach a connection. When a standing connection breaks,
        // the disconnected handler below takes over.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            ConnectionFailed();
    });
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        // Each connection starts the handshake from the beginning. Bytes left over from the last
        // one must go, or half a line would be joined to the new server's first line.
        m_expect = TExpect::Hello;
        m_buffer.clear();
        m_handshake->start(WebLinkConfig().HandshakeTimeoutMs);
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_closed)
            return;
        // The address is no longer valid without the link, so it is taken off the panel. An end
        // during the handshake is counted too; once the link has stood, a drop just leads to a new
        // attempt.
        m_panel->ShowWebAddress(QString());
        if (m_expect == TExpect::Hello || m_expect == TExpect::HelloProof)
            DroppedBeforeLink();
        ScheduleRetry();
    });
}

TWebLink::~TWebLink()
{
    Close();
}

QString TWebLink::DataFolder() const
{
    const QString folder = WebLinkConfig().DataFolder;
    return folder.isEmpty() ? DefaultWebDataFolder() : folder;
}

// Makes one attempt to connect, and does nothing while the link is closed or the socket is busy.
// The secret is read at the first attempt and kept for later ones.
void TWebLink::Start()
{
    if (m_closed || m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    if (m_secret.isEmpty()) {
        const QString file = WebLinkSecretFile(DataFolder());
        QString reason;
        int cause = 0;
        // The folder (in the user's data folder, which the environment may put in /tmp) is made
        // by the walk, never through another user's link; the server program, which has no
        // walk, finds it made.
        const TWebSecretFault fault = EnsureFolderFor(file, &reason)
                                          ? LoadOrCreateWebLinkSecret(file, &m_secret, &reason, &cause)
                                          : TWebSecretFault::CannotCreate;
        // When a system error number was given, its text replaces the reason reported so far.
        if (cause != 0)
            reason = SystemErrorText(cause);
        if (fault != TWebSecretFault::None) {
            QString why;
            switch (fault) {
            case TWebSecretFault::CannotCreate:
                why = Lang3Q("sie lässt sich nicht anlegen", "it cannot be created",
                             "il ne peut pas être créé");
                break;
            case TWebSecretFault::Unsafe:
                why = Lang3Q("sie gehört nicht Ihnen, oder andere dürfen sie lesen oder ändern",
                             "it is not yours, or others may read or change it",
                             "il ne vous appartient pas, ou d'autres peuvent le lire ou le "
                             "modifier");
                break;
            default:
                why = Lang3Q("sie lässt sich nicht lesen", "it cannot be read",
                             "il ne peut pas être lu");
                break;
            }
            if (!reason.isEmpty())
                why += QStringLiteral(" (") + reason + u')';
            ReportOnce(Lang3Q("Die Schlüsseldatei der Web-Verbindung \"%1\" ist nicht "
                              "benutzbar: %2.\nDie Frontplatte wird nicht veröffentlicht.",
                              "The web link's key file \"%1\" cannot be used: %2.\nThe front "
                              "panel is not published.",
                              "Le fichier clé de la liaison web \"%1\" est inutilisable : %2.\n"
                              "Le panneau n'est pas publié.")
                           .arg(QDir::toNativeSeparators(file), why));
            // Without a key no attempt could succeed, so the link closes instead of trying again.
            // Closing is final: Start() and ScheduleRetry() both return at once afterwards.
            Close();
            return;
        }
    }
    // The pictures go into the link's own folder, whatever the server names.
    WebState().DataFolder = DataFolder();
    // The connection goes to this computer's loopback address, whatever the settings say; just the
    // port can be changed.
    m_socket->connectToHost(QHostAddress(QHostAddress::LocalHost), WebLinkConfig().Port);
}

// Can be called repeatedly; the destructor does so even after a link has closed itself.
void TWebLink::Close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_retry->stop();
    m_handshake->stop();
    // The handlers come off before abort(), which would otherwise emit disconnected and reach the
    // panel while the link is being closed or destroyed.
    m_socket->disconnect(this);
    m_socket->abort();
}

// A standing socket is not enough: the link counts as connected once the server has proved itself
// in the handshake.
bool TWebLink::Connected() const
{
    return !m_closed && m_socket->state() == QAbstractSocket::ConnectedState &&
           m_expect != TExpect::Hello && m_expect != TExpect::HelloProof;
}

// Shows one message in the whole life of the link, whatever the reason. The retries would
// otherwise bring up a new one at each attempt.
void TWebLink::ReportOnce(const QString& text)
{
    if (m_reported)
        return;
    m_reported = true;
    MessageBoxAfterStep(text, QString(), mtWarning);
}

void TWebLink::RefusePeer()
{
    // The report comes before abort(): that call runs the disconnected handler, whose own message
    // about dropped connections could otherwise take the single place.
    ReportOnce(Lang3Q("Am Port %1 antwortet ein Programm, das nicht der Web-Server dieses "
                      "Programms ist. Die Frontplatte wird ihm nicht veröffentlicht.",
                      "On port %1 a program answers that is not this program's web server. The "
                      "front panel is not published to it.",
                      "Sur le port %1 répond un programme qui n'est pas le serveur web de ce "
                      "programme. Le panneau ne lui est pas publié.")
                   .arg(WebLinkConfig().Port));
    m_socket->abort();
    // The disconnected handler has normally started the timer already; the call then changes
    // nothing.
    ScheduleRetry();
}

// Takes the two lines the server sends before any command. The first brings its nonce and is
// answered with the panel's nonce and proof; the second must be the server's proof over the same
// two nonces. A false result makes ReadLines() refuse the peer.
bool TWebLink::HandleHello(const QByteArray& line)
{
    const QList<QByteArray> parts = line.split(' ');
    if (m_expect == TExpect::Hello) {
        // Exactly one space is allowed, since split() makes an empty part of a second one and the
        // count is then wrong. The nonce must be 16 to 128 bytes long.
        if (parts.size() != 2 || parts[0] != kWebHelloServer || parts[1].size() < 16 ||
            parts[1].size() > 128)
            return false;
        m_serverNonce = parts[1];
        // A new nonce for each connection, so the server's proof from an earlier connection does
        // not match this one.
        m_panelNonce = NewWebLinkNonce();
        m_socket->write(QByteArray(kWebHelloPanel) + ' ' + m_panelNonce + ' ' +
                        WebLinkProof(m_secret, TWebLinkRole::Panel, m_serverNonce, m_panelNonce) +
                        '\n');
        m_expect = TExpect::HelloProof;
        return true;
    }
    if (parts.size() != 2 || parts[0] != kWebHelloProof ||
        !SameWebLinkProof(parts[1], WebLinkProof(m_secret, TWebLinkRole::Server, m_serverNonce,
                                                 m_panelNonce)))
        return false;
    // The link stands: the time limit ends, and both the waiting time and the count of drops start
    // again from zero.
    m_handshake->stop();
    m_retryMs = 0;
    m_dropsBeforeLink = 0;
    m_expect = TExpect::Command;
    return true;
}

void TWebLink::ConnectionFailed()
{
    if (m_closed)
        return;
    // A refused connection means that nothing listens on the port, so the server is started.
    // m_launched is set before the start, so each link tries this once, even when the start fails.
    if (!m_launched && !m_program.isEmpty() &&
        m_socket->error() == QAbstractSocket::ConnectionRefusedError) {
        m_launched = true;
        const QStringList arguments{QStringLiteral("--link-port"),
                                    QString::number(WebLinkConfig().Port),
                                    QStringLiteral("--data"), DataFolder()};
        // A launch function in the settings takes the place of the real start.
        if (WebLinkConfig().Launch)
            WebLinkConfig().Launch(m_program, arguments);
        else
            LaunchServer(m_program, arguments);
    }
    // The attempt is repeated in either case; a server just started needs a moment before it
    // listens.
    ScheduleRetry();
}

void TWebLink::ShowAddress(const QString& text)
{
    // Only a plain web address is shown: the window makes a link of it.
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.isValid() && !url.host().isEmpty() &&
                     (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    m_panel->ShowWebAddress(web ? url.toString() : QString());
    // The link stands: a browser on the panel that shows its pages loads them again.
    if (web)
        WebState().PageAddress = url.toString();
    ++WebState().LinksMade;
}

void TWebLink::DroppedBeforeLink()
{
    // A few early drops pass without a message. The count goes back to zero only when a handshake
    // succeeds, so drops spread over many attempts add up.
    if (++m_dropsBeforeLink < kDropsBeforeReport)
        return;
    ReportOnce(Lang3Q("Die Frontplatte kann sich nicht mit dem Web-Server an Port %1 verbinden: "
                      "Die Verbindung endet, bevor sie steht. Solange das so bleibt, wird die "
                      "Frontplatte nicht veröffentlicht.",
                      "The front panel cannot link to the web server on port %1: the connection "
                      "ends before the link stands. While this lasts, the front panel is not "
                      "published.",
                      "Le panneau ne peut pas se lier au serveur web sur le port %1 : la "
                      "connexion se termine avant que la liaison soit établie. Tant que cela "
                      "dure, le panneau n'est pas publié.")
                   .arg(WebLinkConfig().Port));
}

void TWebLink::ScheduleRetry()
{
    // A single failure can arrive here by more than one way. The running timer makes the second
    // call harmless, so the waiting time is not doubled twice.
    if (m_closed || m_retry->isActive())
        return;
    const TWebLinkConfig& config = WebLinkConfig();
    // The waiting time doubles up to the limit. With FirstRetryMs 100 and LongestRetryMs 500 the
    // waits are 100, 200, 400, 500, 500.
    m_retryMs = m_retryMs == 0 ? config.FirstRetryMs
                               : std::min(m_retryMs * 2, config.LongestRetryMs);
    m_retry->start(m_retryMs);
}

void TWebLink::ReadLines()
{
    m_buffer += m_socket->readAll();
    QByteArray line;
    // Data may arrive in pieces or with several lines at once, so it is collected and taken line
    // by line. The conditions are checked again before each line, because handling the one before
    // may have ended the connection.
    while (!m_closed && m_socket->state() == QAbstractSocket::ConnectedState &&
           TakeWebLine(m_buffer, line)) {
        if (m_expect == TExpect::Hello || m_expect == TExpect::HelloProof) {
            if (!HandleHello(line)) {
                RefusePeer();
                return;
            }
            continue;
        }
        HandleLine(QString::fromUtf8(line));
    }
}

// Each call must send exactly one line. A line break inside a title or an HTML text would be read
// as a further line and upset the count that AnswerPage() announces.
void TWebLink::SendLine(const QString& line)
{
    QString text = line;
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    m_socket->write(text.toUtf8() + '\n');
}

// A command decides what the lines after it mean, and m_expect holds that place. "Name?" is
// followed by a folder and a number, "Action!" by a request and a number, "FPL=3" by a path and a
// token; then the next command is due. Unknown commands are ignored.
void TWebLink::HandleLine(const QString& line)
{
    switch (m_expect) {
    case TExpect::Command:
        if (line == QStringLiteral("Name?")) {
            m_expect = TExpect::NameFolder;
        } else if (line == QStringLiteral("Action!")) {
            m_expect = TExpect::ActionRequest;
        } else if (line == QStringLiteral("ShutDown!")) {
            m_panel->StopWebServer();
        } else if (line.startsWith(QStringLiteral("FPL="))) {
            // A negative page is refused here because WriteWebElements() would take it for all
            // pages. The link then stays at Command.
            if (ParseWebNumber(line.mid(4, 20), m_page) && m_page >= 0)
                m_expect = TExpect::PagePath;
        } else if (line.startsWith(QLatin1String(kWebAddressCommand))) {
            ShowAddress(line.mid(qsizetype(qstrlen(kWebAddressCommand))));
        }
        break;
    case TExpect::NameFolder:
        m_expect = TExpect::NameNumber;
        AnswerName(line);
        break;
    case TExpect::NameNumber:
        // Empty lines are skipped without leaving the state; the number may still follow.
        if (line.isEmpty())
            break;
        m_expect = TExpect::Command;
        ParseWebNumber(line, WebState().ClientNumber);
        // Comes after the number is stored, since the icon's file name is made from it.
        AfterName();
        break;
    case TExpect::ActionRequest:
        m_request = line;
        m_expect = TExpect::ActionNumber;
        break;
    case TExpect::ActionNumber: {
        if (line.isEmpty())
            break;
        m_expect = TExpect::Command;
        int32_t action = 0;
        // A number that cannot be read, or a panel that is not published, drops the request
        // without any action.
        if (ParseWebNumber(line, action) && m_panel->RootDesign() && m_panel->PublishMode() != 0) {
            // What the page's reader asks for is not asked of the person at the screen.
            const TScopedPeerRequest peer;
            m_panel->RootDesign()->HandleWebRequest(m_request, action);
            // The next page head then asks for an early reload, so that the effect of the action
            // becomes visible.
            RefreshOnce = true;
        }
        break;
    }
    case TExpect::PagePath:
        // An empty line is a valid path here and asks for the whole page, so it is not skipped as
        // in the other states.
        m_expect = TExpect::PageToken;
        AnswerPage(line);
        break;
    case TExpect::PageToken:
        if (line.isEmpty())
            break;
        m_expect = TExpect::Command;
        m_panel->CheckToken(line);
        break;
    case TExpect::Hello:
    case TExpect::HelloProof:
        break;  // taken by the handshake
    }
}

void TWebLink::AnswerName(const QString&)
{
    // The folder the server names is not taken: the pictures stay in the link's own folder.
    SendLine(m_panel->windowTitle().isEmpty() ? m_panel->Title() : m_panel->windowTitle());
    // The answer is two lines, the title and the present client number. The server's next line
    // that is not empty brings the number to use.
    SendLine(QString::number(WebState().ClientNumber));
}

void TWebLink::AfterName()
{
    const QString folder = WebTempFolder();
    if (folder.isEmpty())
        return;
    // The pictures' folder, made where it is missing; where it cannot be, nothing goes there.
    const QString iconFile =
        QDir(folder).filePath(QString::number(WebState().ClientNumber) + QStringLiteral(".jpg"));
    if (!EnsureFolderFor(iconFile))
        return;
    // The front panel's picture: its own icon, else the program's.
    QIcon icon = m_panel->windowIcon();
    if (icon.isNull())
        icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        const QList<QSize> sizes = icon.availableSizes();
        // An icon that names no sizes, such as a scalable one, is drawn at 32 x 32.
        const QSize size = sizes.isEmpty() ? QSize(32, 32) : sizes.first();
        QImage picture(size, QImage::Format_RGB32);
        // The image format has no transparency, so the clear parts of the icon need a background;
        // without the fill the pixels would be undefined.
        picture.fill(Qt::white);
        {
            // The inner block ends the painter before the picture is saved.
            QPainter painter(&picture);
            icon.paint(&painter, picture.rect());
        }
        SaveWebPicture(iconFile, picture);
    }
    m_helpFile.Publish(folder);
}

void TWebLink::WriteHtmlHead(QStringList& lines, int32_t refreshSeconds)
{
    lines << QStringLiteral("<head>");
    // The reload after an action takes precedence over the page's regular interval and is used up
    // by this one head. With an interval of 0 and no action the page does not reload by itself.
    if (RefreshOnce) {
        lines << QStringLiteral("<meta http-equiv=\"refresh\" content=\"5\">");
        RefreshOnce = false;
    } else if (refreshSeconds > 0) {
        lines << QStringLiteral("<meta http-equiv=\"refresh\" content=\"%1\">").arg(refreshSeconds);
    }
    // The script keeps the scroll position in window.name, which outlasts a reload, so the page
    // does not jump back to its top at each refresh.
    lines << QStringLiteral("<meta http-equiv=\"cache-control\" content=\"no-cache\">")
          << QStringLiteral("<script type=\"text/JavaScript\">")
          << QStringLiteral("function detectScrollbar()")
          << QStringLiteral("{if (navigator.appName == \"Microsoft Internet Explorer\") "
                            "{window.name=document.body.scrollTop;}")
          << QStringLiteral("else {window.name=window.pageYOffset;}}")
          << QStringLiteral("function doScroll()")
          << QStringLiteral("{if (window.name) window.scrollTo(0, window.name);}</script></head>")
          << QStringLiteral("<body onload=\"doScroll()\" onunload=\"detectScrollbar()\">");
}

// Answers with the number of lines and then the lines, so the server knows where the page ends: 40
// lines of HTML are sent as "40" and 40 more lines. A request for a single element gets no HTML
// head from here.
void TWebLink::AnswerPage(const QString& path)
{
    QStringList lines;
    if (path.isEmpty())
        WriteHtmlHead(lines, m_panel->WebRefreshSeconds());
    // m_page comes from the "FPL=" line that came before the path.
    m_panel->BuildWebPage(m_page, path, lines);
    SendLine(QString::number(lines.size()));
    for (const QString& line : lines)
        SendLine(line);
}
