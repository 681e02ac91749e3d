/*
 * Exchanges one request for one fixed-size frame with a counter module. Request packs the digital
 * outputs, the gate code and the PWM pins; Poll waits until a whole frame is queued; Decode
 * spreads it over the counter, analog and digital input pins. The module's data is grouped into
 * five ports, but all traffic runs through the Comm of the counter port. m_waiting decides whether
 * a step asks or polls.
 */
#include "hardware/instruments/KorvanCounter.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/kit/StepDeadline.h"
#include "platform/Context.h"
#include "platform/Filer.h"

namespace {

// Indexes into Ports; the order must match the order in which the constructor creates them.
enum { kCounterPort, kAnalogPort, kDigitalInPort, kDigitalOutPort, kPwmPort };

} // namespace

const TDeviceDescription TKorvanFreq::Description{
    .Name = "TKorvanFreq",
    .Ports = {ClassEntry<TSerialPort>()},
    .Prefix = {"KFREQ-"},
    .PaletteName = {"Korvan\rFrequenzzähler", "Korvan\rfrequency counter",
                    "Korvan\rCompteur de fréquence"},
    .Caption = {"Frequenzzähler", "frequency counter", "Compteur de fréquence"},
    .HelpContext = 37000,
    .Category = TPaletteCategory::Korvan};

TKorvanFreq::TKorvanFreq()
{
    Describe(Description);
    Name = Lang3Q("Frequenzzähler", "Frequency counter", "Compteur de fréquence");
    // The direction is given once the pins are there: SetInput sets it pin by pin.
    const auto port = [this](const QString& name) -> TSerialPort& {
        // The returned reference stays valid while Ports grows, because the vector moves only the
        // owning pointers.
        Ports.push_back(std::make_unique<TSerialPort>());
        TSerialPort& p = static_cast<TSerialPort&>(*Ports.back());
        p.Name = name;
        return p;
    };
    TSerialPort& counter = port(Translate(QStringLiteral("Zähler")));
    counter.AddPin(Translate(QStringLiteral("Zähler")), QStringLiteral("Z"), 0.0L, 5.0L, false);
    counter.AddPin(Translate(QStringLiteral("Torzeit")), QStringLiteral("GT"), 0.0L, 5.0L, false);
    counter.SetInput(true);
    counter.Pins[1]->IsOutput = 1; // the gate code comes from the circuit
    TSerialPort& analog = port(QStringLiteral("ADC"));
    for (int n = 1; n <= 8; ++n)
        analog.AddPin(QStringLiteral("ADC ") + QString::number(n),
                      QStringLiteral("ADC") + QString::number(n), 0.0L, 1.1L, false);
    analog.SetInput(true);
    TSerialPort& digitalIn = port(QStringLiteral("Digital IN"));
    for (int n = 1; n <= 4; ++n)
        digitalIn.AddPin(QStringLiteral("Digital IN ") + QString::number(n),
                         QStringLiteral("DI") + QString::number(n), 0.0L, 5.0L, false);
    digitalIn.SetInput(true);
    TSerialPort& digitalOut = port(QStringLiteral("Digital OUT"));
    for (int n = 1; n <= 5; ++n)
        digitalOut.AddPin(QStringLiteral("Digital OUT ") + QString::number(n),
                          QStringLiteral("DO") + QString::number(n), 0.0L, 5.0L, false);
    digitalOut.SetInput(false);
    TSerialPort& pwm = port(QStringLiteral("PWM"));
    // Request reads these pins by index into an array of nine, so the number and order of the
    // names belong to the wire format.
    for (const char* name : {"OCR0A", "OCR2A", "SRC", "TH_L", "TH_H", "TL_L", "TL_H", "CNF", "RES"})
        pwm.AddPin(QString::fromLatin1(name), QString::fromLatin1(name), 0.0L, 255.0L, false);
    pwm.SetInput(false);
    SetLine({.Baud = TBaudRate::Baud115200, .Dtr = std::nullopt, .ClosePort = true,
             .IntegerComNumber = true});
    BaseAddress = 0;
    BuildPinList();
    PropagateAddress();
}

void TKorvanFreq::SimStart()
{
    TSerialInstrument::SimStart();
    m_waiting = false;
}

void TKorvanFreq::MachEsJetzt()
{
    auto& counter = static_cast<TSerialPort&>(*Ports[kCounterPort]);
    if (Busy || AnyPortBusy() || !PortOpen(counter))
        return;
    // Only the low byte is kept, so 256 becomes 0. Decode works with the gate code in the frame
    // instead, as the pin may have changed since the request.
    m_gate = uint8_t(GetPinRounded(*counter.Pins[1]) & 0xFF);
    if (!m_waiting)
        Request();
    else
        Poll();
}

void TKorvanFreq::Request()
{
    const auto& outputs = Ports[kDigitalOutPort]->Pins;
    uint8_t bits = 0;
    // Exactly 2.5 counts as low. Outputs 1 and 3 high give bits 0 and 2, a value of 5.
    for (size_t i = 0; i < 5; ++i)
        if (GetPinValue(*outputs[i]) > 2.5L)
            bits = uint8_t(bits | 1u << i);
    std::array<double, 9> pwm{};
    for (size_t i = 0; i < pwm.size(); ++i)
        pwm[i] = double(GetPinValue(*Ports[kPwmPort]->Pins[i]));
    const auto request = KorvanRequest(bits, m_gate, pwm);
    TCate& cate = *static_cast<TSerialPort&>(*Ports[kCounterPort]).Comm;
    cate.Write(request.data(), int32_t(request.size()));
    m_waiting = true;
    m_requested = ClockMs();
}

void TKorvanFreq::Poll()
{
    const int64_t now = ClockMs();
    // The first test covers a clock that has gone backwards: the poll then runs at once instead of
    // being held up until the old time is reached again.
    if (now >= m_lastPoll && now - m_lastPoll < kKorvanPollMs)
        return;
    m_lastPoll = now;
    TCate& cate = *static_cast<TSerialPort&>(*Ports[kCounterPort]).Comm;
    // A partial frame stays in the queue untouched until the rest arrives or the silence limit is
    // reached.
    if (cate.InQueCount() >= int32_t(kKorvanFrameSize)) {
        std::array<uint8_t, kKorvanFrameSize> frame{};
        if (cate.Read(frame.data(), int32_t(frame.size())) == int32_t(frame.size()))
            Decode(DecodeKorvanFrame(frame));
        // Cleared after a short read too; that frame is dropped and the next step asks again.
        m_waiting = false;
    } else if (now - m_requested >= kKorvanSilenceMs) {
        // A lost byte would leave the frame out of step for good: start afresh.
        cate.PurgeIn();
        m_waiting = false;
    }
}

void TKorvanFreq::Decode(const TKorvanFrame& frame)
{
    if (m_skip > 0) {
        --m_skip;
    } else {
        // Sets how many of the following frames leave the frequency pin alone. Gate 4 gives 2, so
        // two frames are passed over and the third is shown; gates 0 and 1 show each frame. The
        // analog and digital inputs below are updated every time.
        m_skip = frame.Gate / 2;
        const double f = KorvanFrequency(frame);
        // Zero digits means that the frequency is shown unrounded.
        const int32_t digits = KorvanDigits(f, frame.Gate);
        SetPinValue(*Ports[kCounterPort]->Pins[0], digits == 0 ? Extended(f)
                                                               : RoundSignificant(digits, f));
    }
    // The full count of 1023 maps to 1.1, and 512 to about 0.55.
    for (size_t i = 0; i < 8; ++i)
        SetPinValue(*Ports[kAnalogPort]->Pins[i], frame.Analog[i] * 1.1L / 1023.0L);
    for (size_t i = 0; i < 4; ++i)
        SetPinValue(*Ports[kDigitalInPort]->Pins[i], frame.Digital[i]);
}
