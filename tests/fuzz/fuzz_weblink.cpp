// What the web-server program sends over the front panel's link, after a proper handshake: the
// command lines and their follow-up lines as the link reads them (names, pages with element
// paths, actions on a page with a switch, a numeric input and a list, tokens, shut-down). Each
// input arrives on a connection of its own, which closes after it. The link is started for a
// run of a panel with a help file, which it takes for the run and publishes when its server
// asks who the panel is.

#include "FuzzSupport.h"

#include "frontpanel/Design.h"
#include "frontpanel/FP_Element.h"
#include "frontpanel/ElementRegistry.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/elements/entries/NumEingabe.h"
#include "frontpanel/web/WebLink.h"
#include "frontpanel/web/WebLinkSecurity.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/FileIO.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "shell/mainwindow/RegisterElements.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace {

TFuzzReader actions("actions on the page's elements");
TFuzzReader shutDown("the shut-down command");
TFuzzReader helpFile("the panel's help file taken for the run and published");

const QString kHelpName = QStringLiteral("PanelHelp.html");

bool Wait(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

QByteArray TakeLine(QTcpSocket& socket)
{
    if (!Wait([&] { return socket.canReadLine() || socket.state() != QAbstractSocket::ConnectedState; }))
        return QByteArray();
    return socket.readLine().trimmed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    static QTcpServer* server = nullptr;
    static TFrontplatte* panel = nullptr;
    static QByteArray secret;
    static TNumEingabe* number = nullptr;
    if (!server) {
        server = new QTcpServer();
        server->listen(QHostAddress(QHostAddress::LocalHost), 0);
        WebLinkConfig().Port = server->serverPort();
        WebLinkConfig().DataFolder = Ctx().ProgramFolder + QStringLiteral("web/");
        WebLinkConfig().FirstRetryMs = 1;
        WebLinkConfig().LongestRetryMs = 1;
        LoadOrCreateWebLinkSecret(WebLinkSecretFile(WebLinkConfig().DataFolder), &secret);
        RegisterFrontPanelElements(ElementRegistry());  // as the program's start does
        panel = new TFrontplatte();
        panel->SetWebServerPath(QString());
        panel->SetPublishModeFlag(2);
        // A help file every other user may read anyway, in the program's folder.
        const QString help = Ctx().ProgramFolder + kHelpName;
        WriteWholeFile(help, QByteArrayLiteral("<html><body>Help</body></html>"));
        QFile::setPermissions(help, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                        | QFile::ReadOther);
        QFile::setPermissions(Ctx().ProgramFolder, QFile::permissions(Ctx().ProgramFolder)
                                                       | QFile::ReadOther | QFile::ExeOther);
        panel->Options().HelpBtn = true;
        panel->SetHelpFile(help);
        for (const char* name : {"TSchalter", "TNumEingabe", "TAuswahlliste"}) {
            TFP_Element* element = panel->RootDesign()->AddElement(QString::fromLatin1(name));
            element->ElementName = QString::fromLatin1(name + 1);
            element->WebPublish = true;
            element->resize(8, 8);  // small pictures keep each page quick
            if (auto* input = dynamic_cast<TNumEingabe*>(element))
                number = input;
        }
    }
    if (!panel->WebLink()) {
        // Started as a run starts it, which takes the help file.
        Ctx().SimRunning = true;
        panel->StartWebServer();
        Ctx().SimRunning = false;
    }
    if (!Wait([] { return server->hasPendingConnections(); }))
        return 0;
    QTcpSocket* socket = server->nextPendingConnection();
    const QByteArray serverNonce = NewWebLinkNonce();
    socket->write(QByteArray(kWebHelloServer) + ' ' + serverNonce + '\n');
    const QList<QByteArray> hello = TakeLine(*socket).split(' ');
    if (hello.size() == 3) {
        socket->write(QByteArray(kWebHelloProof) + ' ' +
                      WebLinkProof(secret, TWebLinkRole::Server, serverNonce, hello[1]) + '\n');
        socket->write(reinterpret_cast<const char*>(data), qint64(size));
        socket->flush();
    }
    socket->disconnectFromHost();
    Wait([&] { return socket->state() == QAbstractSocket::UnconnectedState; });
    // The link has taken everything once it connects again (or was ended by what it read).
    Wait([] { return !panel->WebLink() || server->hasPendingConnections(); });
    delete socket;
    if (number && number->Wert != 0)
        actions.Reached();
    if (!panel->WebLink())
        shutDown.Reached();
    const QString published = QDir(WebTempFolder()).filePath(kHelpName);
    if (QFile::exists(published))
        helpFile.Reached();
    QFile::remove(published);
    boxes.Clear();
    return 0;
}
