/*
 * Turns pin values into one update call and up to three sample calls of the LabJack control, and
 * the answers back into pin values. The ports don't know one another: those for outputs,
 * directions and control turn their pins into fields, Exchange copies these into the update port,
 * and the update's answers are copied on to the ports that display them. Exchange finds the ports
 * by their index in Ports, so their order in the constructor is part of the logic. The analogue
 * inputs make their own calls, with channel and gain codes prepared at run start.
 */
#include "hardware/labjack/LabJackU12.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinDialog.h"
#include "hardware/framework/kit/NumberedPins.h"
#include "hardware/framework/kit/DeviceSettings.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <algorithm>

namespace {

// The test in MachEsJetzt is "<=", so an exchange needs more than 100 ms since the last one.
constexpr uint32_t kCycleMs = 100;
// Indexed by the gain index in Params[2]; the order must match RangeNames, as ConfigurePin takes
// the name's index to look up the volts here.
constexpr Extended kRangeVolts[8] = {20.0L, 10.0L, 5.0L, 4.0L, 2.5L, 2.0L, 1.25L, 1.0L};

} // namespace

// --- Ports ---------------------------------------------------------------------------------------

bool TLabJack_U12Port::Succeeded(const char* method, int32_t result)
{
    return TDriverPort::Succeeded(method, std::optional<int32_t>(result));
}

int32_t TLabJack_U12Port::HighMask() const
{
    int32_t mask = 0;
    for (size_t n = 0; n < Pins.size(); ++n)
        if (GetPinValue(*Pins[n]) > 2.5L)
            mask |= 1 << n;
    return mask;
}

TLabJack_U12_AInPort::TLabJack_U12_AInPort()
{
    Name = Lang3Q("Analog IN", "Analogue IN", "Analogique IN");
    // The even pins are configurable because the mode and range of a differential pair are kept on
    // its even pin.
    for (int32_t n = 0; n < 8; ++n)
        AddPin(Name + QString::number(n), QStringLiteral("AI") + QString::number(n), -10.0L, 10.0L,
               n % 2 == 0);
    SetInput(true);
}

void TLabJack_U12_AInPort::SimStart()
{
    TLabJack_U12Port::SimStart();
    if (!LabJack || Pins.size() < 8)
        return;
    // The codes are built here and reused for the whole run, so a range chosen later reaches the
    // samples at the next start.
    ChanCodeLow = LabJack->ChannelCode(0, 1, 2, 3);
    ChanCodeHigh = LabJack->ChannelCode(4, 5, 6, 7);
    // Channels 8 to 11 are the pairs: 8 is AI0/AI1, 9 is AI2/AI3 and so on. The gains come from
    // the even pin of each pair in the same order.
    ChanCodeDiff = LabJack->ChannelCode(8, 9, 10, 11);
    GainCodeDiff = LabJack->ChannelCode(Pins[0]->Params[2], Pins[2]->Params[2], Pins[4]->Params[2],
                                        Pins[6]->Params[2]);
}

void TLabJack_U12_AInPort::MachEsJetzt()
{
    if (!LabJack || Pins.size() < 8)
        return;
    // The control writes into its reference arguments, so it gets fresh local copies and
    // BaseAddress stays as set. The volts are cleared first, so no value of an earlier call
    // remains in the buffer.
    const auto sample = [this](int32_t channels, int32_t gains, float volts[4]) {
        int32_t localId = BaseAddress;
        int32_t stateIO = 0;
        int32_t overVoltage = 0;
        std::fill(volts, volts + 4, 0.0f);
        return Succeeded("AISample", LabJack->SampleFour(localId, 0, stateIO, 0, LedOn, 4, channels,
                                                         gains, 0, overVoltage, volts));
    };
    float volts[4];
    for (int32_t half = 0; half < 2; ++half) {
        // Taken before the call, so the four pins of this half share the time at which their
        // sampling began.
        const int64_t t = Clock().PerformanceCounter();
        // A failed half leaves its four pins with their old values and time stamps; the other half
        // is still tried.
        if (!sample(half == 0 ? ChanCodeLow : ChanCodeHigh, 0, volts))
            continue;
        for (size_t i = 0; i < 4; ++i) {
            TPin& pin = *Pins[size_t(half * 4) + i];
            SetPinValue(pin, volts[i]);
            pin.TimeStamp = t;
        }
    }
    const int64_t t = Clock().PerformanceCounter();
    // The pairs come after the single-ended samples on purpose: those wrote all eight pins, and a
    // differential result has to overwrite them.
    if (!sample(ChanCodeDiff, GainCodeDiff, volts))
        return;
    for (size_t i = 0; i < 4; ++i) {
        // The mode is checked on the even pin alone; a pair in single-ended mode keeps the values
        // written above.
        if (Pins[2 * i]->Option1 != 1)
            continue;
        // Both pins of a pair show the same voltage: for i = 1, pins 2 and 3 get volts[1].
        for (size_t k = 2 * i; k <= 2 * i + 1; ++k) {
            SetPinValue(*Pins[k], volts[i]);
            Pins[k]->TimeStamp = t;
        }
    }
}

TLabJack_U12_AOutPort::TLabJack_U12_AOutPort()
{
    Name = Lang3Q("Analog OUT", "Analogue OUT", "Analogique OUT");
    AddNumberedPins(*this, 2, "AO", "Analog OUT", "Analogue OUT", "Analogique OUT", 5.0L, false, 0);
    SetInput(false);
}

void TLabJack_U12_AOutPort::MachEsJetzt()
{
    if (!LabJack || Pins.size() < 2)
        return;
    float out[2];
    // Limits the output voltage to the pin's own range before it is narrowed to float.
    for (size_t k = 0; k < 2; ++k)
        out[k] = float(std::clamp(GetPinValue(*Pins[k]), Pins[k]->Min, Pins[k]->Max));
    // The call returns the levels and the count through the same arguments that carry the
    // requests. Local copies keep StateD and StateIO as requested, and after a failure Count and
    // the read levels stay at their last good values.
    int32_t localId = BaseAddress;
    int32_t stateD = StateD;
    int32_t stateIO = StateIO;
    double count = Count;
    if (!Succeeded("DigitalIO", LabJack->Update(localId, 0, TrisD, TrisIO, stateD, stateIO, 1,
                                                ResetCounter, count, out[0], out[1])))
        return;
    Count = count;
    ReadStateIO = stateIO;
    ReadStateD = stateD;
}

namespace {
// Levels of the last update onto the pins, with one time stamp.
void ShowLevels(TIOPort& port, int32_t levels)
{
    const int64_t t = Clock().PerformanceCounter();
    for (size_t n = 0; n < port.Pins.size(); ++n) {
        // Bit n goes to pin n: levels of 5 set pins 0 and 2 high and the others low. Bits above
        // the number of pins are ignored.
        SetPinDigital(*port.Pins[n], (levels >> n) & 1);
        port.Pins[n]->TimeStamp = t;
    }
}
} // namespace

TLabJack_U12_IO_IN0bis3::TLabJack_U12_IO_IN0bis3()
{
    Name = QStringLiteral("Digital IN IO0..IO3");
    AddNumberedPins(*this, 4, "IO", "Digital IN IO", "Digital IN IO", "Digital IN IO", 5.0L, false,
                    0);
    SetInput(true);
}

void TLabJack_U12_IO_IN0bis3::MachEsJetzt()
{
    // Shows what Exchange copied here from the update port and makes no call itself. Without a
    // control the pins keep their values.
    if (LabJack)
        ShowLevels(*this, ReadStateIO);
}

TLabJack_U12_DIN0bis15::TLabJack_U12_DIN0bis15()
{
    Name = QStringLiteral("Digital IN D0..D15");
    AddNumberedPins(*this, 16, "DI", "Digital IN D", "Digital IN D", "Digital IN D", 5.0L, false,
                    0);
    SetInput(true);
}

void TLabJack_U12_DIN0bis15::MachEsJetzt()
{
    if (LabJack)
        ShowLevels(*this, ReadStateD);
}

TLabJack_U12_IO_OUT0bis3::TLabJack_U12_IO_OUT0bis3()
{
    Name = QStringLiteral("Digital OUT IO0..IO3");
    AddNumberedPins(*this, 4, "IO", "Digital OUT IO", "Digital OUT IO", "Digital OUT IO", 5.0L,
                    false, 0);
    SetInput(false);
}

void TLabJack_U12_IO_OUT0bis3::MachEsJetzt()
{
    if (LabJack)
        StateIO = HighMask();
}

TLabJack_U12_DOUT0bis15::TLabJack_U12_DOUT0bis15()
{
    Name = QStringLiteral("Digital OUT D0..D15");
    AddNumberedPins(*this, 16, "DO", "Digital OUT D", "Digital OUT D", "Digital OUT D", 5.0L,
                    false, 0);
    SetInput(false);
}

void TLabJack_U12_DOUT0bis15::MachEsJetzt()
{
    if (LabJack)
        StateD = HighMask();
}

TLabJack_U12_DIR0bis3::TLabJack_U12_DIR0bis3()
{
    Name = Lang3Q("Richtung DIO0..DIO3 (Low=Ausgang)", "Direction DIO0..DIO3 (Low=Output)",
                  "Direction DIO0..DIO3 (Low=Output)");
    AddNumberedPins(*this, 4, "DIO", "Richtung IO", "Direction IO", "Direction IO", 5.0L, false, 0);
    SetInput(false);
}

void TLabJack_U12_DIR0bis3::MachEsJetzt()
{
    if (LabJack)
        TrisIO = 0x0F & ~HighMask();
}

TLabJack_U12_DIR0bis15::TLabJack_U12_DIR0bis15()
{
    Name = Lang3Q("Richtung DD0..DD15 (Low=Ausgang)", "Direction DD0..DD15 (Low=Output)",
                  "Direction DD0..DD15 (Low=Output)");
    AddNumberedPins(*this, 16, "DD", "Richtung D", "Direction D", "Direction D", 5.0L, false, 0);
    SetInput(false);
}

void TLabJack_U12_DIR0bis15::MachEsJetzt()
{
    // The same inversion over sixteen lines: all pins low gives 0xFFFF, sixteen outputs; all high
    // gives 0, sixteen inputs.
    if (LabJack)
        TrisD = 0xFFFF & ~HighMask();
}

TLabJack_U12_Control::TLabJack_U12_Control()
{
    Name = Lang3Q("Steuerung", "Control", "Commande");
    AddPin(QStringLiteral("Reset counter"), QStringLiteral("/RES"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("LED"), QStringLiteral("LED"), 0.0L, 5.0L, false);
    SetInput(false);
}

void TLabJack_U12_Control::MachEsJetzt()
{
    if (!LabJack || Pins.size() < 2)
        return;
    // The reset pin works active low, the LED pin active high. At exactly 2.5 V neither condition
    // holds: no reset, and the LED is off.
    ResetCounter = GetPinValue(*Pins[0]) < 2.5L ? 1 : 0;
    LedOn = GetPinValue(*Pins[1]) > 2.5L ? 1 : 0;
}

TLabJack_U12_Counter::TLabJack_U12_Counter()
{
    Name = Lang3Q("Zähler", "Counter", "Compteur");
    AddPin(Lang3Q("Zählerstand", "Count", "Compteur"), QStringLiteral("CNT"), 0.0L, 0.0L, false);
    SetInput(true);
}

void TLabJack_U12_Counter::MachEsJetzt()
{
    if (!LabJack || Pins.empty())
        return;
    const int64_t t = Clock().PerformanceCounter();
    SetPinValue(*Pins[0], Extended(Count));
    Pins[0]->TimeStamp = t;
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TLabJack_U12::Description{
    .Name = "TLabJack_U12",
    .Ports = {ClassEntry<TLabJack_U12_AInPort>(), ClassEntry<TLabJack_U12_AOutPort>(),
              ClassEntry<TLabJack_U12_IO_IN0bis3>(), ClassEntry<TLabJack_U12_IO_OUT0bis3>(),
              ClassEntry<TLabJack_U12_DIR0bis3>(), ClassEntry<TLabJack_U12_DIN0bis15>(),
              ClassEntry<TLabJack_U12_DOUT0bis15>(), ClassEntry<TLabJack_U12_DIR0bis15>(),
              ClassEntry<TLabJack_U12_Control>(), ClassEntry<TLabJack_U12_Counter>()},
    .Prefix = {"LJ"},
    .PaletteName = {"LabJack U12"},
    .Caption = {"LabJack U12"},
    .HelpContext = 18820,
    .Category = TPaletteCategory::LabJack,
    .LegacyNames = {"TBTLabJack_U12"},
    .MakerFiles = {"ljackuw.dll", "ljackuwx.ocx"}};

const QStringList& TLabJack_U12::RangeNames()
{
    // Built at the first call and shared afterwards; entry n names the range of kRangeVolts[n].
    static const QStringList names{
        QStringLiteral("+/- 20 V"),  QStringLiteral("+/- 10 V"), QStringLiteral("+/- 5 V"),
        QStringLiteral("+/- 4 V"),   QStringLiteral("+/- 2,5 V"), QStringLiteral("+/- 2 V"),
        QStringLiteral("+/- 1,25 V"), QStringLiteral("+/- 1 V")};
    return names;
}

TLabJack_U12::TLabJack_U12() : TActiveXDevice<ILabJackU12Control>(kLabJackU12ClassId)
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("LabJack U12");
    // Exchange uses these positions as fixed numbers, and readFromStream expects the analogue
    // inputs at 0. A port inserted in between would shift the numbers there.
    Ports.push_back(std::make_unique<TLabJack_U12_AInPort>());
    Ports.push_back(std::make_unique<TLabJack_U12_AOutPort>());
    Ports.push_back(std::make_unique<TLabJack_U12_IO_IN0bis3>());
    Ports.push_back(std::make_unique<TLabJack_U12_IO_OUT0bis3>());
    Ports.push_back(std::make_unique<TLabJack_U12_DIR0bis3>());
    Ports.push_back(std::make_unique<TLabJack_U12_DIN0bis15>());
    Ports.push_back(std::make_unique<TLabJack_U12_DOUT0bis15>());
    Ports.push_back(std::make_unique<TLabJack_U12_DIR0bis15>());
    Ports.push_back(std::make_unique<TLabJack_U12_Control>());
    Ports.push_back(std::make_unique<TLabJack_U12_Counter>());
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

TLabJack_U12Port& TLabJack_U12::U12Port(size_t index) const
{
    // The cast is unchecked, so each port of this device has to derive from TLabJack_U12Port, as
    // those made in the constructor do.
    return static_cast<TLabJack_U12Port&>(*Ports[index]);
}

void TLabJack_U12::PropagateAddress()
{
    TActiveXDevice::PropagateAddress();
    LinkPorts(*this);
    // The ports hold a bare pointer to the control, which belongs to the device; this has to run
    // again whenever Control changes.
    for (size_t i = 0; i < Ports.size(); ++i)
        U12Port(i).LabJack = Control.get();
}

void TLabJack_U12::MachEsJetzt()
{
    const uint32_t now = Clock().TickCount();
    // The unsigned difference stays right when the tick counter wraps: LastCycle 0xFFFFFFF0 and
    // now 0x60 give 112 ms, so the exchange runs.
    if (now - LastCycle <= kCycleMs)
        return;
    // Set before the exchange, so after one that raised, the next try also waits out the cycle.
    LastCycle = now;
    try {
        Exchange();
    } catch (...) {
        // A control that raised ends this exchange; the next one starts afresh.
        ReportCallFailure("LabJack U12", std::nullopt);
    }
}

void TLabJack_U12::Exchange()
{
    // First the control, direction and output ports turn their pins into fields; the update below
    // would otherwise send the values of the previous cycle.
    for (size_t index : {8u, 4u, 7u, 3u, 6u})
        Ports[index]->MachEsJetzt();
    TLabJack_U12Port& update = U12Port(1);
    update.TrisIO = U12Port(4).TrisIO;
    update.TrisD = U12Port(7).TrisD;
    update.StateIO = U12Port(3).StateIO;
    update.StateD = U12Port(6).StateD;
    update.ResetCounter = U12Port(8).ResetCounter;
    // The LED state goes to the analogue inputs because the sample call carries it, not the update
    // call.
    U12Port(0).LedOn = U12Port(8).LedOn;
    update.MachEsJetzt();
    // After a failed update these are the results of the last good one.
    U12Port(9).Count = update.Count;
    U12Port(2).ReadStateIO = update.ReadStateIO;
    U12Port(5).ReadStateD = update.ReadStateD;
    // The showing ports run last, once the update's answers have been copied to them; the analogue
    // inputs make their sample calls here.
    for (size_t index : {9u, 0u, 2u, 5u})
        Ports[index]->MachEsJetzt();
}

void TLabJack_U12::SimStart()
{
    // Comes before the base class's start because the analogue inputs build their codes in
    // SimStart, and do so only with the control pointer set.
    PropagateAddress();
    // Counts the cycle from the start of the run, so the first exchange follows a little over 100
    // ms later.
    LastCycle = Clock().TickCount();
    if (!CheckControl())
        return;
    TActiveXDevice::SimStart();
}

int32_t TLabJack_U12::ExecuteDialog()
{
    CheckControlForDialog();
    return TActiveXDevice::ExecuteDialog();
}

void TLabJack_U12::getKonfigData()
{
    TActiveXDevice::getKonfigData();
    InstallPinConfigure(&TLabJack_U12::ConfigurePin);
    AddressText = QString::number(BaseAddress);
    if (TPropScrollbox* rows = DialogRows())
        rows->AddEditProp(QStringLiteral("Local ID (LJControlPanel)"), AddressText, 4, 50);
}

void TLabJack_U12::ApplySettings()
{
    TActiveXDevice::ApplySettings();
    bool ok = false;
    const uint32_t id = AddressText.trimmed().toUInt(&ok, 10);
    // Text that is no decimal number, or one above 65535, leaves the address unchanged: " 12 "
    // gives 12, "70000" is ignored.
    if (ok && id <= 0xFFFF)
        BaseAddress = uint16_t(id);
    PropagateAddress();
    BuildPinList();
}

void TLabJack_U12::ConfigurePin(TPin& pin)
{
    // The dialog edits these copies, so a cancelled dialog leaves the pin untouched. Clamping
    // keeps a stored range index inside the eight entries of the two range tables.
    int32_t mode = pin.Option1 == 1 ? 1 : 0;
    int32_t range = std::clamp(pin.Params[2], 0, 7);
    if (!ExecutePinDialog(pin, [&](TPropScrollbox& rows) {
            rows.AddComboProp(Translate(QStringLiteral("Modus")), mode,
                              {QStringLiteral("Single ended"), QStringLiteral("Differential")}, 150);
            rows.AddComboProp(Translate(QStringLiteral("Bereich")), range, RangeNames(), 150);
            return std::function<void()>();
        }))
        return;
    pin.Option1 = uint8_t(mode);
    pin.Params[2] = range;
    // The pin's limits follow the chosen range: index 4 gives -2.5 V to 2.5 V.
    pin.Max = kRangeVolts[range];
    pin.Min = -pin.Max;
}

void TLabJack_U12::readFromStream(TReader& reader)
{
    TActiveXDevice::readFromStream(reader);
    auto& inputs = Ports[0]->Pins;
    for (size_t n = 0; n < inputs.size(); ++n) {
        // Min and Configurable are derived anew after loading, whatever the stream held: the
        // ranges are symmetric, and the even pins carry the pair settings.
        inputs[n]->Min = -inputs[n]->Max;
        inputs[n]->Configurable = n % 2 == 0;
    }
    PropagateAddress();
    BuildPinList();
}

void TLabJack_U12::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress);
}

void TLabJack_U12::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadDeviceKey(ini, section);
    PropagateAddress();
}
