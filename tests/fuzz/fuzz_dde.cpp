// DDE lines from a partner: the input arrives once as what a client sends to the program's DDE
// server (advise and poke lines) and once as what a server answers the program's client
// conversation (item texts), over the local sockets the program uses.

#include "FuzzSupport.h"

#include "platform/DdeConversation.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <memory>

#include <unistd.h>

namespace {

TFuzzReader poked("lines to the server (a poked item)");
TFuzzReader advised("answers to the client (an advised item)");

const QString kTopic = QStringLiteral("FUZZ");

QString Service(const char* role)
{
    return QStringLiteral("FUZZ%1%2").arg(QLatin1String(role)).arg(getpid());
}

void RunEvents()
{
    for (int k = 0; k < 4; ++k)
        QCoreApplication::processEvents();
}

// The program's server with two items; a client of the fuzzer's sends the input.
void ToServer(const QByteArray& input)
{
    static TLocalDdeServer* server = [] {
        auto* s = new TLocalDdeServer(Service("S"), kTopic);
        s->SetItem(QStringLiteral("A"), QStringLiteral("1"));
        s->SetItem(QStringLiteral("Text"), QStringLiteral("x y%"));
        return s;
    }();
    if (!server->Serving())
        return;
    QLocalSocket client;
    client.connectToServer(DdeSocketName(Service("S"), kTopic));
    if (!client.waitForConnected(1000))
        return;
    client.write(input);
    client.flush();
    client.waitForBytesWritten(1000);
    RunEvents();
    client.waitForReadyRead(0);
    (void)client.readAll();
    client.abort();
    RunEvents();
    if (server->ItemText(QStringLiteral("A")) != QStringLiteral("1"))
        poked.Reached();
}

// A server of the fuzzer's answers the program's client conversation with the input.
void ToClient(const QByteArray& input)
{
    static QLocalServer* peer = [] {
        auto* s = new QLocalServer();
        const QString name = DdeSocketName(Service("C"), kTopic);
        QLocalServer::removeServer(name);
        s->listen(name);
        return s;
    }();
    if (!peer->isListening())
        return;
    TLocalDdeConversation conversation;
    int garbage = 0;
    conversation.OnGarbage = [&garbage] { ++garbage; };
    if (!conversation.Link(Service("C"), kTopic))
        return;
    if (!peer->waitForNewConnection(1000))
        return;
    std::unique_ptr<QLocalSocket> socket(peer->nextPendingConnection());
    if (!socket)
        return;
    conversation.Advise(QStringLiteral("A"));
    socket->write(input);
    socket->flush();
    socket->waitForBytesWritten(1000);
    for (int k = 0; k < 3; ++k) {
        RunEvents();
        if (!conversation.ItemText(QStringLiteral("A")).isEmpty())
            advised.Reached();
        (void)conversation.HasText(QStringLiteral("Text"));
    }
    (void)conversation.Poke(QStringLiteral("A"), QStringLiteral("2"));
    conversation.Close();
    socket->abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    ToServer(input);
    ToClient(input);
    boxes.Clear();
    return 0;
}
