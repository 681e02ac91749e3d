/*
 * Drives the converter as a small polling machine on top of an FTDI handle. SimStart opens the
 * board and sends the start command; from then on MachEsJetzt lets RequestPending decide between
 * sending and reading. ReadAnswer gathers bytes in RxText across steps, and NextChannel leads back
 * to sending after an answer or a timeout. The dialog and the ini file supply BaseAddress, which
 * OpenDevice uses when a run starts.
 */
#include "hardware/elv/Uad8.h"

#include "hardware/transport/ElvFtdiBoard.h"
#include "hardware/elv/ElvProtocol.h"
#include "core/model/Translator.h"
#include "hardware/framework/kit/DeviceSettings.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "ui/PropertySheet.h"

#include <algorithm>

namespace {

// FT_Write takes a non-const pointer, hence the vector by value. Its status is not passed on: a
// request that was not sent shows up as a timeout in ReadAnswer.
void Write(FT_HANDLE handle, std::vector<uint8_t> bytes)
{
    uint32_t written = 0;
    Ftd2xx().FT_Write.Call(handle, bytes.data(), uint32_t(bytes.size()), &written);
}

} // namespace

const char* const TUAD8::BoardDescription = "ELV USB-AD-Wandler";

TUAD8AINPort::TUAD8AINPort()
{
    Name = QStringLiteral("ELV-UAD 8");
    ClearPins();
    for (int n = 0; n < 8; ++n)
        AddPin(QStringLiteral("AD %1").arg(n), QStringLiteral("AD%1").arg(n), 0.0L, 2.5L, false);
    SetInput(true);
}

const TDeviceDescription TUAD8::Description{
    .Name = "TUAD8",
    .Ports = {ClassEntry<TUAD8AINPort>()},
    .Prefix = {"UAD8-"},
    .PaletteName = {"ELV-UAD 8"},
    .Caption = {"ELV-UAD 8"},
    .HelpContext = 37000,
    .Category = TPaletteCategory::ELV,
    .MakerFiles = {"FTD2XX.dll"}};

TUAD8::TUAD8() : TVendorLibraryDevice(Ftd2xx())
{
    Describe(Description);
    LibraryReady();
    Name = QStringLiteral("ELV-UAD 8");
    Ports.push_back(std::make_unique<TUAD8AINPort>());
    BuildPinList();
    OutputCount = 0;
    BaseAddress = 0;
    PropagateAddress();
}

void TUAD8::OpenDevice()
{
    Opened = false;
    Handle = nullptr;
    // Number 0 means no board is chosen, so the run goes on without one and without the
    // missing-board check.
    if (BaseAddress == 0)
        return;
    Handle = OpenElvBoard(BoardDescription, BaseAddress);
    Opened = Handle != nullptr;
    CheckService(Opened, ElvBoardMissingText(QStringLiteral("ELV-UAD 8"), BaseAddress));
}

void TUAD8::SimStart()
{
    if (!CheckLibrary())
        return;
    OpenDevice();
    // Leftovers of an earlier run would otherwise be parsed as the answer for channel 1.
    RequestPending = false;
    RxText.clear();
    Channel = 1;
    TVendorLibraryDevice::SimStart();
    PropagateAddress();
    if (Opened) {
        Ftd2xx().FT_SetBaudRate.Call(Handle, 38400);
        // Eight data bits, one stop bit (code 0) and even parity (code 2) must be set before the
        // start command goes out.
        Ftd2xx().FT_SetDataCharacteristics.Call(Handle, 8, 0, 2);
        Write(Handle, Uad8StartCommand());
    }
}

void TUAD8::SimStop()
{
    TVendorLibraryDevice::SimStop();
    if (Opened && LibraryReady())
        Ftd2xx().FT_Close.Call(Handle);
    Opened = false;
    Handle = nullptr;
}

void TUAD8::MachEsJetzt()
{
    if (!Opened || !Library().IsLoaded())
        return;
    if (RequestPending)
        ReadAnswer();
    else
        SendRequest();
}

void TUAD8::SendRequest()
{
    Write(Handle, Uad8Request(Channel));
    RequestPending = true;
    m_requestTick = Clock().TickCount();
}

void TUAD8::NextChannel()
{
    RxText.clear();
    RequestPending = false;
    Channel = Channel >= 8 ? 1 : Channel + 1;
}

void TUAD8::ReadAnswer()
{
    uint32_t waiting = 0;
    Ftd2xx().FT_GetQueueStatus.Call(Handle, &waiting);
    // Asking only for queued bytes keeps FT_Read from waiting, and the cap matches the buffer;
    // with 120 queued, 30 stay for the next step.
    waiting = std::min<uint32_t>(waiting, 90);
    uint8_t buffer[90];
    uint32_t read = 0;
    if (waiting > 0)
        Ftd2xx().FT_Read.Call(Handle, buffer, waiting, &read);
    for (uint32_t i = 0; i < std::min<uint32_t>(read, waiting); ++i)
        if (buffer[i] != 0)
            RxText.push_back(char(buffer[i]));
    // Six characters make an answer: 4 now and 3 in the next step give 7, of which the first six
    // are parsed and NextChannel discards the rest.
    if (RxText.size() >= 6) {
        // A garbled answer is dropped; its channel keeps its value for one cycle.
        if (const auto volts = Uad8ParseAnswer(RxText.substr(0, 6)))
            SetPinValue(*Ports[0]->Pins[size_t(Channel - 1)], *volts);
        NextChannel();
    } else if (Clock().TickCount() - m_requestTick > AnswerTimeoutMs) {
        NextChannel(); // a silent or half answer gives up the channel for this cycle
    }
}

void TUAD8::ApplySettings()
{
    // A negative choice becomes 0, no board.
    BaseAddress = uint16_t(std::max(DlgAddress, 0));
    TVendorLibraryDevice::ApplySettings();
    BuildPinList();
    PropagateAddress();
}

void TUAD8::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    CheckLibraryForDialog();
    if (DeviceList.isEmpty())
        DeviceList = ElvBoardList(BoardDescription, QStringLiteral("ELV-UAD 8"));
    if (DeviceList.size() < DlgAddress)
        DlgAddress = 0;
    if (TPropScrollbox* rows = DialogRows())
        rows->AddComboProp(Translate(QStringLiteral("Gerät")), DlgAddress, DeviceList, 130);
}

void TUAD8::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress);
}

void TUAD8::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadDeviceKey(ini, section);
    PropagateAddress();
}
