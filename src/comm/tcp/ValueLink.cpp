/*
 * Exchanges numbers between programs over TCP in frames of fixed size, which hold a value or a
 * request and a channel number. Threads outside the simulation step do the receiving: the
 * listener's thread for a server, the reader thread for a client. They store values in Slots, from
 * which the step of the device shows its own channel on the receive pins. The same step sends the
 * transmit pins when they changed or when a request or a new connection calls for it. Servers and
 * clients come from pools, so devices with the same port, or the same port and host, share one.
 */
#include "comm/tcp/ValueLink.h"

#include "comm/CommPins.h"

#include "comm/tcp/ListenHint.h"
#include "core/model/Translator.h"
#include "hardware/framework/device/PinEdit.h"
#include "platform/StepClock.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <QComboBox>
#include <algorithm>
#include <cmath>

namespace {

// This long wait is spent in the client's own thread, not in the simulation step.
constexpr int kConnectTimeoutMs = 20000;
// Also bounds how long the read loop of a silent connection goes without looking at m_stop.
constexpr int kReadPollMs = 100;
enum { kLinkPortTransmit = 0, kLinkPortReceive = 1 };

// Takes every whole frame out of pending.
template <class TApply>
void TakeFrames(std::vector<uint8_t>& pending, TApply apply)
{
    size_t used = 0;
    // With two and a half frames pending, two are taken and the half stays for the next call. used
    // never exceeds the size, so the subtraction cannot wrap.
    while (pending.size() - used >= valuelink::kFrameSize) {
        // A frame that Decode refuses is skipped but still counted as used, so the following ones
        // stay aligned.
        if (std::optional<valuelink::TFrame> frame = valuelink::Decode(pending.data() + used))
            apply(*frame);
        used += valuelink::kFrameSize;
    }
    // Erased once after the loop, so the remaining bytes are moved a single time.
    pending.erase(pending.begin(), pending.begin() + ptrdiff_t(used));
}

// Reads what the peer sent within a short time; false when the connection is gone.
bool ReadSome(TTcpSocket& connection, std::vector<uint8_t>& pending)
{
    uint8_t buffer[64 * valuelink::kFrameSize];
    const int got = connection.Receive(buffer, sizeof buffer, kReadPollMs);
    // Only -1 ends the connection; 0 means nothing came in time, and the insert below then adds
    // nothing.
    if (got < 0)
        return false;
    pending.insert(pending.end(), buffer, buffer + got);
    return true;
}

} // namespace

namespace valuelink {

std::array<uint8_t, kFrameSize> Encode(const TFrame& frame)
{
    // Starts as zeros, so a request goes out with empty value bytes.
    std::array<uint8_t, kFrameSize> bytes{};
    if (frame.Kind == kValue)
        EncodeExtended80(Extended(frame.Value), bytes.data());
    bytes[10] = frame.Kind;
    bytes[11] = frame.Channel;
    return bytes;
}

// Needs kFrameSize readable bytes. The value lies in front of the kind at byte 10 and the channel
// at byte 11; a request leaves Value at its default.
std::optional<TFrame> Decode(const uint8_t* bytes)
{
    TFrame frame;
    frame.Kind = bytes[10];
    frame.Channel = bytes[11];
    if (frame.Kind == kValue) {
        const Extended value = DecodeExtended80(bytes);
        // The 80-bit format reaches further than double: 1e400 is finite there but above double's
        // maximum of about 1.8e308, so it is refused like NaN and infinity before the cast.
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<double>::max())
            return std::nullopt;
        frame.Value = double(value);
    } else if (frame.Kind != kRequest) {
        return std::nullopt;
    }
    return frame;
}

// Locked because a receiving thread may call Set while the simulation step reads.
double TSlots::Get(uint8_t channel) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_values[channel];
}

void TSlots::Set(uint8_t channel, double value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_values[channel] = value;
}

} // namespace valuelink

// --- Server --------------------------------------------------------------------------------------

TTvServer::TTvServer(uint16_t port)
    : Port(port),
      Listener([this](TTcpSocket& connection, std::vector<uint8_t>& pending) {
          // The handler keeps a pointer to this object, so the server must stay where it was
          // created.
          return Serve(connection, pending);
      })
{
}

TTvServer::~TTvServer()
{
    // The listener's thread calls Serve, which uses Slots and RequestedChannel; it has to end
    // before those members are destroyed.
    Listener.Stop();
}

// Runs in the listener's thread and only records what came. A request is not answered here: its
// channel replaces an earlier one still open, and ServerStep sends the answer. Returning true
// keeps the connection, even after frames that could not be decoded.
bool TTvServer::Serve(TTcpSocket&, std::vector<uint8_t>& pending)
{
    TakeFrames(pending, [this](const valuelink::TFrame& frame) {
        if (frame.Kind == valuelink::kValue)
            Slots.Set(frame.Channel, frame.Value);
        else
            RequestedChannel = frame.Channel;
    });
    return true;
}

std::shared_ptr<TTvServer> TServers::GetServer(uint16_t port, const QString& address)
{
    // An existing server is found by its port alone; the address matters only when a new one has
    // to be created.
    return ListeningServer(m_pool, port, address, QStringLiteral("Tavrinol TCP"));
}

TServers& Servers()
{
    static TServers pool;
    return pool;
}

// --- Client --------------------------------------------------------------------------------------

TTvClient::~TTvClient()
{
    // Destroying a std::thread that was not joined would end the program.
    StopReader();
}

// Returns at once; connecting and reading both happen in the new thread. While that thread is at
// work m_busy makes further calls do nothing.
void TTvClient::Connect(int timeoutMs)
{
    if (m_busy)
        return;
    StopReader(); // the last thread has ended: this only collects it
    // Must follow StopReader, which sets the flag; left set, it would cancel the new attempt.
    m_stop = false;
    // Set before the thread starts, so that a thread ending quickly cannot have its false
    // overwritten.
    m_busy = true;
    m_reader = std::thread([this, timeoutMs] {
        if (Socket.Connect(Host, Port, timeoutMs, &m_stop))
            Read();
        m_busy = false;
    });
}

void TTvClient::Read()
{
    // New for each connection: half a frame left from a broken one would shift all frames of the
    // next.
    std::vector<uint8_t> pending;
    while (!m_stop && Socket.Connected()) {
        if (!ReadSome(Socket, pending))
            break;
        // A client never answers requests.
        TakeFrames(pending, [this](const valuelink::TFrame& frame) {
            if (frame.Kind == valuelink::kValue)
                Slots.Set(frame.Channel, frame.Value);
        });
    }
}

void TTvClient::StopReader()
{
    if (!m_reader.joinable())
        return;
    // The order matters: the flag ends a connect wait or the read loop, Shutdown wakes a waiting
    // read, and Close comes after the join so that the descriptor is not given up while the thread
    // may still use it.
    m_stop = true;
    Socket.Shutdown();
    m_reader.join();
    Socket.Close();
}

std::shared_ptr<TTvClient> TClients::GetClient(uint16_t port, const QString& host)
{
    return m_pool.Get(
        [&](const TTvClient& e) { return e.Port == port && e.Host == host; },
        [&] { return std::make_shared<TTvClient>(port, host); });
}

TClients& Clients()
{
    static TClients pool;
    return pool;
}

// --- Ports ---------------------------------------------------------------------------------------

TTCPOutPort::TTCPOutPort()
{
    Name = QStringLiteral("Tranmit");
}

TTCPInPort::TTCPInPort()
{
    Name = QStringLiteral("Receive");
    IsInput = true;
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TTCP::Description{
    .Name = "TTCP",
    .Ports = {ClassEntry<TTCPOutPort>(), ClassEntry<TTCPInPort>()},
    .Prefix = {"TCP"}, .PaletteName = {"Tavrinol TCP"}, .Caption = {"TCP"},
    .HelpContext = 35990,
    .Category = TPaletteCategory::AllgemeinPC};

TTCP::TTCP()
    : TTcpDevice(Description, QStringLiteral("Tavrinol TCP"), 30000,
                 std::make_unique<TTCPOutPort>(), std::make_unique<TTCPInPort>())
{
    // No valid kind, so that SetSignalKind(0) does not take the kind for unchanged and return
    // without building the pins.
    SignalKind = -1;
    SetSignalKind(0);
    PropagateAddress();
}

TTCP::~TTCP() = default;

// The cast relies on the constructor passing the transmit port first.
TTCPOutPort& TTCP::Transmit() const
{
    return static_cast<TTCPOutPort&>(*Ports[kLinkPortTransmit]);
}

TTCPInPort& TTCP::Receive() const
{
    return static_cast<TTCPInPort&>(*Ports[kLinkPortReceive]);
}

void TTCP::SetSignalKind(int32_t kind)
{
    kind = std::clamp(kind, 0, 1);
    // An unchanged kind keeps the existing pins; going on would clear and rebuild them.
    if (kind == SignalKind)
        return;
    SignalKind = kind;
    TIOPort& tx = Transmit();
    TIOPort& rx = Receive();
    tx.ClearPins();
    rx.ClearPins();
    if (kind == 0) {
        tx.AddPin(QStringLiteral("Transmit"), QStringLiteral("TX"), 0.0L, 5.0L, false);
        rx.AddPin(QStringLiteral("Receive"), QStringLiteral("RX"), 0.0L, 5.0L, false);
    } else {
        for (int i = 0; i < 16; ++i) {
            tx.AddPin(QStringLiteral("Transmit ") + QString::number(i),
                      QStringLiteral("TX") + QString::number(i), 0.0L, 5.0L, false);
            rx.AddPin(QStringLiteral("Receive ") + QString::number(i),
                      QStringLiteral("RX") + QString::number(i), 0.0L, 5.0L, false);
        }
    }
    // The enable and connected pins must come last: other methods find them with Pins.back(), and
    // the analog value with Pins.front(). A port has 2 pins in kind 0 and 17 in kind 1.
    tx.AddPin(QStringLiteral("Transmit Enable"), QStringLiteral("EN"), 0.0L, 5.0L, false);
    rx.AddPin(QStringLiteral("Connected"), QStringLiteral("CN"), 0.0L, 5.0L, false);
    tx.SetInput(false);
    rx.SetInput(true);
    BuildPinList();
}

void TTCP::getKonfigData()
{
    TIOInterface::getKonfigData();
    TakeDialogCopies();
    m_dlgSignal = SignalKind;
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    // Stays -1 when the signal cannot be chosen, which DialogChanged and ApplySettings test.
    m_signalRow = -1;
    AddTypeRow(*rows);
    rows->AddEditProp(QStringLiteral("Port [TCP]"), m_portText, 6, 60);
    rows->AddEditProp(QStringLiteral("Host"), Host, 0, 120);
    AddListenAddressHint(*rows);
    rows->AddCaptionProp(Translate(QStringLiteral("Übertragung")));
    rows->AddSpinProp(Translate(QStringLiteral("Kanal")), Channel, 0, 255, 60);
    if (TypeEditable()) {
        rows->AddComboProp(QStringLiteral("Signal"), m_dlgSignal,
                           {Translate(QStringLiteral("Analog")),
                            Translate(QStringLiteral("Digital"))},
                           120);
        m_signalRow = int(rows->Rows().size()) - 1;
    }
    for (int index : {m_typRow, m_signalRow}) {
        if (index < 0)
            continue;
        auto* combo = static_cast<TComboPropEditor*>(rows->Rows()[size_t(index)]->Editor);
        // The editor is the context of the connection, so the connection ends with it.
        QObject::connect(combo->Combo, &QComboBox::currentIndexChanged, combo,
                         [this](int) { DialogChanged(); });
    }
    DialogChanged();
}

// Gives the device the chosen signal kind while the dialog is still open, so that the pin editor
// shows the pins that belong to it. Without both combo rows there is nothing to follow.
void TTCP::DialogChanged()
{
    TPropScrollbox* rows = DialogRows();
    if (!rows || m_typRow < 0 || m_signalRow < 0)
        return;
    const auto combo = [rows](int index) {
        return static_cast<TComboPropEditor*>(rows->Rows()[size_t(index)]->Editor)->Combo;
    };
    // The host row stays enabled: a server listens on that address.
    SetSignalKind(combo(m_signalRow)->currentIndex());
    PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TTCP::ApplySettings()
{
    TIOInterface::ApplySettings();
    ApplyTypeAndPort();
    // Keeps the channel within the single byte it has in a frame.
    Channel = std::clamp(Channel, 0, 255);
    if (TypeEditable() && m_signalRow >= 0)
        SetSignalKind(m_dlgSignal);
    PropagateAddress();
}

// Shifts the remembered value by 5 so that the next comparison finds a change: 0 becomes 5, and 5
// becomes 0. A pin that has itself moved to the shifted value would still match; for the client
// m_resend covers that case.
void TTCP::MoveLastValue()
{
    Extended& last = Transmit().LastValue;
    last = last >= 2.5L ? last - 5.0L : last + 5.0L;
}

// A connect attempt in the client's thread, unless connected or an attempt is under way.
void TTCP::TryConnect()
{
    if (m_client && !m_client->Connected())
        m_client->Connect(kConnectTimeoutMs);
}

void TTCP::SimStart()
{
    if (Mode == 0) {
        MoveLastValue();
        m_resend = true;
        m_client = Clients().GetClient(Port, Host);
        TryConnect();
    } else {
        m_server = Servers().GetServer(Port, Host);
        // Taken before the first step, so that replacements from before this run are not reported.
        CountReplacedPeers(m_server->Listener);
    }
    TIOInterface::SimStart();
}

void TTCP::SimStop()
{
    TIOInterface::SimStop();
    if (m_client)
        m_client->StopReader();
    // With both pointers empty, ClientStep and ServerStep return at once.
    m_client.reset();
    m_server.reset();
}

std::optional<Extended> TTCP::ValueToSend() const
{
    const TIOPort& tx = Transmit();
    // The last pin is the enable pin; while it is low there is nothing to send.
    if (tx.Pins.empty() || !GetPinDigital(*tx.Pins.back()))
        return std::nullopt;
    if (SignalKind == 0)
        return GetPinValue(*tx.Pins.front());
    // The mask keeps the sixteen data bits. The added 0.1 disappears in the receiver's rounding: 5
    // is sent as 5.1 and shown as 5.
    return Extended(tx.GetPinsAsWord() & 0xFFFF) + 0.1L;
}

void TTCP::ShowReceived(double value)
{
    TIOPort& rx = Receive();
    // Needs a data pin besides the connected pin, which must not be overwritten with a value.
    if (rx.Pins.size() < 2)
        return;
    // A digital value is rounded and limited before the cast, since any number may arrive: -3
    // gives 0 and 70000 gives 65535.
    if (SignalKind == 0)
        SetPinValue(*rx.Pins.front(), Extended(value));
    else
        rx.SetPinsFromWord(uint16_t(std::clamp(std::nearbyint(value), 0.0, 65535.0)));
}

void TTCP::SetConnected(bool on)
{
    TIOPort& rx = Receive();
    if (!rx.Pins.empty())
        SetStatusPin(rx.Pins.back().get(), on ? 5.0L : 0.0L);
}

void TTCP::ServerStep()
{
    if (!m_server)
        return;
    const uint8_t channel = uint8_t(std::clamp(Channel, 0, 255));
    // Shown in each step, with or without peers, so the last value received stays on the pins
    // after a peer has gone.
    ShowReceived(m_server->Slots.Get(channel));
    SetConnected(m_server->Listener.ConnectionCount() > 0);
    TellReplacedPeers(m_server->Listener, QStringLiteral("Tavrinol TCP"));
    const std::optional<Extended> value = ValueToSend();
    // A request stays open while sending is disabled and is answered once the enable pin is high.
    if (!value)
        return;
    Extended& last = Transmit().LastValue;
    // No request is -1, which no channel from 0 to 255 equals. A request for another channel is
    // left alone, for a device that shares this server.
    const bool requested = m_server->RequestedChannel == channel;
    // Changes go out whatever other channels were asked for; a request is answered even
    // without a change.
    if (*value == last && !requested)
        return;
    if (requested)
        m_server->RequestedChannel = -1;
    const auto frame = valuelink::Encode({valuelink::kValue, channel, double(*value)});
    // The answer to a request goes to all connected peers, not only to the one that asked.
    m_server->Listener.Broadcast(frame.data(), frame.size());
    last = *value;
}

void TTCP::ClientStep()
{
    if (!m_client)
        return;
    const uint8_t channel = uint8_t(std::clamp(Channel, 0, 255));
    if (m_client->Connected()) {
        if (!m_client->HasReader())
            return;
        if (const std::optional<Extended> value = ValueToSend()) {
            Extended& last = Transmit().LastValue;
            // After a new connection the value goes out even if unchanged, since this peer may not
            // have it yet.
            if (*value != last || m_resend) {
                const auto frame = valuelink::Encode({valuelink::kValue, channel, double(*value)});
                // The result is not needed: a failed send marks the connection broken, and the
                // reconnecting below sets m_resend again.
                m_client->Socket.Send(frame.data(), frame.size());
            }
            // Asks once per connection for the peer's current value, which would otherwise arrive
            // only at its next change. With the enable pin low this is not reached, and m_resend
            // stays set.
            if (m_resend) {
                const auto request = valuelink::Encode({valuelink::kRequest, channel, 0.0});
                m_client->Socket.Send(request.data(), request.size());
                m_resend = false;
            }
            last = *value;
        }
        ShowReceived(m_client->Slots.Get(channel));
    } else {
        // The minute within the hour: 3,660,000 ms are 61 minutes, which gives 1. Reconnecting is
        // thus tried when the minute changes, not in each step.
        const int minute = StepLocalMsOfDay() / 60000 % 60; // asked in every step
        if (minute != m_lastMinute) {
            m_lastMinute = minute;
            MoveLastValue();
            m_resend = true;
            // Fetched again, so that a changed Port or Host is used for the next attempt.
            m_client = Clients().GetClient(Port, Host);
            TryConnect();
        }
    }
    SetConnected(m_client->Connected());
}

void TTCP::writeToStream(TWriter& writer)
{
    // readFromStream must read in this same order: the shared fields, then the channel, then the
    // signal kind.
    TTcpDevice::writeToStream(writer);
    writer.WriteInteger(Channel);
    writer.WriteInteger(SignalKind);
}

void TTCP::readFromStream(TReader& reader)
{
    TTcpDevice::readFromStream(reader);
    Channel = std::clamp(reader.ReadInteger(), 0, 255);
    const int32_t kind = std::clamp(reader.ReadInteger(), 0, 1);
    // The stored ports carry the pins of the stored kind.
    SignalKind = kind;
    // SetSignalKind is not used here because it would clear the pins just read and build new ones.
    BuildPinList();
}
