/*
 * Moves values between circuit pins and the module through the LIBADX Control object, which each
 * port tests for null before use. The input ports poll and set their pins. The output ports
 * compare each pin with what was last sent and write only differences, so their SimStart stores a
 * value there that matches nothing. The device class builds the ports in a fixed order and
 * supplies a default address.
 */
#include "hardware/bmc/UsbAd16f.h"

#include "hardware/framework/kit/NumberedPins.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr uint32_t kExchangeMs = 50;

// The range for a reading, from the last value: down while it fits the next finer range.
uint8_t RangeBefore(uint8_t range, Extended last)
{
    // Each test hands its result to the next, so one call can go down several ranges: from 3, a
    // last value of 0.5 gives 2, 1 and then 0, while 4.0 stops at 2. The limits are exclusive, so
    // exactly 5.0 stays in range 3.
    const Extended x = std::fabs(last);
    if (x < 5.0L && range > 2)
        --range;
    if (x < 2.0L && range > 1)
        --range;
    if (x < 1.0L && range > 0)
        --range;
    return range;
}

} // namespace

// --- Ports ---------------------------------------------------------------------------------------

TAD16f_AnalogIn::TAD16f_AnalogIn()
{
    Name = QStringLiteral("Analog IN (AutoRange)");
    AddNumberedPins(*this, 16, "AI", QStringLiteral("AIn"), -10.0L, 10.0L, false, 0);
    std::fill(std::begin(Ranges), std::end(Ranges), uint8_t(3));
    SetInput(true);
}

void TAD16f_AnalogIn::MachEsJetzt()
{
    if (!Control || !Running || Pins.empty())
        return;
    const size_t c = ScanPosition % Pins.size();
    TPin& pin = *Pins[c];
    // An unused channel is passed over without waiting for the interval, one per step. A used one
    // holds the scan position until the interval has elapsed.
    if (pin.Used) {
        if (!IntervalElapsed(kExchangeMs))
            return;
        uint8_t range = RangeBefore(Ranges[c], pin.Value);
        const auto channel = int32_t(c + 1);
        float value = Control->AnalogIn(channel, range);
        // Each retry tests the newest reading, so the range climbs one level at a time. A jump
        // from 0.5 to 7 can read at 0, 1, 2 and 3 within one step, and only the last value reaches
        // the pin.
        if (std::fabs(value) > 1.0f && range == 0)
            value = Control->AnalogIn(channel, range = 1);
        if (std::fabs(value) > 2.0f && range < 2)
            value = Control->AnalogIn(channel, ++range);
        if (std::fabs(value) > 5.0f && range < 3)
            value = Control->AnalogIn(channel, ++range);
        SetPinValue(pin, value);
        Ranges[c] = range;
    }
    ScanPosition = uint8_t((c + 1) % Pins.size());
}

TAD16f_AnalogOut::TAD16f_AnalogOut()
{
    Name = QStringLiteral("Analog OUT");
    AddNumberedPins(*this, 2, "AO", QStringLiteral("AOut"), -10.0L, 10.0L, false, 0);
    SetInput(false);
}

void TAD16f_AnalogOut::SimStart()
{
    TLibadxControlPort::SimStart();
    // NaN is unequal to every number, so the comparison in MachEsJetzt finds a difference for each
    // pin.
    for (auto& pin : Pins)
        pin->SentValue = std::numeric_limits<Extended>::quiet_NaN();
}

void TAD16f_AnalogOut::MachEsJetzt()
{
    if (!Control || !IntervalElapsed(kExchangeMs))
        return;
    // Running is tested again before each pin, so a run that ends during the loop writes no
    // further outputs.
    for (size_t i = 0; i < Pins.size() && Running; ++i) {
        TPin& pin = *Pins[i];
        const Extended value = GetPinValue(pin);
        if (std::isnan(value) || value == pin.SentValue)
            continue;
        Control->AnalogOut(int32_t(i + 1), 0, float(value));
        pin.SentValue = value;
    }
}

TAD16f_DigitalIn::TAD16f_DigitalIn()
{
    Name = QStringLiteral("Digital IN");
    AddNumberedPins(*this, 4, "DI", QStringLiteral("DIn"), 0.0L, 5.0L, false, 0);
    SetInput(true);
}

void TAD16f_DigitalIn::MachEsJetzt()
{
    if (!Control || !IntervalElapsed(kExchangeMs))
        return;
    for (size_t i = 0; i < Pins.size(); ++i)
        SetPinDigital(*Pins[i], Control->DigitalInLine(1, int32_t(i)));
}

TAD16f_DigitalOut::TAD16f_DigitalOut()
{
    Name = QStringLiteral("Digital OUT");
    AddNumberedPins(*this, 4, "DO", QStringLiteral("DOut"), 0.0L, 5.0L, false, 0);
    SetInput(false);
}

void TAD16f_DigitalOut::SimStart()
{
    TLibadxControlPort::SimStart();
    for (auto& pin : Pins)
        pin->SentState = 2; // neither level: written in the first exchange
}

void TAD16f_DigitalOut::MachEsJetzt()
{
    if (!Control || !IntervalElapsed(kExchangeMs))
        return;
    for (size_t i = 0; i < Pins.size(); ++i) {
        TPin& pin = *Pins[i];
        const bool high = GetPinDigital(pin);
        if (pin.SentState == uint8_t(high))
            continue;
        // Lines count from 0 here, unlike the analog channels, which count from 1.
        Control->DigitalOutLine(2, int32_t(i), high);
        pin.SentState = uint8_t(high);
    }
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TAD16f::Description{
    .Name = "TAD16f",
    .Ports = {ClassEntry<TAD16f_AnalogIn>(), ClassEntry<TAD16f_AnalogOut>(),
              ClassEntry<TAD16f_DigitalIn>(), ClassEntry<TAD16f_DigitalOut>()},
    .Prefix = {"AD16f-"},
    .PaletteName = {"BMC\rUSB-AD16f"},
    .Caption = {"USB-AD16f"},
    .Category = TPaletteCategory::BMC};

TAD16f::TAD16f()
{
    Describe(Description);
    Name = QStringLiteral("USB-AD16f");
    // AnalogInputs() casts Ports[0] without a check, so this port must stay first.
    Ports.push_back(std::make_unique<TAD16f_AnalogIn>());
    Ports.push_back(std::make_unique<TAD16f_AnalogOut>());
    Ports.push_back(std::make_unique<TAD16f_DigitalIn>());
    Ports.push_back(std::make_unique<TAD16f_DigitalOut>());
    PropagateAddress();
    BuildPinList();
}

void TAD16f::getKonfigData()
{
    // Filled in before the base call, so that the base class already finds the default.
    if (Address.isEmpty())
        Address = QStringLiteral("usbbase");
    TBMC_Device::getKonfigData();
}
