/*
 * Drives the card from two step methods that hold no thread and never wait. The output port is a
 * two-state machine: a step either starts a strobe pulse after writing the data byte, or waits for
 * the running pulse to fall due and lowers it. The input port reads the status register afresh on
 * each step and keeps no state. Both leave the hardware alone while their address is below
 * portcard::kFirstAddress, and the card calls PropagateAddress after each change of its own.
 */
#include "hardware/hygrosens/WatchdogRelay.h"

#include "core/model/Translator.h"
#include "hardware/framework/kit/PortCard.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/device/PortDriver.h"
#include "hardware/framework/kit/NumberedPins.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "ui/PropertySheet.h"

TWatchdogRelOutPort::TWatchdogRelOutPort()
{
    Name = Translate(QStringLiteral("Relais"));
    AddNumberedPins(*this, 8, "R", "Relais ", "Relay ", "Relais ", 5.0L, false);
    SetInput(false);
}

void TWatchdogRelOutPort::SimStart()
{
    TDOutPort::SimStart();
    // Counting from the start of the run puts the first relay write more than kIntervalMs after
    // it.
    LastWrite = Clock().TickCount();
    m_pulseHigh = false;
}

void TWatchdogRelOutPort::MachEsJetzt()
{
    if (!Running || BaseAddress < portcard::kFirstAddress)
        return;
    // After ending a pulse the step runs on, so one step can lower the strobe and begin the next
    // write. With a write at tick 100 the pulse is due about 102, and the next write comes at 106
    // at the earliest, as 105 - 100 is not more than 5.
    if (m_pulseHigh) {
        if (!m_pulseEnd.Due())
            return;
        EndPulse();
    }
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFE to 4 it gives
    // 6.
    const uint32_t now = Clock().TickCount();
    if (now - LastWrite <= watchdogrel::kIntervalMs)
        return;
    LastWrite = now;
    // The data byte must stand on the port before the strobe rises, since the pulse latches it.
    PortWriteByte(uint16_t(BaseAddress + watchdogrel::kData), uint8_t(GetPinsAsWord()));
    PortWriteByte(uint16_t(BaseAddress + watchdogrel::kControl), 1);
    m_pulseHigh = true;
    m_pulseEnd.Start(watchdogrel::kPulseMs);
}

void TWatchdogRelOutPort::EndPulse()
{
    if (!m_pulseHigh)
        return;
    // The flag falls even when the address no longer allows a write, so a second call does
    // nothing.
    m_pulseHigh = false;
    if (BaseAddress >= portcard::kFirstAddress)
        PortWriteByte(uint16_t(BaseAddress + watchdogrel::kControl), 0);
}

TWatchdogRelInPort::TWatchdogRelInPort()
{
    Name = Lang3Q("Eingänge (220V!)", "Inputs (220V!)", "Entrées (220V!)");
    const QString prefix = Lang3Q("E", "I", "I");
    const QString text = Lang3Q("Eingang ", "Input ", "Entrée ");
    ClearPins();
    for (int k = 1; k <= 4; ++k)
        AddPin(text + QString::number(k), prefix + QString::number(k), 0.0L, 5.0L, false);
    SetInput(true);
}

void TWatchdogRelInPort::MachEsJetzt()
{
    // Bit 7 counts inverted: a status of 0x20 gives 1 for input 1 plus 4 for input 3, so 5, and
    // 0x80 gives 0.
    if (BaseAddress >= portcard::kFirstAddress)
        SetPinsFromWord(
            watchdogrel::InputsFromStatus(PortReadByte(uint16_t(BaseAddress + watchdogrel::kStatus))));
}

const TDeviceDescription TWatchdogRel::Description{
    .Name = "TWatchdogRel",
    .Ports = {ClassEntry<TWatchdogRelOutPort>(), ClassEntry<TWatchdogRelInPort>()},
    .Prefix = {"Rel-"},
    .PaletteName = {"HYGROSENS-Relais\rmit Watchdog", "HYGROSENS-Relay\rwith Watchdog",
                    "Relais HYGROSENS\ravec Watchdog"},
    .Caption = {"HYGROSENS Relais", "HYGROSENS relay", "Relais HYGROSENS"},
    .HelpContext = 37000,
    .Category = TPaletteCategory::Hygrosens,
    .LegacyNames = {"TBTWatchdogRelaiskarte"}};

TWatchdogRel::TWatchdogRel()
{
    Describe(Description);
    Name = Lang3Q("Relaiskarte mit Watchdog", "Relay card with watchdog",
                  "Carte relais avec watchdog");
    // The output port must stay first: SimStop casts Ports.front() to it without a check.
    Ports.push_back(std::make_unique<TWatchdogRelOutPort>());
    Ports.push_back(std::make_unique<TWatchdogRelInPort>());
    BuildPinList();
    OutputCount = 8;
    BaseAddress = 0;
    PropagateAddress();
}

int32_t TWatchdogRel::GrantPortAccess()
{
    // Three registers from the base address: data, status and control at offsets 0 to 2.
    return portcard::GrantRange(BaseAddress, 3);
}

void TWatchdogRel::getKonfigData()
{
    TIOInterface::getKonfigData();
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    rows->AddCaptionProp(QStringLiteral("LPT1=0378 LPT2=0278 LPT3=03BC"));
    rows->AddEditProp(Translate(QStringLiteral("Adresse")) + QStringLiteral(" [LPT]"), AddressText,
                      4, 50);
}

void TWatchdogRel::ApplySettings()
{
    // The text is hexadecimal, as in the caption row of the dialog: "0378" becomes 888.
    BaseAddress = HexToWord(AddressText);
    PropagateAddress();
    TIOInterface::ApplySettings();
}

void TWatchdogRel::SimStop()
{
    // The last pulse ends while the ports are still granted.
    static_cast<TWatchdogRelOutPort&>(*Ports.front()).EndPulse();
    TIOInterface::SimStop();
}
