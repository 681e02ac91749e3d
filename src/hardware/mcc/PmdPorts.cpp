/*
 * Exchanges pin values with the board, one port class for each kind of input or output. A step
 * first checks that the library is loaded, then makes its calls and changes a pin only when the
 * call succeeded. Some output ports write in every step, while the byte ports, port C, the
 * direction port and the counter reset remember their last state and act on a change. Directions
 * are set outside the step by ApplyDirection, except for the four lines whose direction comes from
 * pins.
 */
#include "hardware/mcc/PmdPorts.h"

#include "hardware/mcc/CbwLibrary.h"
#include "hardware/framework/kit/NumberedPins.h"
#include "platform/Clock.h"
#include "platform/Context.h"

#include <algorithm>

namespace {

QString AnalogInName()
{
    return Lang3Q("Analog IN", "Analogue IN", "Analogique IN");
}

} // namespace

bool TPmdPort::Ready()
{
    return CbwLib().IsLoaded();
}

// --- Analogue inputs -----------------------------------------------------------------------------

TPMD1008_AInPort::TPMD1008_AInPort()
{
    Name = AnalogInName();
    SetInput(true);
    SetDiffInputs(false);
}

// The pin count stands for the mode: 4 is differential, 8 is single-ended. A matching count
// returns early and keeps the pins; otherwise the old pins are dropped and the new ones start at
// range index 1. In the constructor the count is 0, so the eight pins are built.
void TPMD1008_AInPort::SetDiffInputs(bool differential)
{
    const size_t count = differential ? 4 : 8;
    if (Pins.size() == count)
        return;
    ClearPins();
    for (size_t k = 0; k < count; ++k) {
        TPin& pin = AddPin(Name + QString::number(k), QStringLiteral("CH") + QString::number(k),
                           -10.0L, 10.0L, differential);
        pin.RawMin = 0;
        // The top of a 12-bit reading, 2^12 - 1.
        pin.RawMax = 4095;
        pin.Option1 = differential ? 1 : 0;
        pin.Params[1] = 1; // "+/- 10.0 V"
    }
    SetInput(true);
}

void TPMD1008_AInPort::MachEsJetzt()
{
    if (!Ready())
        return;
    const auto& ranges = PmdRanges();
    for (size_t k = 0; k < Pins.size(); ++k) {
        TPin& pin = *Pins[k];
        // Only differential pins (Option1 = 1) use their own range index, clamped to 0..7 so that
        // a stray stored value stays inside the table. Single-ended pins take entry 1 whatever
        // their Params[1] holds.
        const int32_t gain = pin.Option1 == 1
                                 ? ranges[size_t(std::clamp(pin.Params[1], 0, 7))].Gain
                                 : ranges[1].Gain;
        uint16_t raw = 0;
        if (Succeeded("cbAIn", CbwLib().cbAIn.Call(Board(), int32_t(k), gain, &raw))) {
            // PinRange converts with the pin's own limits, so those must match the gain used for
            // the reading; Library passes the same gain to the conversion call instead.
            if (Conversion == TPmdConversion::PinRange) {
                PinRawToValue(pin, raw);
            } else {
                float volts = 0.0f;
                if (Succeeded("cbToEngUnits",
                              CbwLib().cbToEngUnits.Call(Board(), gain, raw, &volts)))
                    SetPinValue(pin, volts);
            }
        }
        // Paid for each channel, failed or not: eight single-ended inputs wait at least 16 ms in
        // one pass.
        Pause();
    }
}

// --- Analogue outputs ----------------------------------------------------------------------------

TPMD1008_AOutPort::TPMD1008_AOutPort()
{
    Name = Lang3Q("Analog OUT", "Analogue OUT", "Analogique OUT");
    for (int32_t n = 0; n < 2; ++n) {
        TPin& pin = AddPin(Name + QString::number(n), QStringLiteral("DA") + QString::number(n),
                           0.0L, 5.0L, false);
        pin.RawMin = 0;
        pin.RawMax = 1023;
    }
    SetInput(false);
}

// Writes both outputs in every step without comparing them with the last value.
void TPMD1008_AOutPort::MachEsJetzt()
{
    if (!Ready())
        return;
    for (size_t k = 0; k < Pins.size(); ++k) {
        const TPin& pin = *Pins[k];
        uint16_t raw = 0;
        // The raw value comes from the pin's 0..1023 range here, without a library call; the other
        // way can fail, and then this output is skipped for the step.
        if (Conversion == TPmdConversion::PinRange)
            raw = uint16_t(PinValueToRaw(pin));
        else if (!Succeeded("cbFromEngUnits",
                            CbwLib().cbFromEngUnits.Call(Board(), RangeCode,
                                                         float(GetPinValue(pin)), &raw))) {
            Pause();
            continue;
        }
        Succeeded("cbAOut", CbwLib().cbAOut.Call(Board(), int32_t(k), RangeCode, raw));
        Pause();
    }
}

// --- Auxiliary digital lines ---------------------------------------------------------------------

TPMD1008_IO_IN0bis3::TPMD1008_IO_IN0bis3()
{
    Name = QStringLiteral("Digital IN DI0..DI3");
    AddNumberedPins(*this, 4, "DI", "Digital IN", "Digital IN", "Digital IN", 5.0L, false, 0);
    SetInput(true);
}

void TPMD1008_IO_IN0bis3::MachEsJetzt()
{
    if (!Ready())
        return;
    // Taken once before the loop, so the lines read in one pass carry the same time although the
    // pauses spread the reads. A line whose read fails keeps its old value and time.
    const int64_t t = Clock().PerformanceCounter();
    for (size_t k = 0; k < Pins.size(); ++k) {
        uint16_t bit = 0;
        if (Succeeded("cbDBitIn",
                      CbwLib().cbDBitIn.Call(Board(), cbw::kAuxPort, int32_t(k), &bit))) {
            SetPinValue(*Pins[k], bit == 1 ? 5.0L : 0.0L);
            Pins[k]->TimeStamp = t;
        }
        Pause();
    }
}

TPMD1008_IO_OUT0bis3::TPMD1008_IO_OUT0bis3()
{
    Name = QStringLiteral("Digital OUT DO0..DO3");
    AddNumberedPins(*this, 4, "DO", "Digital OUT", "Digital OUT", "Digital OUT", 5.0L, false, 0);
    SetInput(false);
}

void TPMD1008_IO_OUT0bis3::MachEsJetzt()
{
    if (!Ready())
        return;
    for (size_t k = 0; k < Pins.size(); ++k) {
        Succeeded("cbDBitOut", CbwLib().cbDBitOut.Call(Board(), cbw::kAuxPort, int32_t(k),
                                                       GetPinDigital(*Pins[k]) ? 1 : 0));
        Pause();
    }
}

TPMD1008_DIR0bis3::TPMD1008_DIR0bis3()
{
    Name = Lang3Q("Richtung DR0..DR3 (Low=Ausgang)", "Direction DR0..DR3 (Low=Output)",
                  "Direction DR0..DR3 (Bas=Sortie)");
    AddNumberedPins(*this, 4, "DR", "Richtung DR", "Direction DR", "Direction DR", 5.0L, false, 0);
    SetInput(false);
}

void TPMD1008_DIR0bis3::MachEsJetzt()
{
    if (!Ready())
        return;
    // Collects the pins into one number, bit k for line k: DR0 and DR2 high give 1 + 4 = 5.
    int32_t mask = 0;
    for (size_t k = 0; k < Pins.size() && k < 4; ++k)
        if (GetPinDigital(*Pins[k]))
            mask |= 1 << k;
    // LastMask starts at -1, which no mask from 0 to 15 equals, so the first step always goes on
    // to compare the lines.
    if (mask == LastMask)
        return;
    LastMask = mask;
    for (size_t k = 0; k < Pins.size() && k < 4; ++k) {
        const bool high = (mask >> k) & 1;
        if (high != LineIsInput[k]) {
            Succeeded("cbDConfigBit",
                      CbwLib().cbDConfigBit.Call(Board(), cbw::kAuxPort, int32_t(k),
                                                 high ? cbw::kInput : cbw::kOutput));
            Pause();
        }
        LineIsInput[k] = high;
    }
}

// --- Ports A, B, C -------------------------------------------------------------------------------

TPmdBytePort::TPmdBytePort(char letter, int32_t portNumber) : m_port(portNumber)
{
    Name = QStringLiteral("Digital Port ") + QLatin1Char(letter);
    // AddNumberedPins takes C strings, so the single letter needs its own terminator.
    const char prefix[] = {letter, '\0'};
    const QByteArray text = QByteArrayLiteral("Digital ") + letter;
    AddNumberedPins(*this, 8, prefix, text.constData(), text.constData(), text.constData(), 5.0L,
                    false, 0);
    SetInput(true);
}

void TPmdBytePort::ApplyDirection()
{
    CbwLib().cbDConfigPort.Call(Board(), m_port, IsInput ? cbw::kInput : cbw::kOutput);
}

void TPmdBytePort::SimStart()
{
    // A word written from the eight pins lies in 0..255, so its inverse has the high byte set and
    // equals no pin word: 0x0005 becomes 0xFFFA. The first step then sees a change and writes,
    // even if the pins are as the last run left them.
    LastWritten = uint16_t(~LastWritten);
    TPmdPort::SimStart();
}

void TPmdBytePort::MachEsJetzt()
{
    if (!Ready())
        return;
    if (IsInput) {
        uint16_t word = 0;
        if (Succeeded("cbDIn", CbwLib().cbDIn.Call(Board(), m_port, &word)))
            SetPinsFromWord(word);
        return;
    }
    const uint16_t word = GetPinsAsWord();
    // Only a changed word is sent, and LastWritten follows only on success, so a failed write is
    // repeated in the next step.
    if (word == LastWritten)
        return;
    if (Succeeded("cbDOut", CbwLib().cbDOut.Call(Board(), m_port, word)))
        LastWritten = word;
    Pause();
}

TPMD1008_PortA::TPMD1008_PortA() : TPmdBytePort('A', cbw::kPortA) {}

TPMD1008_PortB::TPMD1008_PortB() : TPmdBytePort('B', cbw::kPortB) {}

TPMD1008_PortC::TPMD1008_PortC()
{
    Name = QStringLiteral("Digital Port C");
    AddNumberedPins(*this, 8, "C", "Digital C", "Digital C", "Digital C", 5.0L, false, 0);
    SetInput(true);
}

// Each half is configured by its own call, but both get the same direction, since the port has a
// single IsInput.
void TPMD1008_PortC::ApplyDirection()
{
    const int32_t direction = IsInput ? cbw::kInput : cbw::kOutput;
    CbwLib().cbDConfigPort.Call(Board(), cbw::kPortCLow, direction);
    CbwLib().cbDConfigPort.Call(Board(), cbw::kPortCHigh, direction);
}

void TPMD1008_PortC::SimStart()
{
    // Same method as in TPmdBytePort, for each half: a written 0x000A becomes 0xFFF5, which no
    // 4-bit value equals.
    LastHigh = uint16_t(~LastHigh);
    LastLow = uint16_t(~LastLow);
    TPmdPort::SimStart();
}

void TPMD1008_PortC::MachEsJetzt()
{
    if (!Ready())
        return;
    if (IsInput) {
        uint16_t high = 0;
        uint16_t low = 0;
        // Both halves must be read before the pins change, so they never show a new high half
        // beside an old low one. High 0xA and low 0x5 join to 0xA5; the masks drop anything above
        // four bits.
        if (Succeeded("cbDIn", CbwLib().cbDIn.Call(Board(), cbw::kPortCHigh, &high))
            && Succeeded("cbDIn", CbwLib().cbDIn.Call(Board(), cbw::kPortCLow, &low)))
            SetPinsFromWord(uint16_t(((high * 16) & 0xF0) | (low & 0x0F)));
        return;
    }
    const uint16_t word = GetPinsAsWord();
    // Splits 0xA5 into 0xA and 0x5. Each half is compared and written on its own, so a change at
    // C0 alone sends only the low half.
    const uint16_t high = uint16_t((word & 0xF0) / 16);
    const uint16_t low = uint16_t(word & 0x0F);
    if (high != LastHigh) {
        if (Succeeded("cbDOut", CbwLib().cbDOut.Call(Board(), cbw::kPortCHigh, high)))
            LastHigh = high;
        Pause();
    }
    if (low != LastLow) {
        if (Succeeded("cbDOut", CbwLib().cbDOut.Call(Board(), cbw::kPortCLow, low)))
            LastLow = low;
        Pause();
    }
}

// --- Counter -------------------------------------------------------------------------------------

TPMD1008_Control::TPMD1008_Control()
{
    Name = Lang3Q("Steuerung", "Control", "Commande");
    AddPin(QStringLiteral("Reset counter"), QStringLiteral("/RES"), 0.0L, 5.0L, false);
    SetInput(false);
}

void TPMD1008_Control::SimStart()
{
    TPmdPort::SimStart();
    // Taken as already low at the start, so a pin that is low in the first step does not clear the
    // counter; it must be seen high first and then fall.
    LastReset = true;
}

void TPMD1008_Control::MachEsJetzt()
{
    if (!Ready() || Pins.empty())
        return;
    // Below 2.5, half of the pin's 0 to 5 range, counts as low. Readings of 5, 5, 0, 0 load the
    // counter once, at the first 0.
    const bool reset = GetPinValue(*Pins[0]) < 2.5L;
    if (reset == LastReset)
        return;
    // Updated on both edges: the rise sends nothing but arms the next fall.
    LastReset = reset;
    if (reset) {
        Succeeded("cbCLoad32", CbwLib().cbCLoad32.Call(Board(), cbw::kCounter, 0));
        Pause();
    }
}

TPMD1008_Counter::TPMD1008_Counter()
{
    Name = Lang3Q("Zähler", "Counter", "Compteur");
    AddPin(Lang3Q("Zählerstand", "Count", "Compteur"), QStringLiteral("CNT"), 0.0L, 0.0L, false);
    SetInput(true);
}

void TPMD1008_Counter::MachEsJetzt()
{
    if (!Ready() || Pins.empty())
        return;
    const int64_t t = Clock().PerformanceCounter();
    uint32_t count = 0;
    if (Succeeded("cbCIn32", CbwLib().cbCIn32.Call(Board(), cbw::kCounter, &count))) {
        // Extended holds each 32-bit count exactly, up to 4294967295. Value and time change
        // together, and a failed read leaves both.
        SetPinValue(*Pins[0], Extended(count));
        Pins[0]->TimeStamp = t;
    }
    Pause();
}

// --- PMD-1608FS ----------------------------------------------------------------------------------

TPMD1608_AInPort::TPMD1608_AInPort()
{
    Name = AnalogInName();
    for (int32_t k = 0; k < 8; ++k) {
        TPin& pin = AddPin(Name + QString::number(k), QStringLiteral("CH") + QString::number(k),
                           -10.0L, 10.0L, true);
        pin.RawMin = 0;
        // The top of a 16-bit reading, 2^16 - 1.
        pin.RawMax = 65535;
        pin.Option3 = 0;
        pin.Params[1] = 0;
    }
    SetInput(true);
}

void TPMD1608_AInPort::MachEsJetzt()
{
    if (!Ready())
        return;
    const auto& ranges = Pmd1608Ranges();
    for (size_t k = 0; k < Pins.size(); ++k) {
        TPin& pin = *Pins[k];
        // Here each pin uses its own range index, clamped to 0..3 to stay inside the table. The
        // conversion below works from the pin, so its limits must belong to the same range.
        const int32_t gain = ranges[size_t(std::clamp(pin.Params[1], 0, 3))].Gain;
        uint16_t raw = 0;
        if (Succeeded("cbAIn", CbwLib().cbAIn.Call(Board(), int32_t(k), gain, &raw)))
            PinRawToValue(pin, raw);
        Pause();
    }
}

TPmdLinePort::TPmdLinePort(const QString& name, const char* text, const char* prefix)
{
    Name = name;
    AddNumberedPins(*this, 8, prefix, text, text, text, 5.0L, true, 0);
    for (auto& pin : Pins)
        pin->Option3 = 1;
    SetInput(true);
}

// Goes by each pin's IsOutput, not by the port's IsInput, because inputs and outputs can be mixed
// on this port.
void TPmdLinePort::ApplyDirection()
{
    for (size_t k = 0; k < Pins.size(); ++k)
        CbwLib().cbDConfigBit.Call(Board(), cbw::kAuxPort, int32_t(k),
                                   Pins[k]->IsOutput ? cbw::kOutput : cbw::kInput);
}

TPMD1608_DPort::TPMD1608_DPort()
    : TPmdLinePort(QStringLiteral("Digital I/O"), "DIO ", "DIO")
{
}

// Handles each line by its own direction and keeps no record of sent levels, unlike TPMD_DIOPort.
// The pause follows every line, so a pass over the eight lines waits at least 16 ms.
void TPMD1608_DPort::MachEsJetzt()
{
    if (!Ready())
        return;
    for (size_t k = 0; k < Pins.size(); ++k) {
        TPin& pin = *Pins[k];
        if (pin.IsOutput) {
            Succeeded("cbDBitOut", CbwLib().cbDBitOut.Call(Board(), cbw::kAuxPort, int32_t(k),
                                                           GetPinDigital(pin) ? 1 : 0));
        } else {
            uint16_t bit = 0;
            if (Succeeded("cbDBitIn",
                          CbwLib().cbDBitIn.Call(Board(), cbw::kAuxPort, int32_t(k), &bit)))
                SetPinDigital(pin, bit != 0);
        }
        Pause();
    }
}
