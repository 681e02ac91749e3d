/*
 * Polls an AVR-NET-IO board over TCP and keeps three ports of pins in step with it: analog inputs,
 * digital outputs, digital inputs. MachEsJetzt, called while a run is on, does one port per turn;
 * the ExchangeXxx methods send text commands through Ask, which blocks until a line comes back or
 * the time is up. A lost or silent connection goes through Fail, which closes the socket, so that
 * later steps try to reconnect. SimStart must come first, as it resets the phase, the sent levels
 * and the message flag.
 */
#include "comm/avrnetio/AvrNetIo.h"

#include "comm/avrnetio/AvrNetIoProtocol.h"
#include "core/model/Translator.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"
#include "ui/WidgetHelpers.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int kRetryTimeoutMs = 3000;    // reconnects at seconds 0 and 30
constexpr size_t kMaxAnswer = 256;       // no answer of the board is longer

// These values are both the turn in m_phase and the index into Ports, so their order must match
// the order in which the constructor adds the ports.
enum { kPhaseAnalog = 0, kPhaseOutputs = 1, kPhaseInputs = 2 };

} // namespace

// --- Ports ---------------------------------------------------------------------------------------

TNetAVRAINPort::TNetAVRAINPort()
{
    Name = Tr("Analog") + QStringLiteral(" IN");
    for (int n = 0; n < 4; ++n)
        AddPin(Tr("Analog") + QStringLiteral(" In %1").arg(n), QStringLiteral("AI%1").arg(n),
               0.0L, 5.0L, false);
    SetInput(true);
}

// The base part goes first and Vref after it; readFromStream must read in the same order.
void TNetAVRAINPort::writeToStream(TWriter& writer)
{
    TIOPort::writeToStream(writer);
    writer.WriteInteger(Vref);
}

void TNetAVRAINPort::readFromStream(TReader& reader)
{
    TIOPort::readFromStream(reader);
    // A stored value outside the dialog's range is pulled to its nearer end: 7000 becomes 6000.
    Vref = std::clamp(reader.ReadInteger(), 0, 6000);
}

TNetAVRDOUTPort::TNetAVRDOUTPort()
{
    Name = QStringLiteral("Digital OUT");
    for (int n = 0; n < 8; ++n)
        AddPin(QStringLiteral("Digital Out %1").arg(n), QStringLiteral("DO%1").arg(n), 0.0L, 5.0L,
               false);
    SetInput(false);
}

TNetAVRDINPort::TNetAVRDINPort()
{
    Name = QStringLiteral("Digital IN");
    for (int n = 0; n < 4; ++n)
        AddPin(QStringLiteral("Digital In %1").arg(n), QStringLiteral("DI%1").arg(n), 0.0L, 5.0L,
               false);
    SetInput(true);
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TNetAVRTCP::Description{
    .Name = "TNetAVRTCP",
    .Ports = {ClassEntry<TNetAVRAINPort>(), ClassEntry<TNetAVRDOUTPort>(),
              ClassEntry<TNetAVRDINPort>()},
    .Prefix = {"AVRNETIO-"},
    .PaletteName = {"Pollin\rAVR-NET-IO"},
    .Caption = {"AVR-NET-IO"},
    .HelpContext = 35500,
    .Category = TPaletteCategory::AndereHersteller};

TNetAVRTCP::TNetAVRTCP()
{
    Describe(Description);
    Name = QStringLiteral("AVR-NET-IO");
    Host = QString::fromLatin1(kFactoryHost);
    Port = kFactoryPort;
    // Ports must hold exactly these three, in this order: the port accessors cast by index without
    // a check.
    ClearPorts();
    Ports.push_back(std::make_unique<TNetAVRAINPort>());
    Ports.push_back(std::make_unique<TNetAVRDOUTPort>());
    Ports.push_back(std::make_unique<TNetAVRDINPort>());
    PropagateAddress();
    BuildPinList();
}

TNetAVRAINPort& TNetAVRTCP::AnalogPort() const
{
    return static_cast<TNetAVRAINPort&>(*Ports[kPhaseAnalog]);
}

TNetAVRDOUTPort& TNetAVRTCP::OutputPort() const
{
    return static_cast<TNetAVRDOUTPort&>(*Ports[kPhaseOutputs]);
}

TNetAVRDINPort& TNetAVRTCP::InputPort() const
{
    return static_cast<TNetAVRDINPort&>(*Ports[kPhaseInputs]);
}

void TNetAVRTCP::getKonfigData()
{
    TIOInterface::getKonfigData();
    // The dialog edits the port number as text, so the text is taken afresh from Port, even when
    // there are no rows to fill.
    m_portText = QString::number(Port);
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    rows->AddCaptionProp(QStringLiteral("TCP"));
    rows->AddEditProp(QStringLiteral("Host [IP]"), Host, 0, 120);
    rows->AddEditProp(QStringLiteral("Port [TCP]"), m_portText, 6, 60);
    rows->AddCaptionProp(Translate(QStringLiteral("Optionen")));
    rows->AddSpinProp(Lang3Q("Abfragezyklus [ms]", "Request Delay [ms]", "Cycle de requêtes [ms]"),
                      RequestDelay, 0, 1000, 60);
    rows->AddSpinProp(QStringLiteral("Vref [mV]"), AnalogPort().Vref, 0, 6000, 60);
}

// Both modes are fixed at 0 for this device, whatever the base class took over; SimStart sets them
// again before the connection is opened.
void TNetAVRTCP::ApplySettings()
{
    TPureTCP::ApplySettings();
    Mode = 0;
    FramingMode = 0;
    RequestDelay = std::clamp(RequestDelay, 0, 1000);
    BuildPinList();
}

void TNetAVRTCP::SimStart()
{
    Mode = 0;
    FramingMode = 0;
    m_phase = kPhaseAnalog;
    m_told = false;
    m_status.clear();
    // The first exchange of the outputs sends every level.
    for (const auto& pin : OutputPort().Pins)
        pin->SentState = 2;
    TPureTCP::SimStart();
    // Counting starts here, so with a delay of 300 ms the first exchange comes about 100 ms after
    // the start.
    m_lastExchange = Clock().TickCount();
    if (!m_client || !m_client->Socket.Connected())
        Fail(Lang3Q("Die Platine %1:%2 ist nicht erreichbar.", "The board %1:%2 cannot be reached.",
                    "La carte %1:%2 est injoignable.")
                 .arg(Host)
                 .arg(Port));
}

void TNetAVRTCP::SimStop()
{
    TPureTCP::SimStop();
}

void TNetAVRTCP::MachEsJetzt()
{
    if (!Running || !m_client)
        return;
    // Without a connection a step does nothing but try to reconnect. The exchange waits for a
    // later step and resumes at the phase that failed, since m_phase has not moved.
    if (!m_client->Socket.Connected()) {
        RetryAtHalfMinute(kRetryTimeoutMs);
        if (m_client && m_client->Socket.Connected())
            m_status.clear();
        return;
    }
    const uint32_t now = Clock().TickCount();
    // A clock reading below the stored one restarts the wait; otherwise the unsigned difference
    // would be huge and the exchange would run at once.
    if (now < m_lastExchange)
        m_lastExchange = now;
    // RequestDelay is the time for a whole round of three phases, so each waits a third: 100 ms
    // gives 33 ms per phase. Below 3 the integer division gives 0 and every step exchanges.
    if (uint32_t(RequestDelay / 3) > now - m_lastExchange)
        return;
    m_lastExchange = now;
    // A failed phase is repeated, not skipped.
    if (Exchange())
        m_phase = (m_phase + 1) % 3;
}

bool TNetAVRTCP::Exchange()
{
    switch (m_phase) {
    case kPhaseAnalog: return ExchangeAnalog();
    case kPhaseOutputs: return ExchangeOutputs();
    default: return ExchangeInputs();
    }
}

// Sends one command and returns the answer line without its line feed, or nothing after Fail has
// closed the connection. Needs m_client to be set, which MachEsJetzt checks. The calling step is
// held for up to ReadTimeout ms per command, and an analog phase sends five.
std::optional<std::string> TNetAVRTCP::Ask(const std::string& command)
{
    TPureClient& client = *m_client;
    // An answer that came too late for the last command must not answer this one.
    client.Socket.Purge();
    client.Pending.clear();
    if (!client.Socket.Send(reinterpret_cast<const uint8_t*>(command.data()), command.size())) {
        Fail(Lang3Q("Die Verbindung zur Platine %1:%2 ist abgebrochen.",
                    "The connection to the board %1:%2 broke.",
                    "La connexion avec la carte %1:%2 est rompue.")
                 .arg(Host)
                 .arg(Port));
        return std::nullopt;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ReadTimeout, 1));
    while (true) {
        // The buffer is searched before the time is checked, so a line completed by the last
        // receive still counts. Answers may arrive in pieces; they gather in Pending until the
        // line feed.
        const auto lf = std::find(client.Pending.begin(), client.Pending.end(), uint8_t('\n'));
        if (lf != client.Pending.end()) {
            std::string line(client.Pending.begin(), lf);
            client.Pending.erase(client.Pending.begin(), lf + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // More than kMaxAnswer bytes without a line feed also count as no answer, which keeps
        // Pending from growing until the deadline.
        if (left.count() <= 0 || client.Pending.size() > kMaxAnswer) {
            Fail(Lang3Q("Die Platine %1:%2 antwortet nicht auf \"%3\".",
                        "The board %1:%2 does not answer \"%3\".",
                        "La carte %1:%2 ne répond pas à \"%3\".")
                     .arg(Host)
                     .arg(Port)
                     .arg(QString::fromStdString(command)));
            return std::nullopt;
        }
        uint8_t buffer[128];
        const int got = client.Socket.Receive(buffer, sizeof buffer, int(left.count()));
        if (got < 0) {
            Fail(Lang3Q("Die Platine %1:%2 hat die Verbindung beendet.",
                        "The board %1:%2 closed the connection.",
                        "La carte %1:%2 a fermé la connexion.")
                     .arg(Host)
                     .arg(Port));
            return std::nullopt;
        }
        client.Pending.insert(client.Pending.end(), buffer, buffer + got);
    }
}

// An unreadable answer is reported but leaves the connection open and the pin at its old value;
// the phase goes on with the next pin.
void TNetAVRTCP::Nonsense(const std::string& command, const std::string& answer)
{
    Tell(Lang3Q("Unverständliche Antwort \"%1\" auf \"%2\".",
                "Unreadable answer \"%1\" to \"%2\".", "Réponse illisible \"%1\" à \"%2\".")
             .arg(QString::fromLatin1(answer.substr(0, 40)).trimmed(),
                  QString::fromStdString(command)));
}

void TNetAVRTCP::Fail(const QString& why)
{
    // SimStart may come here without a client.
    if (m_client)
        m_client->Socket.Close();
    Tell(why);
}

void TNetAVRTCP::Tell(const QString& why)
{
    m_status = why;
    // One message box per run: m_told is cleared only in SimStart, so later troubles, even after a
    // reconnect, change just the status text.
    if (m_told)
        return;
    m_told = true;
    MessageBoxAfterStep(why, QString(Name).replace(QLatin1Char('\r'), QLatin1Char(' ')), mtWarning);
}

bool TNetAVRTCP::ExchangeAnalog()
{
    TNetAVRAINPort& port = AnalogPort();
    // The first answer of a cycle is dropped: input 1 is asked once more.
    if (!Ask(avrnetio::GetAdcCommand(1)))
        return false;
    // The board's inputs count from 1 and the pins from 0: the answer for input 1 goes to Pins[0].
    for (int k = 1; k <= 4 && size_t(k) <= port.Pins.size(); ++k) {
        const std::string command = avrnetio::GetAdcCommand(k);
        const std::optional<std::string> answer = Ask(command);
        if (!answer)
            return false;
        if (const std::optional<int> count = avrnetio::AdcAnswer(*answer))
            SetPinValue(*port.Pins[size_t(k - 1)], avrnetio::AdcVolts(*count, port.Vref));
        else
            Nonsense(command, *answer);
    }
    return true;
}

bool TNetAVRTCP::ExchangeOutputs()
{
    TNetAVRDOUTPort& port = OutputPort();
    for (int k = 1; k <= 8 && size_t(k) <= port.Pins.size(); ++k) {
        TPin& pin = *port.Pins[size_t(k - 1)];
        const bool high = GetPinDigital(pin);
        // Only changed levels are sent, so a phase without changes causes no traffic.
        if (pin.SentState == uint8_t(high))
            continue;
        if (!Ask(avrnetio::SetPortCommand(k, high)))
            return false;
        // Noted only once the board has answered: a level whose command failed still differs and
        // is sent again when the phase is repeated.
        pin.SentState = uint8_t(high);
    }
    return true;
}

bool TNetAVRTCP::ExchangeInputs()
{
    TNetAVRDINPort& port = InputPort();
    for (int k = 1; k <= 4 && size_t(k) <= port.Pins.size(); ++k) {
        const std::string command = avrnetio::GetPortCommand(k);
        const std::optional<std::string> answer = Ask(command);
        if (!answer)
            return false;
        // A readable answer sets the pin at once, so when a later input fails, the earlier ones
        // already hold their new levels.
        if (const std::optional<bool> level = avrnetio::DigitalAnswer(*answer))
            SetPinDigital(*port.Pins[size_t(k - 1)], *level);
        else
            Nonsense(command, *answer);
    }
    return true;
}

void TNetAVRTCP::writeToStream(TWriter& writer)
{
    TPureTCP::writeToStream(writer);
    writer.WriteInteger(RequestDelay);
}

void TNetAVRTCP::readFromStream(TReader& reader)
{
    TPureTCP::readFromStream(reader);
    // Read after the base part, as written, and limited to the range that the dialog offers.
    RequestDelay = std::clamp(reader.ReadInteger(), 0, 1000);
}
