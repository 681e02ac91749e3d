/*
 * Sends a Modbus RTU request after a falling edge of the send clock and puts the outcome on the
 * status and data pins, spread over many simulation steps. MachEsJetzt is the state machine: an
 * edge sets Pending, a later step sends once ModbusRtuInFlight is free, Waiting lasts until the
 * first byte or the timeout, and ReadResponse then gathers bytes step by step. Finish sets the
 * result and frees the slot. That slot is shared by the RTU devices, so one request is under way
 * at a time, whatever port it uses.
 */
#include "comm/modbus/ModbusRtu.h"

#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "hardware/transport/ComPort.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"

#include <algorithm>
#include <cmath>

namespace {

// Positions in Ports; they hold because the constructor pushes the three ports in this order.
enum { kPortControl = 0, kPortStatus = 1, kPortData = 2 };

QStringList ComList()
{
    // Entry 0 means no port, so the combo index is the COM number itself; SimStart opens nothing
    // for 0.
    return ComChoices(99, Lang3Q("Kein", "None", "Aucun"));
}

} // namespace

// --- Line settings -------------------------------------------------------------------------------

const QStringList& SerialBaudList()
{
    return BaudList();
}

// The position is what Line.Parity stores, 0 to 4, so the order must be the same in each language.
QStringList SerialParityList()
{
    return {Lang3Q("Keine", "None", "Aucune"), Lang3Q("Ungerade", "Odd", "Impaire"),
            Lang3Q("Gerade", "Even", "Paire"), Lang3Q("Markierung", "Mark", "Marque"),
            Lang3Q("Leer", "Space", "Espace")};
}

const QStringList& SerialDataBitsList()
{
    return DatabitsList();
}

const QStringList& SerialStopBitsList()
{
    return StopbitsList();
}

int32_t SerialBaudValue(int32_t index)
{
    const QStringList& list = SerialBaudList();
    return list.value(std::clamp(index, 0, int32_t(list.size()) - 1)).toInt();
}

// Holds the function that SimStart calls to open a port, handed out by reference so that it can be
// set. While it is empty, a device with a COM number reports that the port cannot be opened.
TSerialTransportOpener& SerialTransportOpener()
{
    static TSerialTransportOpener opener;
    return opener;
}

// --- Ports ---------------------------------------------------------------------------------------

TRTUOutPort::TRTUOutPort()
{
    Name = QStringLiteral("Control");
    AddPin(QStringLiteral("Unit-ID"), QStringLiteral("UID"), 0.0L, 255.0L, false);
    AddPin(QStringLiteral("Send Clock"), QStringLiteral("|CLK"), 0.0L, 5.0L, false);
    SetInput(false);
}

TRTUInPort::TRTUInPort()
{
    // StatusPinsOf relies on this order of ERR, CN and BSY.
    Name = QStringLiteral("Status");
    AddPin(QStringLiteral("Error"), QStringLiteral("ERR"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Connected"), QStringLiteral("CN"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Busy"), QStringLiteral("BSY"), 0.0L, 5.0L, false);
    SetInput(true);
}

// --- Device --------------------------------------------------------------------------------------

TModbusRTU*& ModbusRtuInFlight()
{
    // The device whose request is on the line, or nullptr when the next one may send. The pointer
    // owns nothing, so the destructor and SimStop must clear it when it names their device.
    static TModbusRTU* device = nullptr;
    return device;
}

TModbusRTU::TModbusRTU()
{
    Describe(Description);
    Name = QStringLiteral("Modbus/RTU");
    Ports.push_back(std::make_unique<TRTUOutPort>());
    Ports.push_back(std::make_unique<TRTUInPort>());
    Ports.push_back(std::make_unique<TModbusRTUDataPort>());
    BuildPinList();
    PropagateAddress();
}

TModbusRTU::~TModbusRTU()
{
    if (ModbusRtuInFlight() == this)
        ModbusRtuInFlight() = nullptr;
}

void TModbusRTU::SetFunction(uint8_t code)
{
    FunctionCode = code;
    // Starts over with one channel. Configure replaces the pins, so BuildPinList has to follow it,
    // here as in ApplySettings and readFromStream.
    DataPort().Configure(code, 1);
    BuildPinList();
    Name = QStringLiteral("Modbus/RTU-") + modbus::FunctionCaption(code);
}

TModbusRTUDataPort& TModbusRTU::DataPort() const
{
    return static_cast<TModbusRTUDataPort&>(*Ports[kPortData]);
}

modbus::TStatusPins TModbusRTU::Status() const
{
    return modbus::StatusPinsOf(*Ports[kPortStatus]);
}

void TModbusRTU::getKonfigData()
{
    TIOInterface::getKonfigData();
    // COM number and channel count are edited as copies that ApplySettings takes over. They are
    // filled before the test for missing rows, so ApplySettings finds current values in either
    // case.
    m_dlgChannels = ChannelCount();
    m_dlgCom = ComNumber;
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    rows->AddComboProp(QStringLiteral("COM"), m_dlgCom, ComList(), kComChoiceWidth);
    rows->AddCaptionProp(Translate(QStringLiteral("Parameter")));
    rows->AddComboProp(QStringLiteral("Baud"), Line.Baud, SerialBaudList(), 90);
    rows->AddComboProp(QStringLiteral("Data"), Line.DataBits, SerialDataBitsList(), 90);
    rows->AddComboProp(QStringLiteral("Parity"), Line.Parity, SerialParityList(), 90);
    rows->AddComboProp(QStringLiteral("Stop"), Line.StopBits, SerialStopBitsList(), 90);
    modbus::AddFunctionRows(*rows, FunctionCode, StartAddress, m_dlgChannels);
    rows->AddSpinProp(QStringLiteral("Response timeout [ms]"), ResponseTimeout, 0, 20000, 60);
}

void TModbusRTU::ApplySettings()
{
    TIOInterface::ApplySettings();
    ComNumber = std::clamp(m_dlgCom, 0, 99);
    DataPort().Configure(FunctionCode, m_dlgChannels);
    BuildPinList();
}

void TModbusRTU::SimStart()
{
    // The old transport is let go before the port is opened again, as it could still hold the same
    // COM port.
    Transport.reset();
    if (ComNumber > 0 && SerialTransportOpener())
        Transport = SerialTransportOpener()(ComNumber, Line);
    if (ComNumber > 0 && !Transport)
        MessageBoxText(Lang3Q("Die Schnittstelle COM %1 lässt sich nicht öffnen.",
                                "The port COM %1 cannot be opened.",
                                "Le port COM %1 ne peut pas être ouvert.")
                           .arg(ComNumber),
                       QString(Name).replace(QLatin1Char('\r'), QLatin1Char(' ')), mbOK,
                       mtWarning);
    TIOInterface::SimStart();
    // Clears the slot whoever holds it: a request left from an earlier run would otherwise keep
    // the devices from sending.
    ModbusRtuInFlight() = nullptr;
    Waiting = false;
    Pending = false;
    m_lastClock = false;
    m_answer.clear();
    m_statusMessage.clear();
}

void TModbusRTU::SimStop()
{
    if (ModbusRtuInFlight() == this)
        ModbusRtuInFlight() = nullptr;
    TIOInterface::SimStop();
    Transport.reset();
}

void TModbusRTU::Finish(int32_t code, const QString& message)
{
    // Common end of a request, also of one that never got the slot, such as a broadcast or a
    // failed send; hence the test before it is freed. CN is left to the callers.
    const modbus::TStatusPins status = Status();
    status.SetErr(code);
    status.SetBsy(false);
    m_statusMessage = message;
    if (ModbusRtuInFlight() == this)
        ModbusRtuInFlight() = nullptr;
    m_answer.clear();
    m_overflow = false;
}

void TModbusRTU::SendRequest()
{
    if (!Transport || !Transport->Connected()) {
        Finish(modbus::kNotConnected, Lang3Q("Keine serielle Schnittstelle",
                                               "No serial port", "Pas de port série"));
        return;
    }
    // The timeout in MachEsJetzt counts from here. The unit is kept because the UID pin may change
    // before the answer comes, and the answer must match the unit that was asked.
    m_sentTick = Clock().TickCount();
    m_sentUnit = m_unit;
    // Bytes of an earlier, late answer must not become part of this one.
    Transport->PurgeIn();
    m_answer.clear();
    m_overflow = false;
    const std::vector<uint8_t> frame = modbus::RtuRequest(
        m_sentUnit,
        modbus::RequestPdu(FunctionCode, StartAddress, ChannelCount(), DataPort().Values()));
    // A partly written frame counts as failed, since the receiver could not read it; the slot has
    // not been taken yet.
    if (Transport->Write(frame.data(), int32_t(frame.size())) != int32_t(frame.size())) {
        Finish(modbus::kTimeout, Lang3Q("Senden auf der seriellen Schnittstelle misslungen",
                                          "Sending on the serial port failed",
                                          "Échec de l'envoi sur le port série"));
        return;
    }
    // For unit 0 neither BSY nor the slot is set, so another request can follow without waiting.
    if (m_sentUnit == 0) {
        Finish(modbus::kOk, QString()); // a broadcast is not answered
        return;
    }
    Status().SetBsy(true);
    Waiting = true;
    ModbusRtuInFlight() = this;
}

void TModbusRTU::ReadResponse()
{
    if (Transport) {
        // At most a frame and the bytes that show an answer too long, per step: a peer that
        // keeps sending never holds the step.
        for (size_t taken = 0; taken <= modbus::kRtuMaxFrame;) {
            const int32_t waiting = Transport->InQueCount();
            if (waiting <= 0)
                break;
            uint8_t buffer[modbus::kRtuMaxFrame];
            const int32_t got = Transport->Read(buffer, int32_t(sizeof buffer));
            if (got <= 0)
                break;
            taken += size_t(got);
            // m_answer holds at most 256 bytes: with 250 there and 20 read, 6 are kept and
            // m_overflow records that more came.
            const size_t room = modbus::kRtuMaxFrame - m_answer.size();
            if (size_t(got) > room)
                m_overflow = true;
            m_answer.insert(m_answer.end(), buffer, buffer + std::min(size_t(got), room));
            m_lastByteTick = Clock().TickCount();
        }
    }
    const std::optional<size_t> size = modbus::RtuAnswerSize(m_answer.data(), m_answer.size());
    const bool complete = size && *size != 0 && m_answer.size() >= *size;
    // The rest of an answer follows within about 200 bit times of its last byte.
    const int32_t baud = Transport ? std::max(Transport->BaudValue(), 1) : 9600;
    // 200 bit times in milliseconds: 200 * 1000 / 9600 is about 20.8 ms at 9600 baud.
    const double gapMs = 200000.0 / baud;
    // The unsigned difference stays right when the tick counter wraps.
    const bool silent = double(uint32_t(Clock().TickCount() - m_lastByteTick)) >= gapMs;
    // Collecting goes on only while some bytes are there, the frame is short of its size, the line
    // is not yet silent, nothing overflowed and the function code has a known length. Whatever
    // ends it, the decoder judges the bytes.
    if (!complete && !silent && !m_answer.empty() && !m_overflow && !(size && *size == 0))
        return; // more of the answer is on its way
    // CN tells that something came back, even if the answer is then refused.
    Status().SetCn(!m_answer.empty());
    // Bytes beyond the frame, or a frame cut short, make the answer's size wrong.
    const modbus::TAnswer answer = modbus::DecodeRtuAnswer(
        m_sentUnit, FunctionCode, StartAddress, ChannelCount(), m_answer.data(), m_answer.size());
    // After an error or exception the data pins keep their last values; a write answer carries
    // none, so Apply changes nothing.
    if (answer.Status == modbus::kOk)
        DataPort().Apply(answer.Values);
    Finish(answer.Status, answer.Message);
}

void TModbusRTU::MachEsJetzt()
{
    if (!Running || AnyPortBusy() || Ports[kPortControl]->Pins.size() < 2)
        return;
    const TPin& uid = *Ports[kPortControl]->Pins[0];
    const Extended u = GetPinValue(uid);
    // Clamped before the cast, so 300 gives 255 and -1 gives 0. NaN is caught first, as clamp
    // would let it through.
    m_unit = std::isnan(double(u)) ? 0 : uint8_t(std::nearbyint(double(std::clamp(u, 0.0L, 255.0L))));
    const modbus::TStatusPins status = Status();
    if (Waiting) {
        if (Transport && Transport->InQueCount() > 0) {
            Waiting = false;
            m_lastByteTick = Clock().TickCount();
        } else if (uint32_t(Clock().TickCount() - m_sentTick)
                   > uint32_t(std::max(ResponseTimeout, 0))) {
            Waiting = false;
            status.SetCn(false);
            // Puts the last byte 1000 s back, beyond the longest gap of 200 s at 1 baud, so the
            // next step counts as silence. If nothing has come by then, ReadResponse ends with
            // kNoAnswer.
            m_lastByteTick = Clock().TickCount() - 1000000;
        }
    } else {
        // A request stays pending while another device holds the slot; BSY is low meanwhile, as it
        // shows only this device's own exchange.
        if (Pending && !ModbusRtuInFlight()) {
            SendRequest();
            Pending = false;
            return;
        }
        if (ModbusRtuInFlight() == this)
            ReadResponse();
        else
            status.SetBsy(false);
    }
    // Pending is a flag and not a counter: several edges during one exchange lead to one further
    // request, sent in the next step at the earliest.
    if (FallingEdge(Ports[kPortControl]->Pins[1].get(), m_lastClock))
        Pending = true;
}

// The record and the COM port's entry in the hardware settings file; the dialog, which shows
// the settings in another order, stays as it is.
void TModbusRTU::DescribeSettings(TSettingsFields& fields)
{
    TIOInterface::DescribeSettings(fields);
    fields.Add(UnitId, TStreamKind::Integer).Within(0, 255);
    fields.Add(StartAddress, TStreamKind::Integer).Within(1, 65536);
    fields.Add(ResponseTimeout, TStreamKind::Integer).Within(0, 20000);
    fields.Add(ComNumber, TStreamKind::Integer).Within(0, 99).Ini(QStringLiteral("COM"));
    fields.Add(Line.Baud, TStreamKind::Integer).Within(0, int32_t(SerialBaudList().size()) - 1);
    fields.Add(Line.Parity, TStreamKind::Integer).Within(0, 4);
    fields.Add(Line.DataBits, TStreamKind::Integer).Within(0, 4);
    fields.Add(Line.StopBits, TStreamKind::Integer).Within(0, 2);
}

void TModbusRTU::readFromStream(TReader& reader)
{
    TIOInterface::readFromStream(reader);
    // The pins are rebuilt after the record is read, because function and channel count decide
    // which there are.
    DataPort().Configure(FunctionCode, ChannelCount());
    BuildPinList();
}

// --- Descriptions ------------------------------------------------------------------------------

namespace {

std::vector<TClassEntry> RtuPorts()
{
    return {ClassEntry<TRTUOutPort>(), ClassEntry<TRTUInPort>(), ClassEntry<TModbusRTUDataPort>()};
}

} // namespace

// The general device names no palette category, while the eight for single functions below name
// ModbusRTU. Designated initialisers must keep the order in which the fields are declared.
const TDeviceDescription TModbusRTU::Description{
    .Name = "TModbusRTU", .Ports = RtuPorts(),
    .Prefix = {"MBRTU-"}, .PaletteName = {"Modbus/RTU"}, .Caption = {"Modbus/RTU"},
    .HelpContext = kModbusHelpContext};

// The macro joins code and text with a carriage return: in English "Function 01", then "Read
// Coils" on a new line.
const TDeviceDescription TModbusRTU_ReadCoils::Description{
    .Name = "TModbusRTU_ReadCoils", .Ports = RtuPorts(),
    .Prefix = {"MBRTU-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("01", "Read Coils"),
    .Caption = {"Read Coils"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusRTU};

const TDeviceDescription TModbusRTU_ReadDiscreteInputs::Description{
    .Name = "TModbusRTU_ReadDiscreteInputs", .Ports = RtuPorts(),
    .Prefix = {"MBRTU-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("02", "Read Discrete Inputs"),
    .Caption = {"Read Discrete Inputs"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusRTU};

const TDeviceDescription TModbusRTU_ReadRegs::Description{
    .Name = "TModbusRTU_ReadRegs", .Ports = RtuPorts(),
    .Prefix = {"MBRTU-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("03", "Read Holding Registers"),
    .Caption = {"Read Holding Registers"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusRTU};

const TDeviceDescription TModbusRTU_ReadInputRegs::Description{
    .Name = "TModbusRTU_ReadInputRegs", .Ports = RtuPorts(),
    .Prefix = {"MBRTU-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("04", "Read Input Registers"),
    .Caption = {"Read Input Registers"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusRTU};

const TDeviceDescription TModbusRTU_WriteSingleCoil::Description{
    .Name = "TModbusRTU_WriteSingleCoil", .Ports = RtuPorts(),
    .Prefix = {"MBRTU-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("05", "Write Single Coil"),
    .Caption = {"Write Single Coil"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusRTU};

const TDeviceDescription TModbusRTU_WriteSingleReg::Description{
    .Name = "TModbusRTU_WriteSingleReg", .Ports = RtuPorts(),
    .Prefix = {"MBRTU-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("06", "Write Single Register"),
    .Caption = {"Write Single Register"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusRTU};

// Code and text match FunctionText(15), whose part after the digits also enters the device name
// through SetFunction.
const TDeviceDescription TModbusRTU_WriteCoils::Description{
    .Name = "TModbusRTU_WriteCoils", .Ports = RtuPorts(),
    .Prefix = {"MBRTU-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("15", "Write Multiple Coils"),
    .Caption = {"Write Multiple Coils"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusRTU};

const TDeviceDescription TModbusRTU_WriteRegs::Description{
    .Name = "TModbusRTU_WriteRegs", .Ports = RtuPorts(),
    .Prefix = {"MBRTU-"}, .PaletteName = TAVRINOL_MODBUS_PALETTE_NAME("16", "Write Multiple Registers"),
    .Caption = {"Write Multiple Registers"}, .HelpContext = kModbusHelpContext,
    .Category = TPaletteCategory::ModbusRTU};
