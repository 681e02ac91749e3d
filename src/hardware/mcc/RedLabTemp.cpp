/*
 * Reads temperatures, voltages, digital lines and a counter through the Universal Library and
 * writes the digital outputs. Each device constructor puts its ports together; a run then works
 * through their MachEsJetzt steps, which return at once while the library is not loaded. The
 * temperature and voltage ports share the ReadingDue gate, each with its own LastRead, while the
 * digital and counter ports end a step with Wait. A pin's Option3 selects the dialog that
 * ConfigurePin opens, and what is chosen there for a temperature pin lies in its Params, where the
 * next reading picks it up.
 */
#include "hardware/mcc/RedLabTemp.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinDialog.h"
#include "hardware/mcc/CbwLibrary.h"
#include "platform/Clock.h"
#include "ui/PropertySheet.h"

#include <algorithm>

namespace {

constexpr uint32_t kReadInterval = 1000; // ms between temperature and voltage readings

// The once-per-second gate: true when a reading is due (and then restarts the interval). A
// tick count that wrapped restarts the interval.
bool ReadingDue(uint32_t& lastRead)
{
    const uint32_t now = Clock().TickCount();
    // With lastRead at 4294967000 and now at 10, lastRead becomes 10 and the next reading is due
    // at 1010.
    if (now < lastRead)
        lastRead = now;
    if (now - lastRead < kReadInterval)
        return false;
    // The interval counts from the actual reading, not from the due time: a reading made late at
    // 6300 makes the next one due at 7300, so missed readings are not caught up.
    lastRead = now;
    return true;
}

QString TemperatureText()
{
    return Translate(QStringLiteral("Temperatur"));
}

} // namespace

// --- Temperatures --------------------------------------------------------------------------------

TPMD_Temp_Temp::TPMD_Temp_Temp()
{
    Name = TemperatureText();
    BuildPins(8, 2);
}

// Replaces all pins, so a derived constructor can call it again after the base constructor has
// run. CjcCount must match the pins appended last, because MachEsJetzt finds the first cold
// junction by counting back from the end.
void TPMD_Temp_Temp::BuildPins(int32_t count, int32_t cjcCount)
{
    ClearPins();
    CjcCount = cjcCount;
    for (int32_t n = 0; n < count; ++n)
        AddPin(TemperatureText() + QLatin1Char(' ') + QString::number(n),
               QStringLiteral("T") + QString::number(n), -10000.0L, 10000.0L, true);
    for (int32_t m = 0; m < cjcCount; ++m) {
        // A single cold junction is named "CJC" without a number, two are "CJC0" and "CJC1".
        const QString suffix = cjcCount > 1 ? QString::number(m) : QString();
        AddPin(TemperatureText() + QStringLiteral(" CJC") + suffix, QStringLiteral("CJC") + suffix,
               -10000.0L, 10000.0L, true);
    }
    // Option3 = 2 leads ConfigurePin to its default branch, the dialog for unit and filter.
    for (auto& pin : Pins)
        pin->Option3 = 2;
    SetInput(true);
}

void TPMD_Temp_Temp::SimStart()
{
    TDriverPort::SimStart();
    // Counting from the start puts the first reading one full interval into the run.
    LastRead = Clock().TickCount();
}

void TPMD_Temp_Temp::MachEsJetzt()
{
    // The library is tested first, so the interval is not restarted by steps that cannot read.
    if (!CbwLib().IsLoaded() || !ReadingDue(LastRead))
        return;
    const int32_t count = int32_t(Pins.size());
    const int32_t first = count - CjcCount;
    for (int32_t i = 0; i < count; ++i) {
        TPin& pin = *Pins[size_t(i)];
        // Cold junctions follow the temperatures in Pins but have their own channel range. With 10
        // pins and CjcCount 2, first is 8: pin 7 reads channel 7, pin 8 reads kFirstCjcChannel and
        // pin 9 the channel after it.
        const int32_t channel = i < first ? i : i - first + cbw::kFirstCjcChannel;
        float temperature = 0.0f;
        // Params[1] is the unit index and Params[2] the filter option, both as ConfigurePin stored
        // them. A failed call leaves this pin's value alone and the loop goes on with the next
        // channel.
        if (Succeeded("cbTIn", CbwLib().cbTIn.Call(BaseAddress, channel, pin.Params[1],
                                                   &temperature, pin.Params[2])))
            SetPinValue(pin, temperature);
    }
}

// Option3 is set again after loading, so the pins keep the unit and filter dialog whatever the
// stream held.
void TPMD_Temp_Temp::readFromStream(TReader& reader)
{
    TDriverPort::readFromStream(reader);
    for (auto& pin : Pins)
        pin->Option3 = 2;
}

// The base constructor has already built 8 + 2 pins; this call discards them for T0 to T3 and one
// "CJC", and sets CjcCount to 1.
TPMD_Temp_Temp4::TPMD_Temp_Temp4()
{
    BuildPins(4, 1);
}

// --- Voltages ------------------------------------------------------------------------------------

TPMD_Temp_AIN::TPMD_Temp_AIN()
{
    Name = Translate(QStringLiteral("Analog"));
    for (int32_t n = 0; n < 4; ++n) {
        TPin& pin = AddPin(Translate(QStringLiteral("Spannung")) + QLatin1Char(' ')
                               + QString::number(n),
                           QStringLiteral("V") + QString::number(n), -10.0L, 10.0L, true);
        pin.RawMin = 0;
        pin.RawMax = 65535;
        // Option3 = 0 selects the dialog that only points to InstaCal.
        pin.Option3 = 0;
    }
    SetInput(true);
}

void TPMD_Temp_AIN::SimStart()
{
    TDriverPort::SimStart();
    LastRead = Clock().TickCount();
}

void TPMD_Temp_AIN::MachEsJetzt()
{
    if (!CbwLib().IsLoaded() || !ReadingDue(LastRead))
        return;
    for (size_t k = 0; k < Pins.size(); ++k) {
        float volts = 0.0f;
        // The pin's index is the channel number, so the order of Pins must not change. The library
        // delivers volts, which go to the pin unscaled.
        if (Succeeded("cbVIn", CbwLib().cbVIn.Call(BaseAddress, int32_t(k), 0, &volts, 0)))
            SetPinValue(*Pins[k], volts);
    }
}

// --- Digital lines -------------------------------------------------------------------------------

namespace {
// A remembered level that matches no level, so that the next step writes.
constexpr uint8_t kNotWritten = 2;
} // namespace

TPMD_Temp_PortA::TPMD_Temp_PortA()
    : TPmdLinePort(QStringLiteral("Digital IO"), "Digital IO", "IO")
{
}

// Forgetting the sent levels makes the first step write each output, even one whose level is the
// same as at the end of the last run.
void TPMD_Temp_PortA::SimStart()
{
    TPmdLinePort::SimStart();
    for (auto& pin : Pins)
        pin->SentState = kNotWritten;
}

void TPMD_Temp_PortA::MachEsJetzt()
{
    if (!CbwLib().IsLoaded())
        return;
    for (size_t k = 0; k < Pins.size(); ++k) {
        TPin& pin = *Pins[k];
        if (pin.IsOutput) {
            const uint8_t level = GetPinDigital(pin) ? 1 : 0;
            // SentState follows only a successful write, so a failed one is tried again in the
            // next step.
            if (level != pin.SentState
                && Succeeded("cbDBitOut", CbwLib().cbDBitOut.Call(BaseAddress, cbw::kAuxPort,
                                                                  int32_t(k), level)))
                pin.SentState = level;
        } else {
            uint16_t bit = 0;
            if (Succeeded("cbDBitIn",
                          CbwLib().cbDBitIn.Call(BaseAddress, cbw::kAuxPort, int32_t(k), &bit)))
                SetPinDigital(pin, bit != 0);
        }
    }
    Wait(2.0);
}

// --- Counter -------------------------------------------------------------------------------------

TPMD_Temp_Counter::TPMD_Temp_Counter()
{
    Name = QStringLiteral("Counter");
    AddPin(QStringLiteral("Counter value"), QStringLiteral("CNT"), 0.0L, 4294967295.0L, false);
    AddPin(QStringLiteral("Counter reset"), QStringLiteral("|RST"), 0.0L, 5.0L, false);
    SetInput(true);
    // The reset pin is the one output in this input port, so it is marked after SetInput has set
    // the direction of the port.
    Pins[1]->IsOutput = 1;
}

void TPMD_Temp_Counter::MachEsJetzt()
{
    if (!CbwLib().IsLoaded() || Pins.size() < 2)
        return;
    TPin& reset = *Pins[1];
    const uint8_t level = GetPinDigital(reset) ? 1 : 0;
    // Both edges are remembered, but only the change to low loads the counter with 0. This happens
    // before the count is read, so the same step already shows the restarted count. The level is
    // stored whether or not the load succeeds.
    if (level != reset.SentState) {
        reset.SentState = level;
        if (!level)
            Succeeded("cbCLoad32", CbwLib().cbCLoad32.Call(BaseAddress, cbw::kCounter, 0));
    }
    uint32_t count = 0;
    if (Succeeded("cbCIn32", CbwLib().cbCIn32.Call(BaseAddress, cbw::kCounter, &count)))
        SetPinValue(*Pins[0], Extended(count));
    Wait(2.0);
}

// --- Devices -------------------------------------------------------------------------------------

namespace {

// Holds what the four devices have in common, so that they differ only in class name, palette
// entry, caption and port classes.
TDeviceDescription TempDescription(const char* className, const char* palette,
                                   const char* caption, std::vector<TClassEntry> ports)
{
    return TDeviceDescription{.Name = className,
                              .Ports = std::move(ports),
                              .Prefix = {"RLTEMP-"},
                              .PaletteName = {palette},
                              .Caption = {caption},
                              .Category = TPaletteCategory::Meilhaus,
                              .MakerFiles = {"cbw32.dll"}};
}

std::vector<TClassEntry> TempPorts()
{
    return {ClassEntry<TPMD_Temp_Temp>(), ClassEntry<TPMD_Temp_PortA>()};
}

} // namespace

const TDeviceDescription TPMD_Temp::Description =
    TempDescription("TPMD_Temp", "Meilhaus\rRedLab TEMP / TC", "RedLab TEMP / TC", TempPorts());
const TDeviceDescription TPMD_RL5201::Description =
    TempDescription("TPMD_RL5201", "Meilhaus\rRedLab RL5201", "RedLab RL5201", TempPorts());
const TDeviceDescription TPMD_RL5203::Description =
    TempDescription("TPMD_RL5203", "Meilhaus\rRedLab RL5203", "RedLab RL5203", TempPorts());
const TDeviceDescription TPMD_RLTempAI::Description = TempDescription(
    "TPMD_RLTempAI", "Meilhaus\rRL TEMP/TC-AI", "RL TEMP/TC-AI",
    {ClassEntry<TPMD_Temp_Temp4>(), ClassEntry<TPMD_Temp_AIN>(), ClassEntry<TPMD_Temp_PortA>(),
     ClassEntry<TPMD_Temp_Counter>()});

TPMD_Temp::TPMD_Temp()
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("RedLab TEMP / TC");
    Ports.push_back(std::make_unique<TPMD_Temp_Temp>());
    auto digital = std::make_unique<TPMD_Temp_PortA>();
    // The raw pointer is taken before the move, which leaves digital empty. Ports owns the port;
    // DigitalPort only refers to it and must be renewed whenever the ports are rebuilt.
    DigitalPort = digital.get();
    Ports.push_back(std::move(digital));
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

// The address is passed on first, so that ApplyDirection already addresses the chosen board.
void TPMD_Temp::ApplyConfig()
{
    PropagateAddress();
    if (DigitalPort && CbwLib().IsLoaded())
        DigitalPort->ApplyDirection();
    BuildPinList();
}

void TPMD_Temp::getKonfigData()
{
    TPmdDevice::getKonfigData();
    InstallPinConfigure(&TPMD_Temp::ConfigurePin);
    AddBoardRow();
}

void TPMD_Temp::ApplySettings()
{
    TPmdDevice::ApplySettings();
    // The limits also keep the cast in range: -1 becomes 0 and 200 becomes 127.
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, 127));
    ApplyConfig();
}

// Static, because it is installed as a plain function pointer and needs nothing but the pin.
void TPMD_Temp::ConfigurePin(TPin& pin)
{
    switch (pin.Option3) {
    case 0:
        ExecutePinDialog(pin, [](TPropScrollbox& rows) {
            rows.AddCaptionProp(QStringLiteral("To be configured with InstaCal!"));
            return std::function<void()>();
        });
        return;
    case 1:
        ExecuteDirectionDialog(pin, 120);
        return;
    default: {
        // The dialog works on copies, which reach the pin only when it is accepted. A stored unit
        // outside the list is shown as the nearest entry, for example 7 as Kelvin.
        int32_t unit = std::clamp(pin.Params[1], 0, 2);
        bool filter = pin.Params[2] == cbw::kFilterOption;
        if (ExecutePinDialog(pin, [&](TPropScrollbox& rows) {
                rows.AddComboProp(Translate(QStringLiteral("Einheit")), unit,
                                  {QStringLiteral("Celsius"), QStringLiteral("Fahrenheit"),
                                   QStringLiteral("Kelvin")},
                                  120);
                rows.AddCheckProp(Translate(QStringLiteral("Filter")), filter);
                return std::function<void()>();
            })) {
            pin.Params[1] = unit;
            // Any stored value other than kFilterOption shows as unticked and becomes 0 on
            // acceptance.
            pin.Params[2] = filter ? cbw::kFilterOption : 0;
        }
        return;
    }
    }
}

// The base constructor has built the ports and applied its own Description; here that name means
// this class's description, which replaces it.
TPMD_RL5201::TPMD_RL5201()
{
    Describe(Description);
    Name = QStringLiteral("RedLab RL5201");
}

TPMD_RL5203::TPMD_RL5203()
{
    Describe(Description);
    Name = QStringLiteral("RedLab RL5203");
}

TPMD_RLTempAI::TPMD_RLTempAI()
{
    Describe(Description);
    Name = QStringLiteral("RL TEMP/TC-AI");
    // The ports of the base constructor are dropped, which leaves DigitalPort pointing at a
    // destroyed port until it is set again below. The address and the pin list are then renewed
    // for the new ports.
    ClearPorts();
    Ports.push_back(std::make_unique<TPMD_Temp_Temp4>());
    Ports.push_back(std::make_unique<TPMD_Temp_AIN>());
    auto digital = std::make_unique<TPMD_Temp_PortA>();
    DigitalPort = digital.get();
    Ports.push_back(std::move(digital));
    Ports.push_back(std::make_unique<TPMD_Temp_Counter>());
    PropagateAddress();
    BuildPinList();
}
