/*
 * Sends and receives text over TCP for a circuit, as client or as server. SimStart takes a client
 * or server from a pool shared by the devices; ClientStep or ServerStep then does the work. A
 * falling edge at SND sends prefix, text and suffix, one at REC arms the reception of one message.
 * TakeMessage cuts that message from the bytes gathered so far, and the rest waits for the next
 * edge. The client reads its socket within the step, while the server's listener calls Serve,
 * which hands the text over under m_lock with Armed and Messages as signals.
 */
#include "comm/tcp/PureTcp.h"

#include "comm/CommPins.h"
#include "comm/tcp/ListenHint.h"
#include "core/model/Translator.h"
#include "hardware/framework/device/PinEdit.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Cp1252.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/StepClock.h"
#include "ui/ByteSequence.h"
#include "ui/PropertySheet.h"

#include <QComboBox>
#include <algorithm>

namespace {

constexpr int kClientConnectTimeoutMs = 20000; // at run start
constexpr int kClientRetryTimeoutMs = 10000;   // reconnects at seconds 0 and 30
// Bytes a connection keeps before it stops reading from its peer.
constexpr size_t kMaxPending = 2 * kMaxDelimitedMessage;

// Positions in Ports and Pins. They follow the order of the ports in the device constructor and of
// the AddPin calls in the port constructors, so both sides have to change together.
enum { kPortTransmit = 0, kPortReceive = 1 };
enum { kPinTx = 0, kPinSnd = 1, kPinRec = 2 };
enum { kPinRx = 0, kPinCn = 1, kPinBsy = 2 };

// A row that was not made has index -1 and is passed over. The label gets its colour by hand,
// black or grey, to match the editor's state.
void SetRowEnabled(TPropScrollbox* rows, int index, bool enabled)
{
    if (!rows || index < 0 || size_t(index) >= rows->Rows().size())
        return;
    TPropEditor* row = rows->Rows()[size_t(index)]->Editor;
    row->setEnabled(enabled);
    QPalette palette = row->NameLabel->palette();
    palette.setColor(QPalette::WindowText, enabled ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
    row->NameLabel->setPalette(palette);
}

// Gives the index of the row just added, so it has to be called before the next row is added; an
// empty sheet gives -1.
int LastRow(TPropScrollbox* rows)
{
    return int(rows->Rows().size()) - 1;
}

QString FixedCaption()
{
    return Translate(QStringLiteral("Fest")) + QStringLiteral(" (n Bytes)");
}

} // namespace

// Takes at most one message off the front of pending, or returns nothing and leaves the bytes
// there. take counts the bytes of the message, drop those of the delimiter behind it: for A B CR
// LF C and the delimiter CR LF, take is 2, drop is 2, the message is AB and C stays.
std::optional<QByteArray> TakeMessage(std::vector<uint8_t>& pending, const TFraming& framing)
{
    size_t take = 0;
    size_t drop = 0;
    if (framing.Mode == 0 && framing.Delimiter.empty()) {
        // Without a delimiter each byte is a message: AB comes out as A, then as B.
        take = pending.empty() ? 0 : 1;
    } else if (framing.Mode == 0) {
        const auto found = std::search(pending.begin(), pending.end(), framing.Delimiter.begin(),
                                       framing.Delimiter.end());
        if (found != pending.end()) {
            // A delimiter at the very front gives take 0 and an empty message; drop still removes
            // the delimiter.
            take = size_t(found - pending.begin());
            drop = framing.Delimiter.size();
        } else if (pending.size() >= kMaxDelimitedMessage) {
            // Data without a delimiter is cut at this size, so the wait for one has an end.
            // Nothing is dropped: the next byte begins the following message.
            take = kMaxDelimitedMessage;
        } else {
            return std::nullopt;
        }
        if (take == 0 && drop == 0)
            return std::nullopt;
    } else if (framing.Mode == 1) {
        // A length of 0 would take no byte and a negative one would turn into a huge size_t; both
        // become 1.
        const size_t length = size_t(std::clamp(framing.FixedLength, 1, 1000));
        if (pending.size() < length)
            return std::nullopt;
        take = length;
    } else {
        return std::nullopt;
    }
    if (take == 0 && drop == 0)
        return std::nullopt;
    QByteArray message(reinterpret_cast<const char*>(pending.data()), qsizetype(take));
    pending.erase(pending.begin(), pending.begin() + ptrdiff_t(take + drop));
    return message;
}

// --- Pools ---------------------------------------------------------------------------------------

bool TPureClient::EnsureConnected(int timeoutMs)
{
    if (Socket.Connected())
        return true;
    // Half a message from the old connection must not be joined to the first bytes of the new one.
    Pending.clear();
    return Socket.Connect(Host, Port, timeoutMs);
}

std::shared_ptr<TPureClient> TPureClients::GetClient(uint16_t port, const QString& host)
{
    // Devices with the same port and host share one client, and so one socket and one Pending
    // buffer. Case counts in the host: PC1 and pc1 are two clients.
    return m_pool.Get(
        [&](const TPureClient& e) { return e.Port == port && e.Host == host; },
        [&] { return std::make_shared<TPureClient>(port, host); });
}

TPureClients& PureClients()
{
    static TPureClients pool;
    return pool;
}

TPureServer::TPureServer(uint16_t port)
    : Port(port),
      Listener([this](TTcpSocket& connection, std::vector<uint8_t>& pending) {
          return Serve(connection, pending);
      })
{
}

TPureServer::~TPureServer()
{
    // The listener's handler works on this object, so it is stopped while m_lock and m_framing
    // still exist.
    Listener.Stop();
}

void TPureServer::SetFraming(const TFraming& framing)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_framing = framing;
}

QByteArray TPureServer::ReceivedText() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_received;
}

bool TPureServer::Serve(TTcpSocket&, std::vector<uint8_t>& pending)
{
    // Tested without the lock first, so data that nobody waits for costs little. The bytes stay in
    // pending until the server is armed.
    if (!Armed)
        return true;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!Armed)
        return true; // another connection delivered first
    if (std::optional<QByteArray> message = TakeMessage(pending, m_framing)) {
        // Text and count are set before Armed falls, because ServerStep reads both once it sees
        // Armed low.
        m_received = *message;
        ++Messages;
        Armed = false;
    }
    return true;
}

std::shared_ptr<TPureServer> TPureServers::GetServer(uint16_t port, const QString& address)
{
    return ListeningServer(m_pool, port, address, QStringLiteral("TCP"));
}

void TPureServer::Arm()
{
    // Set before Wake: a connection woken earlier would find it low and leave its bytes alone.
    Armed = true;
    // A message that came while nobody waited for one is taken now.
    Listener.Wake();
}

TPureServers& PureServers()
{
    static TPureServers pool;
    return pool;
}

// Answers true at most once a millisecond for all callers together, as they share last. With
// 10,000,000 ticks a second the gap is 10,000 ticks. A clock that went back also gives true, or
// the check would stall until it caught up.
bool PureServerSendCheckDue()
{
    static int64_t last = 0;
    IClock& clock = Clock();
    const int64_t now = StepNow();
    if (now - last < clock.PerformanceFrequency() / 1000 && now >= last)
        return false;
    last = now;
    return true;
}

// --- Ports ---------------------------------------------------------------------------------------

TPureTCPOutPort::TPureTCPOutPort()
{
    Name = QStringLiteral("Transmit");
    AddPin(QStringLiteral("Transmit Data"), QStringLiteral("$TX"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Send clock"), QStringLiteral("|SND"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Receive clock"), QStringLiteral("|REC"), 0.0L, 5.0L, false);
    SetInput(false);
}

TPureTCPInPort::TPureTCPInPort()
{
    Name = QStringLiteral("Receive");
    AddPin(QStringLiteral("Receive Data"), QStringLiteral("$RX"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Connected"), QStringLiteral("CN"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Busy"), QStringLiteral("BSY"), 0.0L, 5.0L, false);
    SetInput(true);
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TPureTCP::Description{
    .Name = "TPureTCP",
    .Ports = {ClassEntry<TPureTCPOutPort>(), ClassEntry<TPureTCPInPort>()},
    .Prefix = {"$TCP"}, .PaletteName = {"$TCP"}, .Caption = {"$TCP"},
    .HelpContext = 35990,
    .Category = TPaletteCategory::AllgemeinPC};

TPureTCP::TPureTCP()
    : TTcpDevice(Description, QStringLiteral("$TCP"), 31000, std::make_unique<TPureTCPOutPort>(),
                 std::make_unique<TPureTCPInPort>())
{
    PropagateAddress();
    BuildPinList();
}

TPureTCP::~TPureTCP() = default;

// Gives null for a port or pin that does not exist, instead of reading past the vectors.
TPin* TPureTCP::PinOf(size_t port, size_t pin) const
{
    if (port >= Ports.size() || pin >= Ports[port]->Pins.size())
        return nullptr;
    return Ports[port]->Pins[pin].get();
}

void TPureTCP::getKonfigData()
{
    TIOInterface::getKonfigData();
    TakeDialogCopies();
    // The combo box works on this copy. FramingMode itself changes in ApplySettings, so a
    // cancelled dialog leaves it as it was.
    m_dlgFramingMode = FramingMode;
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    m_framingRow = m_delimiterRow = m_fixedRow = -1;
    rows->AddCaptionProp(QStringLiteral("TCP"));
    AddTypeRow(*rows);
    rows->AddEditProp(QStringLiteral("Host"), Host, 0, 120);
    // Has to follow the host row directly, because the note goes to whichever row is last.
    AddListenAddressHint(*rows);
    rows->AddEditProp(QStringLiteral("Port [TCP]"), m_portText, 6, 60);
    rows->AddCaptionProp(QStringLiteral("RX"));
    rows->AddComboProp(QStringLiteral("Synchronisation"), m_dlgFramingMode,
                       {Translate(QStringLiteral("Trennzeichen")), FixedCaption()}, 120);
    m_framingRow = LastRow(rows);
    rows->AddSyncProp(Translate(QStringLiteral("Trennzeichen")), DelimiterText);
    m_delimiterRow = LastRow(rows);
    rows->AddSpinProp(FixedCaption(), FixedLength, 1, 1000, 60);
    m_fixedRow = LastRow(rows);
    rows->AddCaptionProp(QStringLiteral("TX"));
    rows->AddFrameProp(Translate(QStringLiteral("Rahmen")), PrefixText, SuffixText);
    rows->AddCaptionProp(Translate(QStringLiteral("Optionen")));
    for (int index : {m_typRow, m_framingRow}) {
        if (index < 0)
            continue;
        // The unchecked cast relies on both rows holding combo boxes. The editor is also the
        // context object, so the connection ends with it.
        auto* combo = static_cast<TComboPropEditor*>(rows->Rows()[size_t(index)]->Editor);
        QObject::connect(combo->Combo, &QComboBox::currentIndexChanged, combo,
                         [this](int) { DialogChanged(); });
    }
    DialogChanged();
}

void TPureTCP::DialogChanged()
{
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    // Reads the choice from the box itself; the fallback stands in when the row is missing.
    const auto comboIndex = [rows](int index, int fallback) {
        if (index < 0 || size_t(index) >= rows->Rows().size())
            return fallback;
        return static_cast<TComboPropEditor*>(rows->Rows()[size_t(index)]->Editor)
            ->Combo->currentIndex();
    };
    // The host row stays: a server listens on that address.
    const int framing = comboIndex(m_framingRow, FramingMode);
    // Mode 0 uses the delimiter and mode 1 the fixed length, so only the row in use can be edited.
    SetRowEnabled(rows, m_delimiterRow, framing == 0);
    SetRowEnabled(rows, m_fixedRow, framing == 1);
    PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TPureTCP::ApplySettings()
{
    TIOInterface::ApplySettings();
    ApplyTypeAndPort();
    // Without a framing row the dialog rows were not built, and m_dlgFramingMode holds no choice
    // to take over.
    if (m_framingRow >= 0)
        FramingMode = m_dlgFramingMode;
    FixedLength = std::clamp(FixedLength, 1, 1000);
    PropagateAddress();
}

// Turns the settings into what TakeMessage needs. The bytes 0D 00 0A give the delimiter 0D; a
// sequence that begins with 00 gives an empty one, which in mode 0 means one byte per message.
TFraming TPureTCP::CurrentFraming() const
{
    TFraming framing;
    framing.Mode = uint8_t(FramingMode);
    framing.FixedLength = FixedLength;
    // The delimiter ends at its first zero byte, as a text would.
    for (uint8_t b : ParseByteSequence(DelimiterText)) {
        if (b == 0)
            break;
        framing.Delimiter.push_back(b);
    }
    return framing;
}

// The device that opens the connection sets the framing. On a client already connected this does
// nothing, so a second device on it works with the framing of the first.
void TPureTCP::ConnectClient(int timeoutMs)
{
    if (!m_client || m_client->Socket.Connected())
        return;
    if (m_client->EnsureConnected(timeoutMs))
        m_client->Framing = CurrentFraming();
}

void TPureTCP::RetryAtHalfMinute(int timeoutMs)
{
    // Asked in every step while not connected: the local time kept for the step will do.
    const int secondOfDay = StepLocalMsOfDay() / 1000;
    // Tries at seconds 0 and 30 of a minute: 12:00:30 is second 43230, which 30 divides. Many
    // steps can fall into that second, and the stored value holds back all but the first.
    if (secondOfDay % 30 != 0 || secondOfDay == m_lastAttemptSecond)
        return;
    m_lastAttemptSecond = secondOfDay;
    // Looked up again, so a changed Port or Host takes effect with this attempt.
    m_client = PureClients().GetClient(Port, Host);
    ConnectClient(timeoutMs);
}

void TPureTCP::SimStart()
{
    // Parsed once per run, so sending needs no parsing; changes to the texts count from the next
    // start.
    m_prefix = ParseByteSequence(PrefixText);
    m_suffix = ParseByteSequence(SuffixText);
    m_clientArmed = false;
    m_lastAttemptSecond = -1;
    m_shownMessage = 0;
    // Makes the first server step show the server's text whatever its count is; a count of 0 would
    // otherwise pass for already shown.
    m_textShown = false;
    if (Mode == 0) {
        m_client = PureClients().GetClient(Port, Host);
        ConnectClient(kClientConnectTimeoutMs);
    } else {
        m_server = PureServers().GetServer(Port, Host);
        CountReplacedPeers(m_server->Listener);
        m_server->SetFraming(CurrentFraming());
        // A shared server may still be armed; from here on reception waits for an edge at REC.
        m_server->Armed = false;
    }
    TIOInterface::SimStart();
}

void TPureTCP::ReleaseEntries()
{
    // ServerStep and ClientStep test these pointers first, so both do nothing after a stop.
    m_client.reset();
    m_server.reset();
}

void TPureTCP::SimStop()
{
    TIOInterface::SimStop();
    ReleaseEntries();
}

// Joins prefix, text and suffix, with the text as one Windows-1252 byte per character: prefix 02,
// text AB and suffix 03 give 02 41 42 03.
std::vector<uint8_t> TPureTCP::Message() const
{
    std::vector<uint8_t> bytes = m_prefix;
    if (const TPin* tx = PinOf(kPortTransmit, kPinTx)) {
        const QByteArray text = ToCp1252(tx->Text);
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    bytes.insert(bytes.end(), m_suffix.begin(), m_suffix.end());
    return bytes;
}

// The last level is kept in LastSend, so an edge is reported once; asking twice in a step would
// lose it.
bool TPureTCP::SendEdge(TPureTCPOutPort& port)
{
    return FallingEdge(PinOf(kPortTransmit, kPinSnd), port.LastSend);
}

bool TPureTCP::ReceiveEdge(TPureTCPOutPort& port)
{
    return FallingEdge(PinOf(kPortTransmit, kPinRec), port.LastReceive);
}

void TPureTCP::ServerStep()
{
    if (!m_server || Ports.size() < 2)
        return;
    auto& out = static_cast<TPureTCPOutPort&>(*Ports[kPortTransmit]);
    TPin* rx = PinOf(kPortReceive, kPinRx);
    TPin* bsy = PinOf(kPortReceive, kPinBsy);
    // Comes before the REC edge below: arming first would hide a finished message, and the next
    // one could replace it unseen.
    if (!m_server->Armed) {
        // Taken and converted only when another message came: an idle server locks nothing.
        const uint32_t message = m_server->Messages.load();
        if (rx && (!m_textShown || message != m_shownMessage)) {
            rx->Text = FromCp1252(m_server->ReceivedText());
            m_shownMessage = message;
            m_textShown = true;
        }
        SetStatusPin(bsy, 0.0L);
    }
    SetStatusPin(PinOf(kPortReceive, kPinCn), m_server->Listener.ConnectionCount() > 0 ? 5.0L : 0.0L);
    TellReplacedPeers(m_server->Listener, QStringLiteral("TCP"));
    if (ReceiveEdge(out)) {
        // BSY stays high until a later step finds Armed low again.
        if (bsy)
            SetPinValue(*bsy, 5.0L);
        m_server->Arm();
    }
    // A send edge needs "SND" high before it; while it stays low nothing can be sent and the
    // edge state stays as it is, so the step reads no clock.
    const TPin* snd = PinOf(kPortTransmit, kPinSnd);
    const bool edgePossible = out.LastSend || (snd && GetPinDigital(*snd));
    // SendEdge stands last: while the check is not due it does not run, LastSend keeps its level,
    // and a later step can still see the edge.
    if (edgePossible && PureServerSendCheckDue() && SendEdge(out)) {
        const std::vector<uint8_t> message = Message();
        m_server->Listener.Broadcast(message);
    }
}

void TPureTCP::ClientStep()
{
    if (!m_client || Ports.size() < 2)
        return;
    auto& out = static_cast<TPureTCPOutPort&>(*Ports[kPortTransmit]);
    TPin* rx = PinOf(kPortReceive, kPinRx);
    TPin* bsy = PinOf(kPortReceive, kPinBsy);
    if (m_client->Socket.Connected()) {
        if (SendEdge(out))
            m_client->Socket.Send(Message());
        // The client receives as the server does: a REC edge arms, the next message is shown.
        if (ReceiveEdge(out)) {
            m_clientArmed = true;
            if (bsy)
                SetPinValue(*bsy, 5.0L);
        }
        // Until REC arms the client nothing is read here, and incoming data waits in the socket.
        if (m_clientArmed) {
            uint8_t buffer[4096];
            // The size is tested before each read, so Pending can pass kMaxPending by up to 4095
            // bytes.
            while (m_client->Pending.size() < kMaxPending) {
                const int got = m_client->Socket.Receive(buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                m_client->Pending.insert(m_client->Pending.end(), buffer, buffer + got);
            }
            // One edge gives one message. What is left in Pending serves the next edge, even when
            // the socket brings nothing new.
            if (std::optional<QByteArray> message = TakeMessage(m_client->Pending,
                                                                m_client->Framing)) {
                m_clientArmed = false;
                if (rx)
                    rx->Text = FromCp1252(*message);
                if (bsy)
                    SetPinValue(*bsy, 0.0L);
            }
        }
    } else {
        RetryAtHalfMinute(kClientRetryTimeoutMs);
    }
    // Read after the retry, which may have put another client into m_client.
    SetStatusPin(PinOf(kPortReceive, kPinCn), m_client->Socket.Connected() ? 5.0L : 0.0L);
}

void TPureTCP::writeToStream(TWriter& writer)
{
    // The base class part comes first, and readFromStream follows the same order; a field moved on
    // one side only would shift all that follow.
    TTcpDevice::writeToStream(writer);
    writer.WriteInteger(FramingMode);
    writer.WriteInteger(FixedLength);
    writer.WriteString(DelimiterText);
    writer.WriteString(PrefixText);
    writer.WriteString(SuffixText);
    writer.WriteInteger(ReadTimeout);
}

void TPureTCP::readFromStream(TReader& reader)
{
    TTcpDevice::readFromStream(reader);
    FramingMode = reader.ReadInteger();
    FixedLength = std::clamp(reader.ReadInteger(), 1, 1000);
    DelimiterText = reader.ReadString();
    PrefixText = reader.ReadString();
    SuffixText = reader.ReadString();
    ReadTimeout = std::clamp(reader.ReadInteger(), 0, 20000);
}

void TPureTCP::writeToIni(TIniFile& ini, const QString& section)
{
    ini.WriteString(section, QStringLiteral("Name"), Name);
    ini.WriteString(section, QStringLiteral("ADDRESS"), Host);
}

void TPureTCP::readFromIni(TIniFile& ini, const QString& section)
{
    // A missing ADDRESS sets Host to "0" instead of keeping the old value. Name is written to the
    // section but not read back here.
    Host = ini.ReadString(section, QStringLiteral("ADDRESS"), QStringLiteral("0"));
}
