/*
 * Drives a LabJack UE9 through ports for analogue inputs, two DACs and digital lines, with a
 * variant that adds timers and counters. AddRequests queues what a port reads or writes in a step;
 * MachEsJetzt then picks up results by the same request code and channel, so both must work out
 * channels alike. Input ranges bypass the queue and go to the module at run start. The device
 * classes build the ports, edit their settings in the dialog and store them, and stream reading
 * must follow the order of writing.
 */
#include "hardware/labjack/LabJackUE9.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinDialog.h"
#include "hardware/labjack/LabJackUDLibrary.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

namespace {
// Lies outside the DAC pins' range of 0.01 to 4.86, so a value in that range differs from it and
// is sent.
constexpr double kUe9NotSent = -99.0;
} // namespace

const QStringList& UE9ClockBaseNames()
{
    static const QStringList names{QStringLiteral("750 kHz"), QStringLiteral("48 MHz")};
    return names;
}

// --- Ports ---------------------------------------------------------------------------------------

void TLJDigitalPort::SetPortLetter(char letter)
{
    Letter = letter;
    const QString l(QLatin1Char{letter});
    Name = QStringLiteral("Port ") + l;
    ClearPins();
    const int32_t count = letter == 'F' || letter == 'E' ? 8 : letter == 'C' ? 4 : letter == 'M' ? 3 : 0;
    for (int32_t n = 0; n < count; ++n) {
        TPin& pin = AddPin(l + QStringLiteral("IO ") + QString::number(n),
                           l + QStringLiteral("IO") + QString::number(n), 0.0L, 5.0L, true);
        // Marks the pin as a digital line: ConfigurePin opens the line dialog for it instead of
        // the polarity and range rows.
        pin.Option3 = 1;
    }
    SetInput(true);
}

// Gives the port's first channel in the common digital numbering: F takes 0 to 7, E 8 to 15, C 16
// to 19, M 20 to 22. Pin 3 of port E is channel 8 + 3 = 11. The offsets must agree with the pin
// counts in SetPortLetter, or ports would share channels.
int32_t TLJDigitalPort::Offset() const
{
    switch (Letter) {
    case 'E': return 8;
    case 'C': return 16;
    case 'M': return 20;
    default: return 0;
    }
}

void TLJDigitalPort::AddRequests()
{
    if (!Ready())
        return;
    for (size_t i = 0; i < Pins.size(); ++i) {
        const TPin& pin = *Pins[i];
        if (PinDisabled(pin) || PinReserved(pin))
            continue;
        const int32_t channel = Offset() + int32_t(i);
        if (pin.IsOutput)
            Queue(lj::kPutDigitalBit, channel, GetPinDigital(pin) ? 1.0 : 0.0);
        else
            Queue(lj::kGetDigitalBit, channel);
    }
}

// Skips the same pins as AddRequests, so it asks for no result that was never queued. A pin
// without a result keeps its value.
void TLJDigitalPort::MachEsJetzt()
{
    if (!Ready())
        return;
    for (size_t i = 0; i < Pins.size(); ++i) {
        TPin& pin = *Pins[i];
        if (pin.IsOutput || PinDisabled(pin) || PinReserved(pin))
            continue;
        if (const auto level = Result(lj::kGetDigitalBit, Offset() + int32_t(i)))
            SetPinDigital(pin, *level > 0.5);
    }
}

TLabJack_UE9AINPort::TLabJack_UE9AINPort()
{
    Name = QStringLiteral("AIN 0..13");
    for (int32_t n = 0; n < 14; ++n)
        AddPin(QStringLiteral("AIN ") + QString::number(n), QStringLiteral("AI") + QString::number(n),
               0.0L, 5.0L, true);
    SetInput(true);
}

void TLabJack_UE9AINPort::SimStart()
{
    if (!Ready())
        return;
    TLJPort::SimStart();
    for (size_t i = 0; i < Pins.size(); ++i) {
        const TPin& pin = *Pins[i];
        // Bipolar has a single range, so Params[2] counts only for unipolar inputs. The clamp
        // keeps the table index within 0 to 3.
        double code = pin.Option2 == 1 ? lj::kBipolar5V
                                       : lj::kUnipolarRanges[std::clamp(pin.Params[2], 0, 3)];
        // Sent at once rather than queued, and for disabled inputs too.
        Succeeded("eGet", LabJackUDLib().eGet.Call(Handle, lj::kPutAinRange, int32_t(i), &code, 0));
    }
}

void TLabJack_UE9AINPort::AddRequests()
{
    if (!Ready())
        return;
    for (size_t i = 0; i < Pins.size(); ++i)
        if (!PinDisabled(*Pins[i]))
            Queue(lj::kGetAin, int32_t(i));
}

void TLabJack_UE9AINPort::MachEsJetzt()
{
    if (!Ready())
        return;
    for (size_t i = 0; i < Pins.size(); ++i) {
        TPin& pin = *Pins[i];
        // A disabled input shows 0 rather than the last voltage it measured.
        if (PinDisabled(pin))
            SetPinValue(pin, 0.0L);
        else if (const auto volts = Result(lj::kGetAin, int32_t(i)))
            SetPinValue(pin, *volts);
    }
}

TLabJack_UE9AOutPort::TLabJack_UE9AOutPort()
{
    Name = QStringLiteral("DAC 0..1");
    for (int32_t n = 0; n < 2; ++n)
        AddPin(QStringLiteral("DAC ") + QString::number(n), QStringLiteral("DA") + QString::number(n),
               0.01L, 4.86L, false);
    SetInput(false);
}

// Forgets what an earlier run sent, so each DAC is written again even if its value has not changed
// since.
void TLabJack_UE9AOutPort::SimStart()
{
    for (auto& pin : Pins)
        pin->SentValue = kUe9NotSent;
    TLJDigitalPort::SimStart();
}

void TLabJack_UE9AOutPort::AddRequests()
{
    if (!Ready())
        return;
    for (size_t i = 0; i < Pins.size(); ++i) {
        TPin& pin = *Pins[i];
        const Extended value = GetPinValue(pin);
        // Only a changed value costs a request. SentValue moves on only when Queue returns true;
        // otherwise the value is tried again in the next step. A steady 2.5 V is queued once.
        if (value != pin.SentValue && Queue(lj::kPutDac, int32_t(i), double(value)))
            pin.SentValue = value;
    }
}

// Lays the pins out in fixed blocks: 0 and 1 read the counters, 2 and 3 reset them, 4 to 9 read
// the timers, 10 to 15 carry the timer values. The direction loops below rely on these indices.
TLabJack_UE9CounterTimerPort::TLabJack_UE9CounterTimerPort()
{
    Name = QStringLiteral("Counter/Timer");
    AddPin(QStringLiteral("Counter 0 Read"), QStringLiteral("CNT0"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Counter 1 Read"), QStringLiteral("CNT1"), 0.0L, 5.0L, false);
    for (int32_t c = 0; c < 2; ++c)
        AddPin(QStringLiteral("Counter %1 Reset").arg(c), QStringLiteral("|RST%1").arg(c), 0.0L,
               5.0L, false);
    for (int32_t t = 0; t < 6; ++t)
        AddPin(QStringLiteral("Timer %1 Read").arg(t), QStringLiteral("T%1R").arg(t), 0.0L, 5.0L,
               false);
    for (int32_t t = 0; t < 6; ++t)
        AddPin(QStringLiteral("Timer %1 Value").arg(t), QStringLiteral("T%1V").arg(t), 0.0L,
               255.0L, false);
    SetInput(true);
    for (size_t i = 2; i < 4; ++i) {
        Pins[i]->IsOutput = 1;
        Pins[i]->Option3 = 1;
    }
    for (size_t i = 10; i < 16; ++i)
        Pins[i]->IsOutput = 1;
}

// --- UE9 -----------------------------------------------------------------------------------------

const TDeviceDescription TLabJack_UE9::Description{
    .Name = "TLabJack_UE9",
    .Ports = {ClassEntry<TLabJack_UE9AINPort>(), ClassEntry<TLabJack_UE9AOutPort>(),
              ClassEntry<TLJDigitalPort>()},
    .Prefix = {"UE9"},
    .PaletteName = {"LabJack UE9"},
    .Caption = {"LabJack UE9"},
    .Category = TPaletteCategory::LabJack,
    .MakerFiles = {"LabJackUD.dll"}};

TLabJack_UE9::TLabJack_UE9() : TLabJackUDDevice(lj::kUE9)
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("LabJack UE9");
    StreamVersion = 2;
    ValueModes = {0, 1, 7};
    Ports.push_back(std::make_unique<TLabJack_UE9AINPort>());
    Ports.push_back(std::make_unique<TLabJack_UE9AOutPort>());
    for (char letter : {'F', 'E', 'C', 'M'}) {
        auto port = std::make_unique<TLJDigitalPort>();
        port->SetPortLetter(letter);
        Ports.push_back(std::move(port));
    }
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

// The cast alone is not enough: TLabJack_UE9AOutPort derives from TLJDigitalPort and comes earlier
// in the list, but its Letter stays 0, so the letter test passes over it.
TLJDigitalPort* TLabJack_UE9::PortF() const
{
    for (auto& port : Ports)
        if (auto* digital = dynamic_cast<TLJDigitalPort*>(port.get()); digital && digital->Letter == 'F')
            return digital;
    return nullptr;
}

TPin* TLabJack_UE9::LinePin(int32_t line) const
{
    TLJDigitalPort* f = PortF();
    return f && line >= 0 && size_t(line) < f->Pins.size() ? f->Pins[size_t(line)].get() : nullptr;
}

void TLabJack_UE9::getKonfigData()
{
    TLabJackUDDevice::getKonfigData();
    InstallPinConfigure(&TLabJack_UE9::ConfigurePin);
    AddAddressRows(QStringLiteral("(@USB: Local ID)   (@Ethernet: IP)"));
}

// The dialog works on local copies, and the pin is changed only after it was accepted, so
// cancelling leaves the pin as it was.
void TLabJack_UE9::ConfigurePin(TPin& pin)
{
    if (pin.Option3 == 1) {
        ExecuteLineDialog(pin);
        return;
    }
    bool disabled = PinDisabled(pin);
    int32_t polarity = pin.Option2 == 1 ? 1 : 0;
    int32_t range = std::clamp(pin.Params[2], 0, 3);
    if (!ExecutePinDialog(pin, [&](TPropScrollbox& rows) {
            rows.AddComboProp(Translate(QStringLiteral("Polarität")), polarity,
                              {Translate(QStringLiteral("Unipolar")),
                               Translate(QStringLiteral("Bipolar"))},
                              150);
            rows.AddComboProp(Translate(QStringLiteral("Bereich")), range,
                              {QStringLiteral("5,000 V"), QStringLiteral("2,500 V"),
                               QStringLiteral("1,250 V"), QStringLiteral("0,625 V")},
                              150);
            rows.AddCheckProp(Translate(QStringLiteral("Kanal deaktivieren")), disabled);
            // These indices follow the order of the Add calls above and the casts are unchecked,
            // so a row added in front must move them.
            auto* polarityRow = static_cast<TComboPropEditor*>(rows.Rows()[0]->Editor)->Combo;
            auto* rangeRow = static_cast<TComboPropEditor*>(rows.Rows()[1]->Editor)->Combo;
            auto* check = static_cast<TCheckPropEditor*>(rows.Rows()[2]->Editor)->Check;
            // Captures the widget pointers by value, since the builder's locals are gone once it
            // returns. A disabled channel locks both choices; bipolar fixes the range at entry 0,
            // the 5 V one.
            return std::function<void()>([=] {
                const bool off = check->isChecked();
                polarityRow->setEnabled(!off);
                const bool bipolar = polarityRow->currentIndex() == 1;
                rangeRow->setEnabled(!off && !bipolar);
                if (!off && bipolar)
                    rangeRow->setCurrentIndex(0);
            });
        }))
        return;
    static const Extended kMax[4] = {5.0L, 2.5L, 1.25L, 0.625L};
    pin.Option2 = uint8_t(polarity);
    pin.Params[2] = range;
    // Unipolar with range 2 gives limits of 0 to 1.25 V, bipolar with range 0 gives -5 to 5 V.
    pin.Min = polarity == 1 ? -5.0L : 0.0L;
    pin.Max = kMax[std::clamp(range, 0, 3)];
    pin.Params[4] = disabled ? 1 : 0;
}

void TLabJack_UE9::writeToStream(TWriter& writer)
{
    TLabJackUDDevice::writeToStream(writer);
    writer.WriteString(DeviceAddress);
}

void TLabJack_UE9::readFromStream(TReader& reader)
{
    TLabJackUDDevice::readFromStream(reader);
    // A stream older than version 2 holds no address string, and reading one would swallow the
    // data that follows. The number in BaseAddress is used instead.
    DeviceAddress = LoadedVersion < 2 ? QString::number(BaseAddress) : reader.ReadString();
    PropagateAddress();
}

// --- UE9 with timers and counters ----------------------------------------------------------------

const TDeviceDescription TLabJack_UE9_Timer_Counter::Description{
    .Name = "TLabJack_UE9_Timer_Counter",
    .Ports = {ClassEntry<TLabJack_UE9CounterTimerPort>(), ClassEntry<TLabJack_UE9AINPort>(),
              ClassEntry<TLabJack_UE9AOutPort>(), ClassEntry<TLJDigitalPort>()},
    .Prefix = {"UE9"},
    .PaletteName = {"LabJack UE9\rTimer/Counter"},
    .Caption = {"LabJack UE9"},
    .Category = TPaletteCategory::LabJack,
    .MakerFiles = {"LabJackUD.dll"}};

TLabJack_UE9_Timer_Counter::TLabJack_UE9_Timer_Counter()
{
    Describe(Description);
    auto timers = std::make_unique<TLabJack_UE9CounterTimerPort>();
    TimerPort = timers.get();
    // The timer port goes in front. TimerPort stays valid, because the move hands over ownership
    // and leaves the port object where it is.
    Ports.insert(Ports.begin(), std::move(timers));
    for (auto& port : Ports)
        if (auto* digital = dynamic_cast<TLJDigitalPort*>(port.get());
            digital && (digital->Letter == 'E' || digital->Letter == 'C' || digital->Letter == 'M'))
            digital->SetInput(false);
    // The base constructor did both before the timer port existed, so they are repeated for the
    // full set of ports.
    PropagateAddress();
    BuildPinList();
}

void TLabJack_UE9_Timer_Counter::getKonfigData()
{
    TLabJack_UE9::getKonfigData();
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    rows->AddCaptionProp(QStringLiteral("Timers"));
    rows->AddSpinProp(QStringLiteral("Number of timers enabled"), TimerCount, 0, 6, 60);
    rows->AddCaptionProp(QStringLiteral("Timer clock"));
    rows->AddComboProp(QStringLiteral("Base"), ClockBase, UE9ClockBaseNames(), 120);
    rows->AddSpinProp(QStringLiteral("Divisor"), Divisor, 1, 255, 60);
    rows->AddCaptionProp(QStringLiteral("Timer mode"));
    for (int32_t t = 0; t < 6; ++t)
        AddTimerModeRow(*rows, t);
    rows->AddCaptionProp(QStringLiteral("Counter"));
    rows->AddCheckProp(QStringLiteral("Counter 0 enabled"), CounterEnabled[0]);
    rows->AddCheckProp(QStringLiteral("Counter 1 enabled"), CounterEnabled[1]);
}

void TLabJack_UE9_Timer_Counter::writeToStream(TWriter& writer)
{
    TLabJack_UE9::writeToStream(writer);
    writer.WriteInteger(TimerCount);
    writer.WriteInteger(ClockBase);
    writer.WriteInteger(Divisor);
    for (int32_t mode : TimerMode)
        writer.WriteInteger(mode);
    writer.WriteBoolean(CounterEnabled[0]);
    writer.WriteBoolean(CounterEnabled[1]);
}

void TLabJack_UE9_Timer_Counter::readFromStream(TReader& reader)
{
    TLabJack_UE9::readFromStream(reader);
    // Stored numbers are forced into the ranges the dialog offers: 9 timers become 6, a divisor of
    // 0 becomes 1. ClockBase must be 0 or 1 to match an entry of UE9ClockBaseNames.
    TimerCount = std::clamp(reader.ReadInteger(), 0, 6);
    ClockBase = std::clamp(reader.ReadInteger(), 0, 1);
    Divisor = std::clamp(reader.ReadInteger(), 1, 255);
    for (int32_t& mode : TimerMode)
        mode = std::clamp(reader.ReadInteger(), 0, 13);
    CounterEnabled[0] = reader.ReadBoolean();
    CounterEnabled[1] = reader.ReadBoolean();
}
