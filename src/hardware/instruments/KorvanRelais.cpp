/*
 * Brings eight relays into line with their pins, looking at one relay per paced step and writing a
 * single byte when LevelToSend asks for it. m_relay carries the position from step to step, and
 * the port reads nothing back.
 */
#include "hardware/instruments/KorvanRelais.h"

#include "core/model/Translator.h"
#include "hardware/instruments/ModuleProtocol.h"
#include "platform/Context.h"

TKorvanRelaisOutPort::TKorvanRelaisOutPort()
{
    Name = Translate(QStringLiteral("Relais"));
    for (int n = 1; n <= 8; ++n)
        AddPin(Lang3Q("Relais ", "Relay ", "Relais ") + QString::number(n),
               QStringLiteral("RL") + QString::number(n), 0.0L, 5.0L, false);
    SetInput(false);
}

void TKorvanRelaisOutPort::SimStart()
{
    TSerialPort::SimStart();
    m_relay = 1;
    m_pace = {};
    // Forgets the levels sent in an earlier run, which the card may no longer hold.
    for (auto& pin : Pins)
        pin->SentState = kLevelUnknown;
}

void TKorvanRelaisOutPort::MachEsJetzt()
{
    if (!PortOpen(*this) || !m_pace.Due())
        return;
    TPin& pin = *Pins[size_t(m_relay - 1)];
    if (LevelToSend(pin)) {
        // The level comes from SentState after LevelToSend has run, so this order matters.
        const uint8_t byte = KorvanRelayByte(m_relay, pin.SentState == 1);
        Comm->Write(&byte, 1);
    }
    // Runs from 1 to 8 and back to 1; the pin index is one less.
    m_relay = m_relay % 8 + 1;
    // Started even when nothing was written, so a full round takes eight paces.
    m_pace.Start(kKorvanRelayPaceMs);
}

const TDeviceDescription TKorvanRelais::Description{
    .Name = "TKorvanRelais",
    .Ports = {ClassEntry<TKorvanRelaisOutPort>()},
    .Prefix = {"UREL1-"},
    .PaletteName = {"KORVAN\rUSB-Relaiskarte", "KORVAN\rUSB relay card", "KORVAN\rCarte relais USB"},
    .Caption = {"USB-Relaiskarte", "USB relay card", "Carte relais USB"},
    .HelpContext = 37000,
    .Category = TPaletteCategory::Korvan};

TKorvanRelais::TKorvanRelais()
{
    Describe(Description);
    Name = Lang3Q("KORVAN USB-Relaiskarte", "KORVAN USB relay card", "Carte relais USB KORVAN");
    SetLine({.Dtr = std::nullopt, .ClosePort = true, .IntegerComNumber = true});
    BaseAddress = 0;
    Ports.push_back(std::make_unique<TKorvanRelaisOutPort>());
    BuildPinList();
    PropagateAddress();
}
