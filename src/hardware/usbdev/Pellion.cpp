/*
 * Turns nine output pins into one data word for the chip. The device handles opening, closing and
 * the settings keys, while its port does the work of the step: it compares the pins with LastWord,
 * sends a changed word and reports a failed call through Owner.
 */
#include "hardware/usbdev/Pellion.h"

#include "hardware/usbdev/Ch341Library.h"
#include "hardware/usbdev/KorvanProtocol.h"
#include "hardware/usbdev/UsbDevHelp.h"
#include "hardware/framework/kit/DeviceSettings.h"

TPellionPort::TPellionPort()
{
    Name = QStringLiteral("DIGITAL OUT");
    // The order here is the bit order of GetPinsAsWord: OUT8 comes last and gives bit 8 (0x100),
    // although it sits on pin 1.
    static const char* const kPins[9][2] = {
        {"OUT0", "OUT 0  - Pin 10"}, {"OUT1", "OUT 1  - Pin 11"}, {"OUT2", "OUT 2  - Pin 12"},
        {"OUT3", "OUT 3  - Pin 13"}, {"OUT4", "OUT 4  - Pin 14"}, {"OUT5", "OUT 5  - Pin 15"},
        {"OUT6", "OUT 6  - Pin 16"}, {"OUT7", "OUT 7  - Pin 17"}, {"OUT8", "OUT 8  - Pin 1"}};
    for (const auto& [name, description] : kPins)
        AddPin(QString::fromLatin1(description), QString::fromLatin1(name), 0.0L, 5.0L, false);
    SetInput(false);
}

void TPellionPort::MachEsJetzt()
{
    if (!PellionLib().IsLoaded())
        return;
    const uint32_t word = GetPinsAsWord();
    if (word != LastWord) {
        // Stored before the call, so a failed word is not sent again until a pin changes.
        LastWord = word;
        const auto ok = PellionLib().CH341SetOutput.Call(BaseAddress, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                                         korvan::PellionDataWord(uint16_t(word)));
        // An empty result and a returned zero both count as a failed call.
        if ((!ok || !*ok) && Owner)
            Owner->NotAnswering();
    }
    Wait(1.0);
}

const TDeviceDescription TPellion::Description{
    .Name = "TPellion",
    .Ports = {ClassEntry<TPellionPort>()},
    .Prefix = {"Pellion-"},
    .PaletteName = {"Korvan\rPellion"},
    .Caption = {"Pellion"},
    .HelpContext = kUsbDevHelpContext,
    .Category = TPaletteCategory::Korvan,
    .MakerFiles = {"PellionDLL.dll"}};

TPellion::TPellion() : TCh341Device(PellionLib(), 32)
{
    StepsOnlyWhileRunning = true;
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("Pellion");
    auto port = std::make_unique<TPellionPort>();
    port->Owner = this;
    Ports.push_back(std::move(port));
    BaseAddress = 0;
    BuildPinList();
    PropagateAddress();
}

void TPellion::SimStart()
{
    if (!CheckLibrary())
        return;
    // After a run that last sent 0x005 this leaves 0xFFFFFFFA, which nine pins cannot produce, so
    // the first step sends even when no pin has changed.
    Port().LastWord = ~Port().LastWord;
    PropagateAddress();
    Opened(PellionLib().CH341OpenDevice.Call(BaseAddress));
    TCh341Device::SimStart();
}

void TPellion::SimStop()
{
    StopAndClose(PellionLib());
}

void TPellion::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress);
}

void TPellion::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadDeviceKey(ini, section);
    PropagateAddress();
}
