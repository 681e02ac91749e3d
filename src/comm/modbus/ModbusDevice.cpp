/*
 * Gives the Modbus devices a data port whose pins follow the function, and helpers for channel
 * count, status pins and settings rows. Configure throws the pins away and rebuilds them, so a
 * device refreshes its own pin list afterwards and keeps no older pin pointers. Values collects
 * the pins for a write request, and Apply puts a decoded answer on them.
 */
#include "comm/modbus/ModbusDevice.h"

#include "core/model/Translator.h"
#include "ui/PropertySheet.h"

#include <algorithm>

TModbusDataPort::TModbusDataPort()
{
    Name = QStringLiteral("Transfer Data");
    Configure(1, 1);
}

void TModbusDataPort::Configure(uint8_t function, int32_t count)
{
    ClearPins();
    count = modbus::ChannelCount(function, count);
    const bool bits = modbus::IsBitFunction(function);
    const QString name = bits ? QStringLiteral("CL") : QStringLiteral("REG");
    const QString description = bits ? QStringLiteral("Coil status")
                                     : QStringLiteral("Register status");
    const Extended max = (function == 1 || function == 2 || function == 5) ? 5.0L : 65535.0L;
    // Codes 5 and 6 have a single pin named without a number; the others count from 1, as REG1 and
    // REG2 for two registers.
    if (function == 5 || function == 6) {
        AddPin(description, name, 0.0L, max, false);
    } else {
        const QString pinName = function == 2 ? QStringLiteral("IN") : name;
        const QString pinDescription = function == 2 ? QStringLiteral("Input status")
                                                     : description;
        for (int32_t n = 1; n <= count; ++n)
            AddPin(pinDescription + QLatin1Char(' ') + QString::number(n),
                   pinName + QString::number(n), 0.0L, max, false);
    }
    SetInput(modbus::IsReadFunction(function));
}

std::vector<Extended> TModbusDataPort::Values() const
{
    std::vector<Extended> values;
    for (const auto& pin : Pins)
        values.push_back(GetPinValue(*pin));
    return values;
}

void TModbusDataPort::Apply(const std::vector<Extended>& values)
{
    for (size_t i = 0; i < values.size() && i < Pins.size(); ++i)
        SetPinValue(*Pins[i], values[i]);
}

namespace modbus {

QString FunctionCaption(uint8_t function)
{
    // Skips the two digits and the blank: "03 Read Holding Registers" gives "Read Holding
    // Registers".
    return FunctionText(function).mid(3, 50);
}

int32_t ChannelCount(uint8_t function, int32_t wanted)
{
    if (function == 5 || function == 6)
        return 1;
    return std::clamp(wanted, 1, 64);
}

TStatusPins StatusPinsOf(const TIOPort& port)
{
    // The port must have at least three pins, in the order ERR, CN, BSY. The pointers are borrowed
    // from the port.
    const auto& pins = port.Pins;
    return {pins[0].get(), pins[1].get(), pins[2].get()};
}

void AddFunctionRows(TPropScrollbox& rows, uint8_t function, int32_t& startAddress,
                     int32_t& channels)
{
    rows.AddCaptionProp(Translate(QStringLiteral("Funktion")) + QLatin1Char(' ')
                        + FunctionText(function));
    rows.AddSpinProp(QStringLiteral("Start address"), startAddress, 1, 65536, 60);
    if (function != 5 && function != 6)
        rows.AddSpinProp(Translate(QStringLiteral("Kanäle")), channels, 1, 64, 60);
    rows.AddCaptionProp(Translate(QStringLiteral("Optionen")));
}

} // namespace modbus
