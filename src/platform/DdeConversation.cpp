/*
 * Carries item texts as lines over a local socket, between a server driven by Qt's signals and a
 * client that reads in Take, which Linked, ItemText, HasText and Poke run first. ADVISE registers
 * a client for an item; SetItem stores a text and has Tell send it as DATA to the registered
 * partners, and a POKE from a client ends in the same SetItem. DATA and POKE lines go through a
 * TDdeOutbox, which limits what piles up for a partner that does not read. Item names serve as
 * keys in capitals.
 */
#include "platform/DdeConversation.h"

#include "platform/RuntimeFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

// Lines of blank-separated, percent-encoded fields: "ADVISE item", "POKE item text",
// "DATA item text".
QByteArray Line(std::initializer_list<QString> fields)
{
    QByteArray line;
    for (const QString& field : fields) {
        if (!line.isEmpty())
            line += ' ';
        // Encoding hides blanks and line ends inside a field, so both stay usable as separators:
        // POKE, "A B" and "x y" become "POKE A%20B x%20y".
        line += field.toUtf8().toPercentEncoding();
    }
    return line + '\n';
}

QStringList Fields(const QByteArray& line)
{
    QStringList fields;
    for (const QByteArray& field : line.split(' '))
        fields << QString::fromUtf8(QByteArray::fromPercentEncoding(field));
    return fields;
}

// A line that long is no line of ours.
constexpr qsizetype kMaxLine = 1 << 20;

QString& ServiceNameOverride()
{
    static QString name;
    return name;
}

} // namespace

void SetDdeServiceName(const QString& name)
{
    ServiceNameOverride() = name.toUpper();
}

QString DdeServiceName()
{
    if (!ServiceNameOverride().isEmpty())
        return ServiceNameOverride();
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return (base.isEmpty() ? QStringLiteral("tavrinol40") : base).toUpper();
}

QString DdeSocketName(const QString& service, const QString& topic)
{
    const QString folder = UserRuntimeFolder();
    if (folder.isEmpty())
        return QString();
    // A slash is encoded too, so no service or topic can lead out of the folder: "app" and "a/b"
    // give APP_7CA_2FB.
    const QByteArray name = (service.toUpper() + QLatin1Char('|') + topic.toUpper()).toUtf8();
    return QDir(folder).filePath(
        QStringLiteral("tavrinol-dde-%1-%2")
            .arg(getuid())
            .arg(QString::fromLatin1(name.toPercentEncoding(QByteArray(), "|").replace('%', '_'))));
}

// --- Outbox --------------------------------------------------------------------------------------

void TDdeOutbox::Put(QLocalSocket& socket, const QString& item, const QByteArray& line)
{
    // While lines are held, a new one must queue as well, even if the socket has room; written
    // directly, it could be overtaken by an older text of the same item.
    if (m_held.empty() && socket.bytesToWrite() < kDdeMostUnsent) {
        socket.write(line);
        return;
    }
    // The partner does not keep up: only the item's newest line waits.
    QByteArray& held = m_held[item.toUpper()];
    // A new entry starts empty and adds its full size; a 120-byte line replacing one of 300
    // changes the sum by -180.
    m_heldBytes += line.size() - held.size();
    held = line;
}

void TDdeOutbox::Flush(QLocalSocket& socket)
{
    // Lines leave in the order of item names, not of arrival. The limit is checked before each
    // write, so the last line may reach beyond it.
    while (!m_held.empty() && socket.bytesToWrite() < kDdeMostUnsent) {
        const auto first = m_held.begin();
        m_heldBytes -= first->second.size();
        socket.write(first->second);
        m_held.erase(first);
    }
}

// --- Server --------------------------------------------------------------------------------------

TLocalDdeServer::TLocalDdeServer(const QString& service, const QString& topic)
    : m_server(std::make_unique<QLocalServer>())
{
    const QString name = DdeSocketName(service, topic);
    if (name.isEmpty()) {
        m_noFolder = true;
        return;
    }
    // A live instance serving the same service and topic keeps them; a socket left by one that
    // ended without closing it is taken over.
    QLocalSocket probe;
    // The probe has to come before removeServer, which would otherwise delete the socket file of a
    // live instance.
    probe.connectToServer(name);
    if (probe.waitForConnected(200))
        return;
    QLocalServer::removeServer(name);
    // The access option takes effect in listen, so it must be set before. If listen fails,
    // Serving() stays false.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(name);
    connect(m_server.get(), &QLocalServer::newConnection, this, &TLocalDdeServer::Accept);
}

TLocalDdeServer::~TLocalDdeServer()
{
    // The sockets belong to m_server, which is destroyed after m_partners. Without this, a socket
    // closing then would call the lambda that erases from the destroyed map.
    for (auto& [client, partner] : m_partners)
        client->disconnect(this);
}

bool TLocalDdeServer::Serving() const
{
    return m_server->isListening();
}

qint64 TLocalDdeServer::UnsentBytes() const
{
    qint64 bytes = 0;
    for (const auto& [client, partner] : m_partners)
        bytes += client->bytesToWrite() + partner.Outbox.HeldBytes();
    return bytes;
}

void TLocalDdeServer::Accept()
{
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        if (!PeerIsLocalUser(int(client->socketDescriptor()))) {
            client->abort(); // another user's program is no partner
            client->deleteLater();
            continue;
        }
        // The entry must exist before Handle runs, because Tell sends only to clients found in the
        // map.
        m_partners[client];
        connect(client, &QLocalSocket::readyRead, this, [this, client] { Handle(client); });
        connect(client, &QLocalSocket::bytesWritten, this, [this, client] {
            const auto it = m_partners.find(client);
            if (it != m_partners.end())
                it->second.Outbox.Flush(*client);
        });
        connect(client, &QLocalSocket::disconnected, this, [this, client] {
            m_partners.erase(client);
            // The socket is still emitting this signal, so it may not be deleted directly.
            client->deleteLater();
        });
        Handle(client); // what came with the connection
    }
}

void TLocalDdeServer::Handle(QLocalSocket* client)
{
    while (client->canReadLine()) {
        const QByteArray line = client->readLine(kMaxLine).trimmed();
        const QStringList fields = Fields(line);
        if (fields.size() == 2 && fields[0] == QLatin1String("ADVISE")) {
            // The item need not exist yet: Tell then sends nothing, and the first SetItem delivers
            // the text.
            m_partners[client].Advised.insert(fields[1].toUpper());
            Tell(client, fields[1]);
        } else if (fields.size() == 3 && fields[0] == QLatin1String("POKE")) {
            // A partner can change items but not create them. SetItem also tells the new text to
            // the poking client if that one is advised of the item.
            if (HasItem(fields[1]))
                SetItem(fields[1], fields[2]);
        }
    }
    if (client->bytesAvailable() > kMaxLine)
        client->abort(); // no line of ours ever gets that long
}

void TLocalDdeServer::Tell(QLocalSocket* client, const QString& item)
{
    const auto it = m_items.find(item.toUpper());
    const auto partner = m_partners.find(client);
    if (it != m_items.end() && partner != m_partners.end())
        partner->second.Outbox.Put(*client, item, Line({QStringLiteral("DATA"), item, it->second}));
}

void TLocalDdeServer::SetItem(const QString& item, const QString& text)
{
    QString& stored = m_items[item.toUpper()];
    stored = text;
    for (auto& [client, partner] : m_partners)
        if (partner.Advised.count(item.toUpper()))
            Tell(client, item);
}

void TLocalDdeServer::RemoveItem(const QString& item)
{
    // Partners are not told, and their registrations stay, so an item set again later reaches them
    // without another ADVISE.
    m_items.erase(item.toUpper());
}

QString TLocalDdeServer::ItemText(const QString& item) const
{
    const auto it = m_items.find(item.toUpper());
    return it == m_items.end() ? QString() : it->second;
}

bool TLocalDdeServer::HasItem(const QString& item) const
{
    return m_items.count(item.toUpper()) != 0;
}

// --- Client --------------------------------------------------------------------------------------

TLocalDdeConversation::TLocalDdeConversation() = default;
TLocalDdeConversation::~TLocalDdeConversation() = default;

bool TLocalDdeConversation::Link(const QString& service, const QString& topic)
{
    // The server forgets a client's registrations when it disconnects, so Advise has to be called
    // again after each Link.
    Close();
    const QString name = DdeSocketName(service, topic);
    if (name.isEmpty())
        return false;
    m_socket = std::make_unique<QLocalSocket>();
    m_socket->connectToServer(name);
    // A local connection is made at once or not at all, so nothing is waited for: a partner
    // whose queue of connections is full counts as missing and is tried again later. A partner
    // that runs as another user is none.
    m_linked = m_socket->state() == QLocalSocket::ConnectedState
               && PeerIsLocalUser(int(m_socket->socketDescriptor()));
    if (!m_linked) {
        m_socket->abort();
        m_socket.reset();
    }
    return m_linked;
}

bool TLocalDdeConversation::Linked()
{
    Take();
    return m_linked;
}

void TLocalDdeConversation::Advise(const QString& item)
{
    if (m_linked) {
        m_socket->write(Line({QStringLiteral("ADVISE"), item}));
        m_socket->flush();
    }
}

QString TLocalDdeConversation::ItemText(const QString& item)
{
    Take();
    const auto it = m_texts.find(item.toUpper());
    return it == m_texts.end() ? QString() : it->second;
}

bool TLocalDdeConversation::HasText(const QString& item)
{
    Take();
    return m_texts.count(item.toUpper()) != 0;
}

bool TLocalDdeConversation::Poke(const QString& item, const QString& text)
{
    // Taking first notices a partner that has gone and sends held pokes before this one. The limit
    // counts UTF-16 units: 100000 of them encode to at most 900000 bytes (three UTF-8 bytes each,
    // three characters per byte), which leaves room for the item's name below kMaxLine.
    Take();
    if (!m_linked || text.size() > kDdeMaxPokeText)
        return false;
    m_outbox.Put(*m_socket, item, Line({QStringLiteral("POKE"), item, text}));
    m_socket->flush();
    // True means written or held, not that the partner has read it; a held text can still be
    // replaced by a newer poke of the same item.
    return true;
}

void TLocalDdeConversation::Close()
{
    // Unsent pokes and a half-received line are dropped, as they belong to the old connection.
    // m_texts stays, so the last texts can still be read.
    m_linked = false;
    m_partial.clear();
    m_outbox = TDdeOutbox();
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
}

// Takes what the partner sent; notices when it has gone.
void TLocalDdeConversation::Take()
{
    if (!m_linked)
        return;
    // A wait of zero polls the socket, so arrived data is seen without the event loop running.
    m_socket->waitForReadyRead(0);
    m_partial += m_socket->readAll();
    m_outbox.Flush(*m_socket);
    m_socket->flush();
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        // The line is split untrimmed, so a DATA line with an empty text still has three fields.
        const QStringList fields = Fields(m_partial.left(end));
        m_partial.remove(0, end + 1);
        if (fields.size() == 3 && fields[0] == QLatin1String("DATA"))
            m_texts[fields[1].toUpper()] = fields[2];
        else if (OnGarbage)
            OnGarbage();
    }
    if (m_partial.size() > kMaxLine) {
        m_partial.clear();
        if (OnGarbage)
            OnGarbage();
    }
    // The state is checked after reading, so texts sent just before the partner closed are kept.
    // Close comes before OnClosed, which therefore finds the conversation unlinked and may link
    // anew.
    if (m_socket->state() != QLocalSocket::ConnectedState) {
        Close();
        if (OnClosed)
            OnClosed();
    }
}
