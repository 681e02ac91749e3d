/*
 * Writes two pin voltages to a two-channel converter over the CH341's SPI lines. Each step turns
 * both pins into raw counts and compares them with the last pair sent, which the port keeps. Only
 * a change in either one causes a transfer, and that transfer carries both channels.
 */
#include "hardware/usbdev/KorvanDac.h"

#include "hardware/usbdev/Ch341Library.h"
#include "hardware/usbdev/KorvanProtocol.h"
#include "hardware/usbdev/UsbDevHelp.h"

TKORVAN_DAC_Port::TKORVAN_DAC_Port()
{
    Name = QStringLiteral("DAC");
    for (const char* channel : {"A", "B"}) {
        TPin& pin = AddPin(QStringLiteral("DAC ") + QLatin1String(channel),
                           QLatin1String(channel), 0.0L, 4.095L, true);
        // Raw 0 to 4095 over 0 to 4.095 V makes one count a millivolt: 1.5 V becomes 1500.
        pin.RawMin = 0;
        pin.RawMax = 4095;
    }
    SetInput(false);
}

const TDeviceDescription TKORVAN_DAC::Description{
    .Name = "TKORVAN_DAC",
    .Ports = {ClassEntry<TKORVAN_DAC_Port>()},
    .Prefix = {"DAC-"},
    .PaletteName = {"Korvan\rUSB DAC"},
    .Caption = {"DAC"},
    .HelpContext = kUsbDevHelpContext,
    .Category = TPaletteCategory::Korvan,
    .MakerFiles = {"CH341DLL.DLL"}};

TKORVAN_DAC::TKORVAN_DAC() : TCh341Device(Ch341Lib(), 255)
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("USB DAC");
    Ports.push_back(std::make_unique<TKORVAN_DAC_Port>());
    BaseAddress = 0;
    BuildPinList();
    PropagateAddress();
}

void TKORVAN_DAC::SimStart()
{
    if (!CheckLibrary())
        return;
    PropagateAddress();
    Opened(Ch341Lib().CH341OpenDevice.Call(BaseAddress));
    TCh341Device::SimStart();
    // Mask 63 makes all six lines D0 to D5 outputs; data 1 sets D0 high and the others low.
    Ch341Lib().CH341Set_D5_D0.Call(BaseAddress, 63, 1);
    // No raw count is -1, so the first step of a run sends both channels, even at 0 V.
    Port().LastA = -1;
    Port().LastB = -1;
}

void TKORVAN_DAC::SimStop()
{
    StopAndClose(Ch341Lib());
}

void TKORVAN_DAC::MachEsJetzt()
{
    if (!Running || !Ch341Lib().IsLoaded())
        return;
    TKORVAN_DAC_Port& port = Port();
    const int32_t a = PinValueToRaw(*port.Pins[0]);
    const int32_t b = PinValueToRaw(*port.Pins[1]);
    if (a == port.LastA && b == port.LastB)
        return;
    port.LastA = a;
    port.LastB = b;
    // Not const, because CH341BitStreamSPI puts the bytes it reads back into the same buffer.
    auto stream = korvan::DacStream(uint16_t(a), uint16_t(b));
    const auto ok = Ch341Lib().CH341BitStreamSPI.Call(port.BaseAddress, uint32_t(stream.size()),
                                                      stream.data());
    if (!ok || !*ok)
        NotAnswering();
}
