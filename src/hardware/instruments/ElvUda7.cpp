/*
 * Drives eight analog outputs over the FTDI library. SimStart opens the board chosen by
 * BaseAddress and sets up the line, each step then looks at one channel and sends it if its value
 * moved, and SimStop closes the board. The handle links them: while it is null, the steps do
 * nothing. The settings dialog and the ini file only change the device number, which takes effect
 * at the next start.
 */
#include "hardware/instruments/ElvUda7.h"

#include "core/model/Translator.h"
#include "hardware/transport/ElvFtdiBoard.h"
#include "hardware/instruments/ModuleProtocol.h"
#include "hardware/framework/kit/DeviceSettings.h"
#include "platform/Context.h"
#include "ui/PropertySheet.h"

#include <algorithm>

const char* const TUDA7::BoardDescription = "ELV USB-DA-Wandler";

TUDA7AOutPort::TUDA7AOutPort()
{
    Name = QStringLiteral("ELV-UDA 7");
    for (int n = 0; n < 8; ++n)
        AddPin(QStringLiteral("DA %1").arg(n), QStringLiteral("DA%1").arg(n), 0.0L, 2.55L, false);
    SetInput(false);
}

const TDeviceDescription TUDA7::Description{
    .Name = "TUDA7",
    .Ports = {ClassEntry<TUDA7AOutPort>()},
    .Prefix = {"UDA7-"},
    .PaletteName = {"ELV-UDA 7"},
    .Caption = {"ELV-UDA 7"},
    .Category = TPaletteCategory::ELV,
    .MakerFiles = {"FTD2XX.dll"}};

TUDA7::TUDA7() : TVendorLibraryDevice(Ftd2xx())
{
    Describe(Description);
    LibraryReady();
    Name = QStringLiteral("ELV-UDA 7");
    Ports.push_back(std::make_unique<TUDA7AOutPort>());
    BuildPinList();
    BaseAddress = 0;
    PropagateAddress();
}

// Number 0 means that no board is chosen; the handle stays null and no error is reported.
void TUDA7::Open()
{
    m_handle = nullptr;
    if (BaseAddress == 0)
        return;
    m_handle = OpenElvBoard(BoardDescription, BaseAddress);
    CheckService(m_handle != nullptr,
                 ElvBoardMissingText(QStringLiteral("ELV-UDA 7"), BaseAddress));
}

void TUDA7::SimStart()
{
    if (!CheckLibrary())
        return;
    Open();
    m_channel = 1;
    TVendorLibraryDevice::SimStart();
    // Open may have left the handle null, so the line is set up only for a board that was really
    // opened.
    if (m_handle) {
        Ftd2xx().FT_SetBaudRate.Call(m_handle, 19200);
        Ftd2xx().FT_SetDataCharacteristics.Call(m_handle, 8, 0, 2); // 8 bits, 1 stop, even
    }
    // Every channel goes out once.
    for (auto& pin : Ports[0]->Pins)
        pin->SentValue = GetPinValue(*pin) - 1;
}

void TUDA7::SimStop()
{
    TVendorLibraryDevice::SimStop();
    if (m_handle && LibraryReady())
        Ftd2xx().FT_Close.Call(m_handle);
    // Cleared even when the library is no longer ready, so that no later step uses a closed
    // handle.
    m_handle = nullptr;
}

void TUDA7::MachEsJetzt()
{
    if (!m_handle || !Library().IsLoaded())
        return;
    const int32_t channel = m_channel;
    // Channels run from 1 to 8 and wrap: 7 % 8 + 1 = 8, then 8 % 8 + 1 = 1. The pins count from 0,
    // hence the channel - 1 below.
    m_channel = m_channel % 8 + 1;
    TPin& pin = *Ports[0]->Pins[size_t(channel - 1)];
    const Extended value = GetPinValue(pin);
    if (value == pin.SentValue)
        return;
    pin.SentValue = value;
    std::vector<uint8_t> frame = Uda7Frame(channel, double(value));
    uint32_t written = 0;
    Ftd2xx().FT_Write.Call(m_handle, frame.data(), uint32_t(frame.size()), &written);
}

void TUDA7::ApplySettings()
{
    // A negative choice becomes 0, that is no board, instead of wrapping to a large unsigned
    // number.
    BaseAddress = uint16_t(std::max(DlgAddress, 0));
    TVendorLibraryDevice::ApplySettings();
    BuildPinList();
    PropagateAddress();
}

void TUDA7::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    CheckLibraryForDialog();
    m_deviceList = ElvBoardList(BoardDescription, QStringLiteral("ELV-UDA 7"));
    // The stored number may lie past the end of the present list, for instance 3 with three
    // entries; the dialog then starts at 0.
    if (DlgAddress >= m_deviceList.size())
        DlgAddress = 0;
    if (TPropScrollbox* rows = DialogRows())
        rows->AddComboProp(Translate(QStringLiteral("Gerät")), DlgAddress, m_deviceList, 130);
}

void TUDA7::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress);
}

void TUDA7::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadDeviceKey(ini, section);
    PropagateAddress();
}
