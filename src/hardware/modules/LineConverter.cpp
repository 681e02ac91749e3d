/*
 * Sets up both variants of a converter and carries the register variant's address from the dialog
 * text to its ports. Each Setup takes over the one analog port, builds the pin list and then
 * propagates the address. ApplySettings of the register variant propagates again, because the
 * ports hold their own copy of BaseAddress.
 */
#include "hardware/modules/LineConverter.h"

#include "core/model/Translator.h"
#include "hardware/framework/kit/PortCard.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "platform/Clock.h"
#include "ui/PropertySheet.h"

int32_t TUartConverter::GrantPortAccess()
{
    return portcard::GrantRange(BaseAddress, m_span);
}

void TUartConverter::PropagateAddress()
{
    for (auto& port : Ports)
        port->BaseAddress = BaseAddress;
}

void TUartConverter::getKonfigData()
{
    TIOInterface::getKonfigData();
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    rows->AddCaptionProp(QStringLiteral("COM1=03F8 COM2=02F8 COM3=03E8 COM4=02E8"));
    rows->AddEditProp(Translate(QStringLiteral("Adresse")) + QStringLiteral(" [COM]"), AddressText,
                      4, 50);
}

void TUartConverter::ApplySettings()
{
    TIOInterface::ApplySettings();
    BaseAddress = HexToWord(AddressText);
    PropagateAddress();
}

void TUartConverter::Setup(const QString& name, std::unique_ptr<TIOPort> port)
{
    Name = name;
    BaseAddress = 0x3F8;
    // Must come before the move, which leaves port empty.
    port->SetInput(true);
    Ports.push_back(std::move(port));
    BuildPinList();
    OutputCount = 0;
    PropagateAddress();
}

bool UartPresent(const TIOPort& port)
{
    return port.BaseAddress >= portcard::kFirstAddress;
}

void TLineConverter::Setup(const QString& name, std::unique_ptr<TIOPort> port)
{
    Name = name;
    port->SetInput(true);
    Ports.push_back(std::move(port));
    BuildPinList();
    OutputCount = 0;
    PropagateAddress();
}

TPin& AddRawPin(TIOPort& port, const QString& description, const QString& name, Extended min,
                Extended max, uint16_t rawMax, bool configurable)
{
    TPin& pin = port.AddPin(description, name, min, max, configurable);
    pin.RawMin = 0;
    pin.RawMax = rawMax;
    return pin;
}

bool TickGate(uint32_t& lastTick, int32_t ms)
{
    const uint32_t now = Clock().TickCount();
    // The unsigned difference is right across the wrap: from 0xFFFFFFF0 to 0x10 it gives 32 ms.
    if (int32_t(now - lastTick) < ms)
        return false;
    // Taken from now, not advanced by ms, so a late call is not followed by a burst of catch-up
    // calls.
    lastTick = now;
    return true;
}
