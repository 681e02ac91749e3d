/*
 * Sends the eight relay pins as one byte, spread over a sequence of line states with pauses.
 * MachEsJetzt compares the pins with m_lastRelays and calls Send on a difference; Send plays the
 * sequence through the library, and the circuit can go on or stop during its pauses.
 */
#include "hardware/usbdev/Tovrel.h"

#include "hardware/usbdev/Ch341Library.h"
#include "hardware/usbdev/KorvanProtocol.h"
#include "hardware/usbdev/UsbDevHelp.h"

TKORVAN_TOVREL_Port::TKORVAN_TOVREL_Port()
{
    Name = QStringLiteral("REL");
    for (int i = 1; i <= 8; ++i) {
        const QString name = QStringLiteral("REL") + QString::number(i);
        AddPin(name, name, 0.0L, 5.0L, false);
    }
    SetInput(false);
}

const TDeviceDescription TKORVAN_TOVREL::Description{
    .Name = "TKORVAN_TOVREL",
    .Ports = {ClassEntry<TKORVAN_TOVREL_Port>()},
    .Prefix = {"Tovrel-"},
    .PaletteName = {"Korvan\rUSB Tovrel"},
    .Caption = {"REL"},
    .HelpContext = kUsbDevHelpContext,
    .Category = TPaletteCategory::Korvan,
    .MakerFiles = {"CH341DLL.DLL"}};

TKORVAN_TOVREL::TKORVAN_TOVREL() : TCh341Device(Ch341Lib(), 255)
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("USB Tovrel");
    Ports.push_back(std::make_unique<TKORVAN_TOVREL_Port>());
    BaseAddress = 0;
    OutputCount = 8;
    BuildPinList();
    PropagateAddress();
}

void TKORVAN_TOVREL::SimStart()
{
    if (!CheckLibrary())
        return;
    // The board may have been reset since the last run: the first step sends whatever it is.
    m_lastRelays = 0x100;
    Opened(Ch341Lib().CH341OpenDevice.Call(BaseAddress));
    TCh341Device::SimStart();
}

void TKORVAN_TOVREL::SimStop()
{
    StopAndClose(Ch341Lib());
}

void TKORVAN_TOVREL::MachEsJetzt()
{
    if (!Running || !Ch341Lib().IsLoaded() || AnyPortBusy())
        return;
    const auto relays = uint8_t(Port().GetPinsAsWord() & 0xFF);
    if (relays == m_lastRelays)
        return;
    Send(relays);
    // Stores the byte that was sent rather than the pins' present state, so a pin that changed
    // during the pauses is noticed in a later step.
    m_lastRelays = relays;
}

void TKORVAN_TOVREL::Send(uint8_t relays)
{
    bool ok = true;
    for (const korvan::TLineStep& step : korvan::RelaySequence(relays)) {
        const auto result = Ch341Lib().CH341SetOutput.Call(BaseAddress, 63, 63, step.Lines);
        // A failure does not break off the sequence; it is remembered and reported once at the
        // end.
        ok = ok && result && *result;
        if (step.PauseMs)
            Port().Wait(step.PauseMs);
        // The run may have ended during the pause and SimStop closed the device, so no further
        // line state is sent.
        if (!Running)
            return;
    }
    if (!ok)
        NotAnswering();
}
