/*
 * Runs the LabJack U3 with one port class that takes on six roles, chosen by a letter. Each pin
 * carries its own role: the group in Params[1] picks its dialog, and the mode in Params[2] decides
 * what is set up at run start, what is queued and what is read back. AddRequests queues reads and
 * changed outputs; MachEsJetzt later fetches the read results under the same request code and
 * channel. The device adds the timer, clock and counter settings and finds its ports by letter.
 */
#include "hardware/labjack/LabJackU3.h"

#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "hardware/framework/device/PinDialog.h"
#include "hardware/labjack/LabJackUDLibrary.h"
#include "platform/Filer.h"
#include "platform/Types.h"
#include "ui/PropertySheet.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

namespace {

// Lies below the pin ranges of the DACs and the buzzer, so the first comparison in a run finds a
// difference and the value is sent.
constexpr double kNotSent = -99.0;
constexpr uint8_t kNotWritten = 2; // a remembered level that matches no level
// The first three modes are also the indices of the "Flexible mode" list in ConfigurePin, so their
// order is fixed.
enum TMode : int32_t { kDigitalIn, kDigitalOut, kAnalogIn, kAnalogOut, kBuzzer, kTimerPin };
enum TGroup : int32_t { kFlexible, kDigitalOnly, kDac, kOther = 99 };
// Positions in the list of negative channels: 0 is single ended, 1 to 16 are FIO0 to EIO7, then
// these two.
constexpr int32_t kVref = 17, kSpecialRange = 18;

// Returns the pin so that the caller can go on to mark it as an output.
TPin& AddLine(TIOPort& port, const QString& description, const QString& name, Extended min,
              Extended max, bool configurable, int32_t group, int32_t mode, uint8_t option3)
{
    TPin& pin = port.AddPin(description, name, min, max, configurable);
    pin.Params[1] = group;
    pin.Params[2] = mode;
    pin.Option3 = option3;
    return pin;
}

} // namespace

// --- Ports ---------------------------------------------------------------------------------------

void TU3FlexiblePort::SetPortLetter(char letter)
{
    Letter = letter;
    SetInput(true);
    // The pins are built from nothing, so a second call replaces the first layout. A letter
    // without a case leaves the port empty.
    ClearPins();
    const QString l(QLatin1Char{letter});
    switch (letter) {
    case 'T':
        Name = QStringLiteral("Timer/Counter");
        // The pins of this port come in pairs: 0 and 1 counts, 2 and 3 resets, 4 and 5 timer
        // readings, 6 and 7 timer values. Their mode kTimerPin makes AddRequests and MachEsJetzt
        // of this class pass over them.
        for (int32_t c = 0; c < 2; ++c)
            AddLine(*this, QStringLiteral("Counter %1 Read").arg(c), QStringLiteral("CNT%1").arg(c),
                    0.0L, 5.0L, false, kOther, kTimerPin, 0);
        for (int32_t c = 0; c < 2; ++c)
            AddLine(*this, QStringLiteral("Counter %1 Reset").arg(c),
                    QStringLiteral("|RST%1").arg(c), 0.0L, 5.0L, false, kOther, kTimerPin, 1)
                .IsOutput = 1;
        for (int32_t t = 0; t < 2; ++t)
            AddLine(*this, QStringLiteral("Timer %1 Read").arg(t), QStringLiteral("T%1R").arg(t),
                    0.0L, 5.0L, false, kOther, kTimerPin, 0);
        for (int32_t t = 0; t < 2; ++t)
            AddLine(*this, QStringLiteral("Timer %1 Value").arg(t), QStringLiteral("T%1V").arg(t),
                    0.0L, 255.0L, false, kOther, kTimerPin, 0)
                .IsOutput = 1;
        break;
    case 'B':
        Name = QStringLiteral("Buzzer");
        AddLine(*this, QStringLiteral("Buzzer noise (0..10)"), QStringLiteral("/BUZ"), 0.0L, 100.0L,
                false, kOther, kBuzzer, 0)
            .IsOutput = 1;
        break;
    case 'D':
        Name = QStringLiteral("DAC");
        for (int32_t n = 0; n < 2; ++n)
            AddLine(*this, QStringLiteral("DAC ") + QString::number(n),
                    QStringLiteral("DAC") + QString::number(n), 0.01L, 4.86L, true, kDac,
                    kAnalogOut, 0)
                .IsOutput = 1;
        break;
    case 'C':
        Name = QStringLiteral("CIO");
        for (int32_t n = 0; n < 4; ++n)
            AddLine(*this, QStringLiteral("Digital CIO ") + QString::number(n),
                    QStringLiteral("CIO") + QString::number(n), 0.0L, 5.0L, true, kDigitalOnly,
                    kDigitalIn, 1);
        break;
    case 'F':
    case 'E':
        Name = l + QStringLiteral("IO");
        for (int32_t n = 0; n < 8; ++n)
            AddLine(*this, QStringLiteral("Flexible ") + l + QStringLiteral("IO ") + QString::number(n),
                    l + QStringLiteral("IO") + QString::number(n), 0.0L, 5.0L, true, kFlexible,
                    kAnalogIn, 0);
        break;
    default:
        break;
    }
}

int32_t TU3FlexiblePort::Offset() const
{
    // FIO, EIO and CIO share one numbering, so pin 3 of EIO is channel 11 and pin 0 of CIO is
    // channel 16. The DACs are counted separately from 0.
    return Letter == 'C' ? 16 : Letter == 'E' ? 8 : 0;
}

void TU3FlexiblePort::SimStart()
{
    if (!Ready())
        return;
    TLJPort::SimStart();
    if (Letter != 'C' && Letter != 'D' && Letter != 'E' && Letter != 'F')
        return;
    for (size_t i = 0; i < Pins.size(); ++i) {
        TPin& pin = *Pins[i];
        // A CIO line keeps its direction in IsOutput; the mode is brought into line here because
        // AddRequests looks at the mode alone.
        if (Letter == 'C' && pin.IsOutput)
            pin.Params[2] = kDigitalOut;
        const int32_t channel = Offset() + int32_t(i);
        // A reserved pin's line is not reconfigured here, though its remembered values are still
        // reset below.
        if (!PinReserved(pin)) {
            switch (pin.Params[2]) {
            case kDigitalIn:
            // Both digital directions need the analogue function of the line switched off; the
            // direction itself follows from the bit read or written later.
            case kDigitalOut: Put(lj::kPutAnalogEnableBit, channel, 0.0); break;
            case kAnalogIn: Put(lj::kPutAnalogEnableBit, channel, 1.0); break;
            // A disabled DAC is actively switched off at the start, not just left out of the
            // requests.
            case kAnalogOut: Put(lj::kPutDacEnable, channel, PinDisabled(pin) ? 0.0 : 1.0); break;
            default: break;
            }
        }
        // Forgets what the last run sent, so this run writes its outputs once even if the pin
        // values have not changed.
        pin.SentValue = kNotSent;
        pin.SentState = kNotWritten;
    }
}

void TU3FlexiblePort::AddRequests()
{
    if (!Ready())
        return;
    for (size_t i = 0; i < Pins.size(); ++i) {
        TPin& pin = *Pins[i];
        if (PinDisabled(pin) || PinReserved(pin))
            continue;
        // The pin's position in the port is its line number, so pins must keep the order in which
        // SetPortLetter added them.
        const int32_t channel = Offset() + int32_t(i);
        switch (pin.Params[2]) {
        case kDigitalIn: Queue(lj::kGetDigitalBit, channel); break;
        case kDigitalOut: {
            const uint8_t state = GetPinDigital(pin) ? 1 : 0;
            // An unchanged level costs no request. The level is remembered only if Queue accepted
            // it, so a refused one is tried again in the next round.
            if (state != pin.SentState && Queue(lj::kPutDigitalBit, channel, state))
                pin.SentState = state;
            break;
        }
        case kAnalogIn: {
            // Params[3] is the position in the negative channel list, one more than the channel: 9
            // stands for EIO0 and is sent as 8. The two special entries are sent as 30 and 32, and
            // 0 leads to the plain single-ended read.
            const int32_t negative = pin.Params[3];
            if (negative == kVref)
                Queue(lj::kGetAinDiff, channel, 0.0, 30);
            else if (negative == kSpecialRange)
                Queue(lj::kGetAinDiff, channel, 0.0, 32);
            else if (negative >= 1 && negative <= 16)
                Queue(lj::kGetAinDiff, channel, 0.0, negative - 1);
            else
                Queue(lj::kGetAin, channel);
            break;
        }
        case kAnalogOut: {
            const Extended value = GetPinValue(pin);
            // Works like the digital output: sent on change, remembered after a successful Queue.
            if (value != pin.SentValue && Queue(lj::kPutDac, channel, double(value)))
                pin.SentValue = value;
            break;
        }
        case kBuzzer: {
            const Extended value = GetPinValue(pin);
            // The raw pin value is compared, before rounding, so the buzzer request goes out when
            // the pin changes and not in every round.
            if (value == pin.SentValue)
                break;
            // Halves round to the even number: 2.5 gives a tone of 20, 3.5 gives 40.
            const int64_t tone = RoundHalfEven(value) * 10;
            const bool queued = tone == 50 ? Queue(lj::kBuzzer, 0, 0.0)
                                           : Queue(lj::kBuzzer, 1, double(tone == 0 ? 50 : tone));
            if (queued)
                pin.SentValue = value;
            break;
        }
        default: break;
        }
    }
}

void TU3FlexiblePort::MachEsJetzt()
{
    if (!Ready())
        return;
    for (size_t i = 0; i < Pins.size(); ++i) {
        TPin& pin = *Pins[i];
        const int32_t mode = pin.Params[2];
        // Outputs, buzzer and timer pins have no result to fetch here.
        if (mode != kDigitalIn && mode != kAnalogIn)
            continue;
        if (PinDisabled(pin) || PinReserved(pin)) {
            // A disabled or reserved input shows 0 instead of its last measured value, as
            // AddRequests queues nothing for it.
            SetPinValue(pin, 0.0L);
            continue;
        }
        // Has to match the channel in AddRequests. Likewise Params[3] of 0 is read back as single
        // ended and 1 to 18 as differential. Without a result the pin keeps its value.
        const int32_t channel = Offset() + int32_t(i);
        if (mode == kDigitalIn) {
            if (const auto level = Result(lj::kGetDigitalBit, channel))
                SetPinDigital(pin, *level > 0.5);
        } else if (const auto volts =
                       Result(pin.Params[3] == 0 ? lj::kGetAin : lj::kGetAinDiff, channel)) {
            SetPinValue(pin, *volts);
        }
    }
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TLabJack_U3::Description{
    .Name = "TLabJack_U3",
    .Ports = {ClassEntry<TU3FlexiblePort>()},
    .Prefix = {"U3"},
    .PaletteName = {"LabJack U3"},
    .Caption = {"LabJack U3"},
    .Category = TPaletteCategory::LabJack,
    .MakerFiles = {"LabJackUD.dll"}};

const QStringList& TLabJack_U3::ClockBaseNames()
{
    static const QStringList names{
        QStringLiteral("4 MHz"),           QStringLiteral("12 MHz"),
        QStringLiteral("48 MHz"),          QStringLiteral("1 MHz / Divisor"),
        QStringLiteral("4 MHz / Divisor"), QStringLiteral("12 MHz / Divisor"),
        QStringLiteral("48 MHz / Divisor")};
    return names;
}

TLabJack_U3::TLabJack_U3() : TLabJackUDDevice(lj::kU3)
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("LabJack U3");
    DeviceAddress = QStringLiteral("1");
    // Index into ClockBaseNames: 48 MHz without divisor, which leaves counter 0 usable.
    ClockBase = 2;
    ValueModes = {0, 1, 6, 7};
    ResetQuadrature = true;
    for (char letter : {'T', 'B', 'D', 'C', 'F', 'E'}) {
        auto port = std::make_unique<TU3FlexiblePort>();
        port->SetPortLetter(letter);
        Ports.push_back(std::move(port));
    }
    // Has to follow the loop, since Port searches the ports already stored. The pointer does not
    // own the port; Ports does.
    TimerPort = Port('T');
    BaseAddress = 1;
    PropagateAddress();
    BuildPinList();
}

TU3FlexiblePort* TLabJack_U3::Port(char letter) const
{
    // Ports of another class are passed over; a letter that no port has gives nullptr.
    for (auto& port : Ports)
        if (auto* flexible = dynamic_cast<TU3FlexiblePort*>(port.get()); flexible && flexible->Letter == letter)
            return flexible;
    return nullptr;
}

TPin* TLabJack_U3::LinePin(int32_t line) const
{
    TU3FlexiblePort* port = line >= 0 && line < 8 ? Port('F') : line >= 8 && line < 16 ? Port('E') : nullptr;
    const size_t index = size_t(line % 8);
    return port && index < port->Pins.size() ? port->Pins[index].get() : nullptr;
}

void TLabJack_U3::QueueLineSettings()
{
    // The divided clocks leave no counter 0.
    if (ClockBase >= 3)
        CounterEnabled[0] = false;
    Queue(lj::kPutConfig, lj::kTimerCounterPinOffset, PinOffset);
}

void TLabJack_U3::SimStop()
{
    // Checked and done before the base class's SimStop, while the run's state still stands.
    // Without a run or a loaded library there is nothing to switch off.
    if (Running && LabJackUDLib().IsLoaded()) {
        for (int32_t c = 0; c < 2; ++c)
            if (CounterEnabled[size_t(c)])
                Put(lj::kPutCounterEnable, c, 0.0);
        // With the count at 0 no timer remains enabled on the device after the run.
        Put(lj::kPutConfig, lj::kNumberTimersEnabled, 0.0);
    }
    TLabJackUDDevice::SimStop();
}

void TLabJack_U3::getKonfigData()
{
    TLabJackUDDevice::getKonfigData();
    InstallPinConfigure(&TLabJack_U3::ConfigurePin);
    AddAddressRows(QStringLiteral("Local ID"));
}

void TLabJack_U3::DescribeSettings(TSettingsFields& fields)
{
    TLabJackUDDevice::DescribeSettings(fields);
    QStringList offsets;
    // Gives sixteen names, FIO0 to EIO7, whose positions equal the line numbers of LinePin and the
    // allowed values of PinOffset.
    for (const char* bank : {"FIO", "EIO"})
        for (int32_t n = 0; n < 8; ++n)
            offsets << QString::fromLatin1(bank) + QString::number(n);
    fields.Add(DeviceAddress, TStreamKind::String);
    fields.Caption(QStringLiteral("Timers"));
    fields.Add(TimerCount, TStreamKind::Integer)
        .Within(0, 2)
        .Spin(QStringLiteral("Number of timers enabled"), 0, 2, 60);
    fields.Add(PinOffset, TStreamKind::Integer)
        .Within(0, 15)
        .Combo(QStringLiteral("Pin offset"), offsets, 60);
    fields.Caption(QStringLiteral("Timer clock"));
    fields.Add(ClockBase, TStreamKind::Integer)
        .Within(0, 6)
        .Combo(QStringLiteral("Base"), ClockBaseNames(), 120);
    fields.Add(Divisor, TStreamKind::Integer).Within(1, 255).Spin(QStringLiteral("Divisor"), 1, 255, 60);
    fields.Caption(QStringLiteral("Timer mode"));
    // A timer's mode row is as wide as the sheet's font needs for the longest mode.
    for (int32_t timer : {0, 1}) {
        // Refers to the element in the device, not to a loop variable, so the functions below stay
        // valid after the loop for as long as the device exists.
        int32_t& mode = TimerMode[size_t(timer)];
        // The mode is one integer in the stream, and Write and Read must stay in step. A loaded 20
        // becomes 13, a negative number 0.
        fields.Add(TSettingsRecord{
            .Write = [&mode](TWriter& writer) { writer.WriteInteger(mode); },
            .Read = [&mode](TReader& reader, uint8_t) { mode = std::clamp(reader.ReadInteger(), 0, 13); },
            .AddRows = [this, timer](TPropScrollbox& rows) { AddTimerModeRow(rows, timer); },
            .TakeRows = {}});
    }
    fields.Caption(QStringLiteral("Counter"));
    fields.Add(CounterEnabled[0], TStreamKind::Boolean).Check(QStringLiteral("Counter 0 enabled"));
    fields.Add(CounterEnabled[1], TStreamKind::Boolean).Check(QStringLiteral("Counter 1 enabled"));
}

void TLabJack_U3::ConfigurePin(TPin& pin)
{
    bool disabled = PinDisabled(pin);
    const QString disable = Translate(QStringLiteral("Kanal deaktivieren"));
    // Timer and buzzer pins belong to the group kOther and get no dialog.
    switch (pin.Params[1]) {
    case kFlexible: {
        // Copies for the dialog, limited to the entries of the two lists; the pin is changed only
        // after the dialog was accepted.
        int32_t mode = std::clamp(pin.Params[2], 0, 2);
        int32_t negative = std::clamp(pin.Params[3], 0, kSpecialRange);
        QStringList negatives{QStringLiteral("Single ended")};
        for (const char* bank : {"FIO", "EIO"})
            for (int32_t n = 0; n < 8; ++n)
                negatives << QString::fromLatin1(bank) + QString::number(n);
        // These two land at positions 17 and 18, which kVref and kSpecialRange rely on.
        negatives << QStringLiteral("V ref") << QStringLiteral("0 - 3.6");
        if (!ExecutePinDialog(pin, [&](TPropScrollbox& rows) {
                rows.AddComboProp(QStringLiteral("Flexible mode"), mode,
                                  {QStringLiteral("Digital IN"), QStringLiteral("Digital OUT"),
                                   QStringLiteral("Analog. IN")},
                                  150);
                rows.AddComboProp(QStringLiteral("Neg. Channel"), negative, negatives, 150);
                rows.AddCheckProp(disable, disabled);
                // Rows are picked by position and cast without a check, so the three Add calls
                // above must keep their order and kinds.
                auto* modeRow = static_cast<TComboPropEditor*>(rows.Rows()[0]->Editor)->Combo;
                auto* negativeRow = static_cast<TComboPropEditor*>(rows.Rows()[1]->Editor)->Combo;
                auto* check = static_cast<TCheckPropEditor*>(rows.Rows()[2]->Editor)->Check;
                // Grays out what has no effect: both lists for a disabled pin, the negative
                // channel for a digital one. Choosing a digital mode also resets the negative
                // channel to single ended, while merely disabling the pin keeps the choice.
                return std::function<void()>([=] {
                    const bool off = check->isChecked();
                    modeRow->setEnabled(!off);
                    const bool analog = modeRow->currentIndex() == kAnalogIn;
                    negativeRow->setEnabled(!off && analog);
                    if (!off && !analog)
                        negativeRow->setCurrentIndex(0);
                });
            }))
            return;
        pin.Params[2] = mode;
        // Digital modes store no negative channel. Digital OUT, for example, ends with Params[3] =
        // 0, IsOutput = 1 and Option3 = 1.
        pin.Params[3] = mode == kAnalogIn ? negative : 0;
        pin.Params[4] = disabled ? 1 : 0;
        pin.IsOutput = mode == kDigitalOut ? 1 : 0;
        pin.Option3 = mode != kAnalogIn ? 1 : 0;
        return;
    }
    case kDigitalOnly:
        // The line dialog leaves the direction in IsOutput, from which the mode is derived again
        // so that the two agree.
        if (ExecuteLineDialog(pin))
            pin.Params[2] = pin.IsOutput ? kDigitalOut : kDigitalIn;
        return;
    case kDac:
        // Disabling is the one setting of a DAC here; SimStart turns it into the enable request.
        if (ExecutePinDialog(pin, [&](TPropScrollbox& rows) {
                rows.AddCheckProp(disable, disabled);
                return std::function<void()>();
            }))
            pin.Params[4] = disabled ? 1 : 0;
        return;
    default:
        return;
    }
}

void TLabJack_U3::readFromStream(TReader& reader)
{
    TLabJackUDDevice::readFromStream(reader);
    // The address may have changed with the loaded settings, so it is passed on again.
    PropagateAddress();
}
