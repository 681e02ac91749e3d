/*
 * Shows the values the device sends unasked on four pins. Each step feeds the waiting bytes one by
 * one to a frame reader, which keeps its place between steps, so a frame may arrive in pieces.
 * Nothing is written to the device.
 */
#include "hardware/instruments/ElvSla1.h"

#include "platform/Context.h"
#include "ui/PropertySheet.h"

TELV_SLA1DInPort::TELV_SLA1DInPort()
{
    Name = Lang3Q("Digitaleingänge", "Digital inputs", "Entrées digitales");
    for (int n = 1; n <= 4; ++n)
        AddPin(Lang3Q("Eingang ", "Input ", "Entrée ") + QString::number(n),
               QStringLiteral("SL") + QString::number(n), 0.0L, 5.0L, false);
    SetInput(true);
}

void TELV_SLA1DInPort::SimStart()
{
    TSerialPort::SimStart();
    // A fresh reader forgets a frame cut off by the end of the last run.
    m_reader = {};
}

void TELV_SLA1DInPort::MachEsJetzt()
{
    if (!PortOpen(*this))
        return;
    ReadWaitingBytes(*this, [this](char c) {
        // Most bytes may yield nothing; when a value comes, its channel indexes Pins directly and
        // so must be 0 to 3.
        if (const auto value = m_reader.Push(uint8_t(c)))
            SetPinValue(*Pins[size_t(value->Channel)], value->Value);
        return true;
    });
}

const TDeviceDescription TELV_SLA1::Description{
    .Name = "TELV_SLA1",
    .Ports = {ClassEntry<TELV_SLA1DInPort>()},
    .Prefix = {"SLA1-"},
    .PaletteName = {"ELV SLA1"},
    .Caption = {"ELV SLA1"},
    .Category = TPaletteCategory::ELV};

TELV_SLA1::TELV_SLA1()
{
    Describe(Description);
    Name = QStringLiteral("ELV SLA1");
    SetLine({.Dtr = std::nullopt, .Multimeter = true, .ClosePort = true});
    BaseAddress = 0;
    Ports.push_back(std::make_unique<TELV_SLA1DInPort>());
    BuildPinList();
    PropagateAddress();
}

void TELV_SLA1::getKonfigData()
{
    // Added before the base class runs, so it comes ahead of any rows added there.
    if (TPropScrollbox* rows = DialogRows())
        rows->AddCaptionProp(QStringLiteral("BAUDRATE => 9600"));
    TSerialInstrument::getKonfigData();
}
