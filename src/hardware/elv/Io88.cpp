/*
 * Runs the IO88 board over a COM port or over the FTDI library, with the frame building and answer
 * parsing shared by both. A device step calls MachEsJetzt of one port, and NextIsOutput alternates
 * between the two. The output port sends when its pins differ from LastSent; the input port sends
 * a request and gathers the answer in RxText, which may take several steps. On USB the device owns
 * the FTDI handle and the ports hold plain copies, so each change of it has to go through
 * HandToPorts.
 */
#include "hardware/elv/Io88.h"

#include "hardware/transport/ElvFtdiBoard.h"
#include "hardware/elv/ElvProtocol.h"
#include "core/model/Translator.h"
#include "hardware/framework/kit/DeviceSettings.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "ui/PropertySheet.h"

#include <algorithm>

namespace {

// Longer than any answer: what piles up without an ETX is line noise.
constexpr size_t kMaxAnswerLength = 16;

void AddBitPins(TIOPort& port, const QString& description, const char* prefix)
{
    // Clearing first lets the function run on a port that already has pins without doubling them.
    port.ClearPins();
    for (int n = 0; n < 8; ++n)
        port.AddPin(description + QLatin1Char(' ') + QString::number(n),
                    QLatin1String(prefix) + QString::number(n), 0.0L, 5.0L, false);
}

QString OutputsName()
{
    return Lang3Q("Digitalausgänge", "Digital outputs", "Sorties digitales");
}

QString InputsName()
{
    return Lang3Q("Digitaleingänge", "Digital inputs", "Entrées digitales");
}

QString OutputText()
{
    return Lang3Q("Ausgang", "Output", "Sortie");
}

QString InputText()
{
    return Lang3Q("Eingang", "Input", "Entrée");
}

} // namespace

void SetUpIo88BitPort(TIOPort& port, bool input)
{
    AddBitPins(port, input ? InputText() : OutputText(), input ? "DI" : "DO");
    port.SetInput(input);
}

namespace {

// The bytes come by value, so the library works on a writable buffer that belongs to this call.
void FtWrite(FT_HANDLE handle, std::vector<uint8_t> bytes)
{
    uint32_t written = 0;
    Uio88().FT_Write.Call(handle, bytes.data(), uint32_t(bytes.size()), &written);
}

// One step serves the output port (the first) or the input port, in turn.
void ServeInTurn(TIOInterface& device, bool& nextIsOutput)
{
    // The flag starts out false, so the first step of a new device serves the input port.
    device.Ports[nextIsOutput ? 0 : 1]->MachEsJetzt();
    nextIsOutput = !nextIsOutput;
}

} // namespace

bool Io88TakeAnswerByte(TIOPort& port, std::string& rxText, uint8_t byte)
{
    rxText.push_back(char(byte));
    // An ETX inside the data is escaped, so an unescaped one ends the frame. A valid answer has
    // four or five bytes; the 17th byte without an ETX empties the text.
    if (byte != kEtx) {
        if (rxText.size() > kMaxAnswerLength)
            rxText.clear();
        return false;
    }
    const auto data = Io88ParseAnswer(rxText);
    // The text is emptied for a bad frame too, otherwise its bytes would spoil the next answer.
    // Example: 02 49 05 13 03 sets the pins from the value 0x03.
    rxText.clear();
    if (data)
        port.SetPinsFromWord(*data);
    return data.has_value();
}

// --- TIO88 -------------------------------------------------------------------------------------

void TIO88DOutPort::MachEsJetzt()
{
    if (!Comm || Comm->Port() == 0)
        return;
    const uint16_t w = GetPinsAsWord();
    // Example: the pin word 0x05 goes out as 02 6F 05 15 03. An unchanged word sends nothing, but
    // the wait below still takes place.
    if (w != LastSent) {
        const std::vector<uint8_t> frame = Io88OutputFrame(uint8_t(w));
        Comm->Write(frame.data(), int32_t(frame.size()));
        LastSent = w;
    }
    NoMessages = true;
    Wait(10);
    NoMessages = false;
}

TIO88DInPort::TIO88DInPort()
{
    SetUpIo88BitPort(*this, true);
}

void TIO88DInPort::MachEsJetzt()
{
    if (!Comm || Comm->Port() == 0)
        return;
    static const std::vector<uint8_t> request = Io88InputRequest();
    // Each input step sends a request without checking for an open one. An answer that is still
    // incomplete stays in RxText and is continued in the next input step.
    Comm->Write(request.data(), int32_t(request.size()));
    NoMessages = true;
    Wait(10);
    NoMessages = false;
    // The bytes that came, read in blocks, not one call per byte.
    uint8_t bytes[256];
    // The loop takes only what was queued at its start: 300 bytes come as 256 and 44. A read that
    // delivers nothing must end it, because n would no longer fall.
    for (int32_t n = Comm->InQueCount(); n > 0;) {
        const int32_t got = Comm->Read(bytes, std::min<int32_t>(n, int32_t(sizeof bytes)));
        if (got <= 0)
            break;
        for (int32_t i = 0; i < got; ++i)
            Io88TakeAnswerByte(*this, RxText, bytes[i]);
        n -= got;
    }
}

const TDeviceDescription TIO88::Description{
    .Name = "TIO88",
    .Ports = {ClassEntry<TIO88DOutPort>(), ClassEntry<TIO88DInPort>()},
    .Prefix = {"IO88-"},
    .PaletteName = {"ELV - IO88"},
    .Caption = {"ELV - IO88"},
    .HelpContext = 37000,
    .Category = TPaletteCategory::ELV};

TIO88::TIO88()
{
    Describe(Description);
    Name = QStringLiteral("ELV-IO88");
    auto out = std::make_unique<TIO88DOutPort>();
    auto in = std::make_unique<TIO88DInPort>();
    out->Name = OutputsName();
    in->Name = InputsName();
    // The output port has to be Ports[0], since ServeInTurn selects by index.
    Ports.push_back(std::move(out));
    Ports.push_back(std::move(in));
    BuildPinList();
    OutputCount = 8;
    PropagateAddress();
}

void TIO88::PrepareLine()
{
    TCate& cate = *ComTableEntry(ComNumber);
    // A setter that throws skips the settings after it; the failure is reported here and does not
    // reach the caller.
    try {
        cate.Multimeter = true; // DTR on, RTS off
        cate.SetBaudRate(TBaudRate::Baud9600);
        cate.SetDatabits(TDataBits::_8);
        cate.SetParity(TParity::Even);
        cate.SetStopbits(TStopBits::_1);
    } catch (const ECommError& e) {
        ReportPortFailure(SerialErrorText(e.ErrorCode));
    }
}

void TIO88::SimStart()
{
    TSerialInterface::SimStart();
    PreparePort();
}

void TIO88::MachEsJetzt()
{
    // A skipped step leaves NextIsOutput alone, so the port whose turn it is does not lose it.
    if (AnyPortBusy())
        return;
    ServeInTurn(*this, NextIsOutput);
}

void TIO88::writeToStream(TWriter& writer)
{
    TSerialInterface::writeToStream(writer);
    // The COM number follows the base data as one byte; readFromStream must read in the same
    // order.
    writer.WriteRawByte(uint8_t(ComNumber));
}

void TIO88::readFromStream(TReader& reader)
{
    TSerialInterface::readFromStream(reader);
    SetComPort(reader.ReadRawByte());
    PropagateAddress();
}

// --- TUIO88 ------------------------------------------------------------------------------------

void TUIO88DOutPort::MachEsJetzt()
{
    if (!Running)
        return;
    const uint8_t b = uint8_t(GetPinsAsWord());
    // LastSent is wider than b, so its start value 0xFFFF differs even from 0xFF and the first
    // output step of a run sends in every case.
    if (b != LastSent) {
        FtWrite(Handle, Io88OutputFrame(b));
        LastSent = b;
    }
    Wait(10);
}

TUIO88DInPort::TUIO88DInPort()
{
    SetUpIo88BitPort(*this, true);
}

void TUIO88DInPort::SimStart()
{
    // A request or half an answer left from the last run is dropped, so the new run begins by
    // asking.
    RequestPending = false;
    RxText.clear();
    TDInPort::SimStart();
}

void TUIO88DInPort::MachEsJetzt()
{
    if (!Running)
        return;
    // An input step either sends a request or reads one byte of the answer. After exactly 500 ms
    // it still waits; from 501 ms on it asks again.
    if (RequestPending && Clock().TickCount() - m_requestTick > AnswerTimeoutMs) {
        RequestPending = false; // the answer is lost: ask again
        RxText.clear();
    }
    if (!RequestPending) {
        // Late bytes of a lost answer are thrown away before the new request, or they would mix
        // with its answer.
        Uio88().FT_Purge.Call(Handle, kFtPurgeRx);
        FtWrite(Handle, Io88InputRequest());
        RequestPending = true;
        m_requestTick = Clock().TickCount();
        Wait(10);
        return;
    }
    uint8_t byte = 0;
    uint32_t read = 0;
    // With one byte per step, a four-byte answer needs four input steps, with output steps in
    // between.
    Uio88().FT_Read.Call(Handle, &byte, 1, &read);
    // An invalid frame leaves the request pending, so the next one goes out only after the
    // timeout.
    if (read > 0 && Io88TakeAnswerByte(*this, RxText, byte))
        RequestPending = false;
}

const char* const TUIO88::BoardDescription = "ELV USB-I/O-Interface";

const TDeviceDescription TUIO88::Description{
    .Name = "TUIO88",
    .Ports = {ClassEntry<TUIO88DOutPort>(), ClassEntry<TUIO88DInPort>()},
    .Prefix = {"UIO88-"},
    .PaletteName = {"ELV-UIO88"},
    .Caption = {"ELV-UIO88"},
    .HelpContext = 37000,
    .Category = TPaletteCategory::ELV,
    .MakerFiles = {"UIO88.DLL"}};

TUIO88::TUIO88() : TVendorLibraryDevice(Uio88())
{
    Describe(Description);
    Name = QStringLiteral("ELV-UIO88");
    auto out = std::make_unique<TUIO88DOutPort>();
    auto in = std::make_unique<TUIO88DInPort>();
    out->Name = OutputsName();
    in->Name = InputsName();
    Ports.push_back(std::move(out));
    Ports.push_back(std::move(in));
    BuildPinList();
    OutputCount = 8;
    BaseAddress = 0;
    PropagateAddress();
}

void TUIO88::ListDevices()
{
    // The list is rebuilt in the library's order, with only the boards whose description matches.
    // Without the library it stays empty.
    SerialList.clear();
    if (!LibraryReady())
        return;
    TFtd2xxLibrary& library = Uio88();
    if (Handle) {
        library.FT_Purge.Call(Handle, kFtPurgeRx);
        library.FT_Purge.Call(Handle, kFtPurgeTx);
    }
    const int32_t count = library.DeviceCount();
    for (int32_t i = 0; i < count; ++i)
        if (library.Description(i) == QLatin1String(BoardDescription))
            SerialList << library.SerialNumber(i);
}

bool TUIO88::OpenBySerial(const QString& serial)
{
    // An empty serial number leaves Handle as it was; callers get false and can try another one.
    if (serial.isEmpty())
        return false;
    QByteArray text = serial.toLatin1();
    const auto status = Uio88().FT_OpenEx.Call(text.data(), kFtOpenBySerialNumber, &Handle);
    // A call without a status counts as a failure, like a nonzero status, so Handle is either open
    // or null.
    if (!status || *status != 0)
        Handle = nullptr;
    return Handle != nullptr;
}

void TUIO88::HandToPorts()
{
    // The casts rely on the port order of the constructor. The ports do not own the handle and
    // never close it.
    static_cast<TUIO88DOutPort&>(*Ports[0]).Handle = Handle;
    static_cast<TUIO88DInPort&>(*Ports[1]).Handle = Handle;
}

void TUIO88::SimStart()
{
    Handle = nullptr;
    HandToPorts();
    if (BaseAddress == 0 || !CheckLibrary())
        return; // no board chosen, or no library: the device stays idle
    ListDevices();
    // The stored serial number comes first, so the same board is found even when the list order
    // has changed. Failing that, the number decides: 2 takes SerialList[1], and its serial number
    // becomes the preferred one.
    if (!OpenBySerial(PreferredSerial) && BaseAddress <= SerialList.size()) {
        PreferredSerial = SerialList[BaseAddress - 1];
        OpenBySerial(PreferredSerial);
    }
    if (!CheckService(Handle != nullptr,
                      ElvBoardMissingText(QStringLiteral("ELV-UIO88"), BaseAddress)))
        return;
    TFtd2xxLibrary& library = Uio88();
    // The same line settings as in TIO88::PrepareLine: 9600 baud, 8 data bits, even parity, 1 stop
    // bit, here with no flow control.
    library.FT_SetBaudRate.Call(Handle, 9600);
    library.FT_SetDataCharacteristics.Call(Handle, 8, 0, 2);
    library.FT_SetFlowControl.Call(Handle, 0, 17, 19);
    library.FT_SetChars.Call(Handle, 0, 0, 0, 0);
    // The read timeout of 1 ms lets FT_Read return with no byte, so an input step does not hang
    // while the answer is outstanding.
    library.FT_SetTimeouts.Call(Handle, 1, 0);
    // The ports get the handle only once the line is set up, and before the base class starts the
    // run.
    HandToPorts();
    TVendorLibraryDevice::SimStart();
}

void TUIO88::SimStop()
{
    TVendorLibraryDevice::SimStop();
    if (Handle)
        Uio88().FT_Close.Call(Handle);
    // Cleared and handed on after closing, so that no port keeps a closed handle.
    Handle = nullptr;
    HandToPorts();
}

void TUIO88::MachEsJetzt()
{
    if (BaseAddress == 0 || !Handle || AnyPortBusy() || !Running)
        return;
    ServeInTurn(*this, NextIsOutput);
}

void TUIO88::ApplySettings()
{
    TVendorLibraryDevice::ApplySettings();
    ListDevices();
    BaseAddress = uint16_t(std::max(DlgAddress, 0));
    PropagateAddress();
    // A number beyond the list keeps the earlier serial number, so a board that is unplugged at
    // the moment is not forgotten.
    if (BaseAddress != 0 && BaseAddress <= SerialList.size())
        PreferredSerial = SerialList[BaseAddress - 1];
}

void TUIO88::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    if (DeviceList.isEmpty()) {
        // The entry for no board takes index 0, which makes the index equal to the device number:
        // two boards give the entries 0 to 2.
        DeviceList << Translate(QStringLiteral("Kein"));
        ListDevices();
        for (int k = 1; k <= SerialList.size(); ++k)
            DeviceList << QStringLiteral("ELV - UIO88 #%1").arg(k);
    }
    if (DeviceList.size() < DlgAddress)
        DlgAddress = 0;
    if (TPropScrollbox* rows = DialogRows())
        rows->AddComboProp(Translate(QStringLiteral("Gerät")), DlgAddress, DeviceList, 130);
}

void TUIO88::writeToStream(TWriter& writer)
{
    TVendorLibraryDevice::writeToStream(writer);
    writer.WriteString(PreferredSerial);
}

void TUIO88::readFromStream(TReader& reader)
{
    TVendorLibraryDevice::readFromStream(reader);
    PreferredSerial = reader.ReadString();
    PropagateAddress();
}

void TUIO88::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress);
    // The spelling of this key must stay the same here and in readFromIni, or stored serial
    // numbers are no longer found.
    ini.WriteString(section, QStringLiteral("Prefered_SerialNo"), PreferredSerial);
}

void TUIO88::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadDeviceKey(ini, section);
    PreferredSerial = ini.ReadString(section, QStringLiteral("Prefered_SerialNo"), QString());
    PropagateAddress();
}
