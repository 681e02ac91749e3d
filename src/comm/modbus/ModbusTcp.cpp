/*
 * Carries one Modbus request at a time across simulation steps. A falling clock edge sets Pending,
 * a following step sends the request over the inherited TCP client, and later steps poll the
 * socket until an answer, a broken connection or the time-out ends the wait. The outcome goes to
 * the status pins, the message text and, on success, the data port. The pointer behind
 * ModbusTcpInFlight is the slot shared by these devices: whatever ends a request has to release
 * it, or no device can send again until a run starts or stops.
 */
#include "comm/modbus/ModbusTcp.h"

#include "core/model/Translator.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <algorithm>

namespace {

constexpr int kRetryConnectTimeoutMs = 3000;
// Indices into Ports. The constructor finds the first two in place from the base class and appends
// the data port as the third, so this order, the constructor and TcpPorts() must change together.
enum { kTcpPortControl = 0, kTcpPortStatus = 1, kTcpPortData = 2 };

QString TimeoutText()
{
    return Lang3Q("Keine Modbus-Antwort in der Antwortzeit",
                    "No Modbus answer within the response time-out",
                    "Pas de réponse Modbus dans le délai");
}

QString BrokenText()
{
    return Lang3Q("Modbus-Verbindung unterbrochen", "Modbus connection broken",
                    "Connexion Modbus interrompue");
}

} // namespace

// Returns a reference to the static pointer, so callers both test and assign the slot through it.
// The pointer owns nothing; a device that goes away has to take itself out.
TModbusTCP*& ModbusTcpInFlight()
{
    static TModbusTCP* device = nullptr;
    return device;
}

// Reshapes the two ports made by the base class and appends the data port. The status port must
// already have its first pin, since that pin is renamed in place and not added.
TModbusTCP::TModbusTCP()
{
    Describe(Description);
    Port = 502;
    ReadTimeout = 1000;
    FramingMode = 2;
    Name = QStringLiteral("Modbus/TCP");
    TIOPort& control = *Ports[kTcpPortControl];
    control.Name = QStringLiteral("Control");
    // Clearing first makes "|CLK" pin 0, the one MachEsJetzt samples.
    control.ClearPins();
    control.AddPin(QStringLiteral("Send Clock"), QStringLiteral("|CLK"), 0.0L, 5.0L, false);
    control.SetInput(false);
    TIOPort& status = *Ports[kTcpPortStatus];
    status.Name = QStringLiteral("Status");
    status.Pins[0]->PinName = QStringLiteral("ERR");
    status.Pins[0]->Description = QStringLiteral("Error");
    Ports.push_back(std::make_unique<TModbusTCPDataPort>());
    PropagateAddress();
    BuildPinList();
}

// A destroyed device left in the slot would be a dangling pointer and would also keep the others
// from sending.
TModbusTCP::~TModbusTCP()
{
    if (ModbusTcpInFlight() == this)
        ModbusTcpInFlight() = nullptr;
}

void TModbusTCP::SetFunction(uint8_t code)
{
    FunctionCode = code;
    DataPort().Configure(code, 1);
    BuildPinList();
    Name = QStringLiteral("Modbus/TCP-") + modbus::FunctionCaption(code);
}

// The cast is unchecked and relies on index 2 holding the port type the constructor put there.
TModbusTCPDataPort& TModbusTCP::DataPort() const
{
    return static_cast<TModbusTCPDataPort&>(*Ports[kTcpPortData]);
}

modbus::TStatusPins TModbusTCP::Status() const
{
    return modbus::StatusPinsOf(*Ports[kTcpPortStatus]);
}

// Port and channel count are edited through the copies m_portText and m_dlgChannels. The copies
// are filled before the test for rows, so they are current even when there is no row container.
void TModbusTCP::getKonfigData()
{
    TIOInterface::getKonfigData();
    m_portText = QString::number(Port);
    m_dlgChannels = ChannelCount();
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    rows->AddCaptionProp(QStringLiteral("TCP"));
    rows->AddEditProp(QStringLiteral("Host [IP]"), Host, 0, 120);
    rows->AddEditProp(QStringLiteral("Port [TCP]"), m_portText, 6, 60);
    modbus::AddFunctionRows(*rows, FunctionCode, StartAddress, m_dlgChannels);
    rows->AddSpinProp(QStringLiteral("Unit ID"), UnitId, 0, 255, 60);
    rows->AddSpinProp(QStringLiteral("Response timeout [ms]"), ReadTimeout, 0, 20000, 60);
}

// The real channel count is the number of data pins, so the edited count takes effect by
// rebuilding the port. m_dlgChannels must have been filled by getKonfigData; before that it holds
// its initial 1.
void TModbusTCP::ApplySettings()
{
    TPureTCP::ApplySettings();
    DataPort().Configure(FunctionCode, m_dlgChannels);
    BuildPinList();
}

// Clears the slot whichever device holds it, so nothing left from an earlier run blocks the first
// request.
void TModbusTCP::SimStart()
{
    FramingMode = 2;
    Mode = 0;
    Pending = false;
    m_lastClock = false;
    m_answer.clear();
    m_statusMessage.clear();
    TPureTCP::SimStart();
    ModbusTcpInFlight() = nullptr;
}

void TModbusTCP::SimStop()
{
    if (ModbusTcpInFlight() == this)
        ModbusTcpInFlight() = nullptr;
    TPureTCP::SimStop();
}

// Ends a request without an answer. It also runs when sending failed and the slot was not yet
// taken, hence the ownership test.
void TModbusTCP::Fail(int32_t code, const QString& message)
{
    const modbus::TStatusPins status = Status();
    status.SetBsy(false);
    status.SetErr(code);
    m_statusMessage = message;
    if (ModbusTcpInFlight() == this)
        ModbusTcpInFlight() = nullptr;
}

void TModbusTCP::SendRequest()
{
    // An answer that came too late for an earlier request must not answer this one.
    m_client->Socket.Purge();
    // The counter belongs to the connection, so devices sharing that connection do not reuse each
    // other's current number.
    m_transaction = ++m_client->Transaction;
    // The unit is remembered as sent, so a later change of UnitId cannot make the answer look
    // wrong. Out-of-range values are limited: 300 goes out as 255, -1 as 0.
    m_sentUnit = uint8_t(std::clamp(UnitId, 0, 255));
    const std::vector<uint8_t> request = modbus::TcpRequest(
        m_transaction, m_sentUnit,
        modbus::RequestPdu(FunctionCode, StartAddress, ChannelCount(), DataPort().Values()));
    m_answer.clear();
    if (!m_client->Socket.Send(request)) {
        Fail(modbus::kTimeout, BrokenText());
        return;
    }
    m_sentTick = Clock().TickCount();
    Status().SetBsy(true);
    ModbusTcpInFlight() = this;
}

void TModbusTCP::PollAnswer()
{
    uint8_t buffer[modbus::kTcpMaxAdu];
    // The room shrinks by what is already collected, so the answer never grows past kTcpMaxAdu.
    const size_t room = modbus::kTcpMaxAdu - m_answer.size();
    const int got = m_client->Socket.Receive(buffer, room, 0);
    if (got < 0) {
        Fail(modbus::kTimeout, BrokenText());
        return;
    }
    m_answer.insert(m_answer.end(), buffer, buffer + got);
    // One read of at most one answer's size per step: a peer that keeps sending never holds
    // the step. Late answers to earlier requests are passed over.
    size_t size = 0;
    const modbus::TTcpTake take = modbus::TakeTcpAnswer(m_answer, m_transaction, &size);
    if (take != modbus::TTcpTake::Incomplete) {
        // A matching answer is decoded over its own length; otherwise all collected bytes go to
        // the decoder, which supplies the status and message to show.
        const size_t length = take == modbus::TTcpTake::Answer ? size : m_answer.size();
        if (take == modbus::TTcpTake::Unreadable)
            m_client->Socket.Purge();  // out of step: what follows cannot be read either
        const modbus::TAnswer answer =
            modbus::DecodeTcpAnswer(m_transaction, m_sentUnit, FunctionCode, StartAddress,
                                    ChannelCount(), m_answer.data(), length);
        ModbusTcpInFlight() = nullptr;
        // On an error status the data port keeps its earlier values.
        if (answer.Status == modbus::kOk)
            DataPort().Apply(answer.Values);
        const modbus::TStatusPins status = Status();
        status.SetErr(answer.Status);
        status.SetBsy(false);
        m_statusMessage = answer.Message;
        m_answer.clear();
        return;
    }
    // Reached only while the answer is incomplete, so one completed in this step wins over the
    // time-out. The unsigned difference survives a counter wrap: sent at 0xFFFFFF00 and now
    // 0x00000100 gives 512 ms.
    if (uint32_t(Clock().TickCount() - m_sentTick) > uint32_t(std::max(ReadTimeout, 0)))
        Fail(modbus::kTimeout, TimeoutText());
}

void TModbusTCP::MachEsJetzt()
{
    if (!Running || AnyPortBusy() || !m_client)
        return;
    const modbus::TStatusPins status = Status();
    if (m_client->Socket.Connected()) {
        // Sending comes before the clock is sampled, so an edge goes out in a later step at the
        // earliest. Pending is a flag, not a count: several edges during a wait yield one request.
        // It is cleared even if sending fails, so that request is not repeated.
        if (Pending && !ModbusTcpInFlight()) {
            SendRequest();
            Pending = false;
            return;
        }
        if (ModbusTcpInFlight() == this) {
            PollAnswer();
            // The connection dropped while the request still waits; the next step takes the branch
            // below and fails it there.
            if (ModbusTcpInFlight() == this && !m_client->Socket.Connected())
                return;
        }
        if (FallingEdge(Ports[kTcpPortControl]->Pins.empty() ? nullptr
                                                          : Ports[kTcpPortControl]->Pins[0].get(),
                        m_lastClock))
            Pending = true;
        status.SetCn(m_client->Socket.Connected());
        return;
    }
    // Fail supplies the message and frees the slot; the error code it sets is then replaced by
    // kNotConnected.
    if (ModbusTcpInFlight() == this)
        Fail(modbus::kTimeout, BrokenText());
    status.SetErr(modbus::kNotConnected);
    RetryAtHalfMinute(kRetryConnectTimeoutMs);
    status.SetCn(m_client->Socket.Connected());
}

void TModbusTCP::writeToStream(TWriter& writer)
{
    TPureTCP::writeToStream(writer);
    writer.WriteInteger(UnitId);
    writer.WriteInteger(StartAddress);
}

// Reads in the order writeToStream writes: base data, unit, start address. Values are limited on
// the way in, so a stored start address of 0 becomes 1.
void TModbusTCP::readFromStream(TReader& reader)
{
    TPureTCP::readFromStream(reader);
    UnitId = std::clamp(reader.ReadInteger(), 0, 255);
    StartAddress = std::clamp(reader.ReadInteger(), 1, 65536);
    // The stored data port carries the channel count; its pins follow the function.
    DataPort().Configure(FunctionCode, ChannelCount());
    BuildPinList();
}

// --- Descriptions ------------------------------------------------------------------------------

namespace {

// Listed in the order of the port indices: control, status, data.
std::vector<TClassEntry> TcpPorts()
{
    return {ClassEntry<TPureTCPOutPort>(), ClassEntry<TPureTCPInPort>(), ClassEntry<TModbusTCPDataPort>()};
}

} // namespace

const TDeviceDescription TModbusTCP::Description{
    .Name = "TModbusTCP", .Ports = TcpPorts(),
    .Prefix = {"MBTCP-"}, .PaletteName = {"Modbus/TCP"}, .Caption = {"Modbus/TCP"},
    .HelpContext = kModbusHelpContext};

// This and the seven descriptions below share ports, prefix, help context and category. The
// two-digit text repeats the function code given to the class macro in the header.
const TDeviceDescription TModbus_ReadCoils::Description{
    .Name = "TModbus_ReadCoils", .Ports = TcpPorts(),
    .Prefix = {"MBTCP-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("01", "Read Coils"),
    .Caption = {"Read Coils"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusTCP};

const TDeviceDescription TModbus_ReadDiscreteInputs::Description{
    .Name = "TModbus_ReadDiscreteInputs", .Ports = TcpPorts(),
    .Prefix = {"MBTCP-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("02", "Read Discrete Inputs"),
    .Caption = {"Read Discrete Inputs"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusTCP};

const TDeviceDescription TModbus_ReadRegs::Description{
    .Name = "TModbus_ReadRegs", .Ports = TcpPorts(),
    .Prefix = {"MBTCP-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("03", "Read Holding Registers"),
    .Caption = {"Read Holding Registers"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusTCP};

const TDeviceDescription TModbus_ReadInputRegs::Description{
    .Name = "TModbus_ReadInputRegs", .Ports = TcpPorts(),
    .Prefix = {"MBTCP-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("04", "Read Input Registers"),
    .Caption = {"Read Input Registers"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusTCP};

const TDeviceDescription TModbus_WriteSingleCoil::Description{
    .Name = "TModbus_WriteSingleCoil", .Ports = TcpPorts(),
    .Prefix = {"MBTCP-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("05", "Write Single Coil"),
    .Caption = {"Write Single Coil"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusTCP};

const TDeviceDescription TModbus_WriteSingleReg::Description{
    .Name = "TModbus_WriteSingleReg", .Ports = TcpPorts(),
    .Prefix = {"MBTCP-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("06", "Write Single Register"),
    .Caption = {"Write Single Register"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusTCP};

const TDeviceDescription TModbus_WriteCoils::Description{
    .Name = "TModbus_WriteCoils", .Ports = TcpPorts(),
    .Prefix = {"MBTCP-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("15", "Write Multiple Coils"),
    .Caption = {"Write Multiple Coils"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusTCP};

const TDeviceDescription TModbus_WriteRegs::Description{
    .Name = "TModbus_WriteRegs", .Ports = TcpPorts(),
    .Prefix = {"MBTCP-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("16", "Write Multiple Registers"),
    .Caption = {"Write Multiple Registers"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusTCP};
