/*
 * Builds the module from four ports and carries its settings to the board through the Universal
 * Library. The range index in a pin's Params[1] links the parts: ConfigurePin sets it together
 * with the pin's limits, and the analog port's step turns it into a library code with RangeCode.
 * The analog and the digital port both note in SentState what the board last accepted, and
 * SimStart clears that note so a new run sends again. ApplyConfig reaches the digital port by its
 * place in Ports, so the constructor's order matters.
 */
#include "hardware/mcc/Pmd31xx.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinDialog.h"
#include "hardware/mcc/CbwLibrary.h"
#include "ui/PropertySheet.h"

#include <algorithm>
#include <array>

namespace {

struct TOutputRange {
    const char* Text;
    int32_t Code; // the library's range code
    Extended Min, Max;
};

// The order is the meaning of Params[1]: a stored index picks its row here, so moving a row
// changes the range of pins already configured.
constexpr std::array<TOutputRange, 3> kRanges{{{"0...10V", 100, 0.0L, 10.0L},
                                               {"+/- 10V", 1, -10.0L, 10.0L},
                                               {"0...20 mA", 204, 0.0L, 20.0L}}};

// The sent flag of a pin: 0 = nothing sent in this run.
constexpr uint8_t kNotSent = 0, kSent = 1;

} // namespace

// --- Ports ---------------------------------------------------------------------------------------

TPMD_UOutPort::TPMD_UOutPort()
{
    Name = Translate(QStringLiteral("Analog"));
    const QString channel = Translate(QStringLiteral("Kanal")) + QLatin1Char(' ');
    for (int32_t n = 0; n < 16; ++n) {
        TPin& pin = AddPin(channel + QString::number(n), QStringLiteral("CH") + QString::number(n),
                           0.0L, 10.0L, true);
        pin.Params[1] = 0;
    }
    SetInput(false);
}

// Forgets what the last run sent, so the first step does not skip a pin whose value happens to
// equal the old SentValue.
void TPMD_UOutPort::SimStart()
{
    TPmdPort::SimStart();
    for (auto& pin : Pins)
        pin->SentState = kNotSent;
}

void TPMD_UOutPort::MachEsJetzt()
{
    if (!Ready())
        return;
    for (size_t k = 0; k < Pins.size(); ++k) {
        TPin& pin = *Pins[k];
        const Extended value = GetPinValue(pin);
        // An unchanged value costs neither a call nor a pause, so a step in which one output
        // changed waits once, not sixteen times.
        if (pin.SentState == kSent && value == pin.SentValue)
            continue;
        const int32_t range = TPMD_31xx::RangeCode(pin.Params[1]);
        // An index outside the table gives code 0; the pin is then left out of the step and stays
        // marked as not sent.
        if (range == 0)
            continue;
        uint16_t raw = 0;
        if (Succeeded("cbFromEngUnits",
                      CbwLib().cbFromEngUnits.Call(Board(), range, float(value), &raw))
            && Succeeded("cbAOut", CbwLib().cbAOut.Call(Board(), int32_t(k), range, raw))) {
            // Noted only after both the conversion and the output succeeded, so a failed exchange
            // is tried again in the next step.
            pin.SentValue = value;
            pin.SentState = kSent;
        }
        Pause();
    }
}

TPMD_DIOPort::TPMD_DIOPort()
    : TPmdLinePort(Translate(QStringLiteral("Digital")), "Digital IO", "DIO")
{
}

void TPMD_DIOPort::SimStart()
{
    TPmdLinePort::SimStart();
    for (auto& pin : Pins)
        pin->SentState = kNotSent;
}

void TPMD_DIOPort::MachEsJetzt()
{
    if (!Ready())
        return;
    for (size_t k = 0; k < Pins.size(); ++k) {
        TPin& pin = *Pins[k];
        if (!pin.IsOutput) {
            uint16_t bit = 0;
            if (Succeeded("cbDBitIn",
                          CbwLib().cbDBitIn.Call(Board(), cbw::kAuxPort, int32_t(k), &bit)))
                SetPinDigital(pin, bit != 0);
            continue;
        }
        // The level sent is kept as 1 + level, so that 0 stays "nothing sent".
        const uint8_t level = GetPinDigital(pin) ? 2 : 1;
        // SentState holds 0, 1 or 2 here: a low line sends level 1 as bit 0, a high line sends
        // level 2 as bit 1, and neither equals the 0 set by SimStart.
        if (level == pin.SentState)
            continue;
        if (Succeeded("cbDBitOut",
                      CbwLib().cbDBitOut.Call(Board(), cbw::kAuxPort, int32_t(k), level - 1)))
            pin.SentState = level;
    }
    // One pause serves the whole port, unlike the analog port, which pauses after each output it
    // tries to send.
    Pause();
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TPMD_31xx::Description{
    .Name = "TPMD_31xx",
    .Ports = {ClassEntry<TPMD1008_Control>(), ClassEntry<TPMD1008_Counter>(),
              ClassEntry<TPMD_UOutPort>(), ClassEntry<TPMD_DIOPort>()},
    .Prefix = {"PMD31xx-"},
    .PaletteName = {"Meilhaus\rRedLab PMD 31xx"},
    .Caption = {"RedLab PMD 31xx"},
    .HelpContext = 18832,
    .Category = TPaletteCategory::Meilhaus,
    .MakerFiles = {"cbw32.dll"}};

TPMD_31xx::TPMD_31xx()
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("RedLab PMD 31xx");
    // ApplyConfig casts Ports[3] to TPMD_DIOPort without a check, so the digital port must stay
    // fourth. The address is passed on only once the ports exist.
    Ports.push_back(std::make_unique<TPMD1008_Control>());
    Ports.push_back(std::make_unique<TPMD1008_Counter>());
    Ports.push_back(std::make_unique<TPMD_UOutPort>());
    Ports.push_back(std::make_unique<TPMD_DIOPort>());
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

// Maps index 0, 1, 2 to 100, 1, 204. Negative or larger indexes give 0, which the analog step
// takes as "do not send".
int32_t TPMD_31xx::RangeCode(int32_t rangeIndex)
{
    return rangeIndex >= 0 && size_t(rangeIndex) < kRanges.size() ? kRanges[size_t(rangeIndex)].Code
                                                                   : 0;
}

void TPMD_31xx::ApplyConfig()
{
    // Comes before ApplyDirection, which addresses the board through the port's own BaseAddress.
    PropagateAddress();
    if (CbwLib().IsLoaded())
        static_cast<TPMD_DIOPort&>(*Ports[3]).ApplyDirection();
    BuildPinList();
}

void TPMD_31xx::getKonfigData()
{
    TPmdDevice::getKonfigData();
    AddBoardRow();
    InstallPinConfigure(&TPMD_31xx::ConfigurePin);
}

void TPMD_31xx::ApplySettings()
{
    TPmdDevice::ApplySettings();
    // Clamped before the narrowing to 16 bits: -1 becomes 0 rather than 65535, and 200 becomes
    // 127.
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, 127));
    ApplyConfig();
}

void TPMD_31xx::ConfigurePin(TPin& pin)
{
    // TPmdLinePort marks its pins with Option3 = 1; they choose a direction, while the other pins
    // go on to the range dialog.
    if (pin.Option3 == 1) {
        ExecuteDirectionDialog(pin, 120);
        return;
    }
    QStringList texts;
    for (const TOutputRange& range : kRanges)
        texts << QLatin1String(range.Text);
    int32_t index = std::clamp(pin.Params[1], 0, int32_t(kRanges.size()) - 1);
    if (ExecutePinDialog(pin, [&](TPropScrollbox& rows) {
            rows.AddComboProp(Translate(QStringLiteral("Bereich")) + QStringLiteral(" ( InstaCal )"),
                              index, texts, 120);
            return std::function<void()>();
        }))
        pin.Params[1] = index;
    // Runs after a cancelled dialog too, so the limits follow the stored index in either case:
    // index 1 gives -10 to 10.
    const TOutputRange& range = kRanges[size_t(std::clamp(pin.Params[1], 0, 2))];
    pin.Min = range.Min;
    pin.Max = range.Max;
}
