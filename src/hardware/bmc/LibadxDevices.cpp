/*
 * Exchanges pin values with BMC hardware through a LIBADX control that the owning device hands to
 * its ports for the length of a run. The device's SimStart claims the control and gives it to the
 * ports; TLibadxPort then thins out the simulation steps and calls the Exchange of the concrete
 * port. Output ports compare a pin with its SentValue or SentState and call the control only on a
 * change. The settings travel through dialog, stream and ini section, and whatever replaces a pin
 * must be followed by BuildPinList.
 */
#include "hardware/bmc/LibadxDevices.h"

#include "core/model/Translator.h"
#include "hardware/framework/kit/NumberedPins.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>

namespace {

constexpr int32_t kExchangeEvery = 101;

// The pin of each function: name, output, chosen in the pin editor.
struct TFunctionPin {
    const char* name;
    bool output;
};
// Indexed by the function number, so the order must match TLibadxFunction and FunctionList.
constexpr TFunctionPin kFunctionPins[] = {{"AIN", false},  {"AOUT", true}, {"DIN", false},
                                          {"DOUT", true},  {"DIN", false}, {"DOUT", true},
                                          {"DIR", true}};

// A decimal integer text; the previous value when it does not read as one.
int32_t IntegerOr(const QString& text, int32_t previous)
{
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok);
    return ok ? value : previous;
}

int32_t Rounded(Extended value)
{
    // NaN would pass through the clamp and has no defined integer conversion. Other values are
    // limited first: 3000000000 becomes 2147483647.
    if (std::isnan(value))
        return 0;
    return int32_t(RoundHalfEven(std::clamp(value, Extended(INT32_MIN), Extended(INT32_MAX))));
}

} // namespace

// --- Ports ---------------------------------------------------------------------------------------

void TLibadxPort::SimStart()
{
    TIOPort::SimStart();
    // A new run exchanges in its first step, wherever the countdown of the last run stopped.
    CountDown = 0;
}

void TLibadxPort::MachEsJetzt()
{
    if (!Control)
        return;
    if (CountDown > 0) {
        --CountDown;
        return;
    }
    // Set to 100 before the exchange, so 100 steps are skipped and the 101st exchanges again, even
    // when Exchange throws.
    CountDown = kExchangeEvery - 1;
    Exchange(*Control);
}

TBMC_AD25A_AInPort::TBMC_AD25A_AInPort()
{
    Name = QStringLiteral("AIN");
    AddNumberedPins(*this, 16, "An", "Anal. In", "Anal. In", "Anal. In", 10.0L, false);
    SetInput(true);
}

void TBMC_AD25A_AInPort::Exchange(ILibadxControl& control)
{
    for (int32_t k = 1; k <= int32_t(Pins.size()); ++k) {
        // Checked before each input because a full pass contains 16 pauses of 25 ms, 400 ms in
        // all; once the run has ended no further input is read.
        if (!Running)
            return;
        // The control counts inputs from 1, the pin list from 0: input 1 goes to Pins[0].
        SetPinValue(*Pins[size_t(k - 1)], control.AnalogIn(k, Range));
        Wait(25.0);
    }
}

TBMC_AD25A_Digital1bis4::TBMC_AD25A_Digital1bis4()
{
    Name = QStringLiteral("DOUT");
    AddNumberedPins(*this, 4, "D", "DOUT ", "DOUT ", "DOUT ", 5.0L, false);
    SetInput(false);
}

void TBMC_AD25A_Digital1bis4::SimStart()
{
    TLibadxPort::SimStart();
    for (auto& pin : Pins)
        pin->SentState = 2; // neither high nor low: written in the first exchange
}

void TBMC_AD25A_Digital1bis4::Exchange(ILibadxControl& control)
{
    for (size_t i = 0; i < Pins.size(); ++i) {
        TPin& pin = *Pins[i];
        // Read once, so the level sent and the level remembered are the same even if the pin
        // changes meanwhile.
        const bool state = GetPinDigital(pin);
        if (pin.SentState == uint8_t(state))
            continue;
        if (!Running)
            return;
        control.DigitalOutLine(1, int32_t(i), state);
        // Remembered only after the call returned; if it throws, the line still differs and is
        // written in the next exchange.
        pin.SentState = uint8_t(state);
        Wait(25.0);
    }
}

TBMC_LIBADXPort::TBMC_LIBADXPort()
{
    Name = QStringLiteral("LibadX");
    SetFunction(3);
}

// Replaces the port's pin, so the device must run BuildPinList afterwards. The number is limited
// to a byte, for example 300 to 255; numbers from 7 up have no table entry and leave an unnamed
// input pin that Exchange does nothing with.
void TBMC_LIBADXPort::SetFunction(int32_t function)
{
    Function = uint8_t(std::clamp(function, 0, 255));
    ClearPins();
    TPin& pin = AddPin(QString(), QString(), 0.0L, 5.0L, false);
    pin.IsOutput = 0;
    if (Function < std::size(kFunctionPins)) {
        const TFunctionPin& kind = kFunctionPins[Function];
        pin.IsOutput = kind.output ? 1 : 0;
        pin.Option3 = Function == 0 || Function == 1 ? 0 : 1;
        pin.PinName = QString::fromLatin1(kind.name);
    }
    IsInput = pin.IsOutput == 0;
}

void TBMC_LIBADXPort::SimStart()
{
    TLibadxPort::SimStart();
    for (auto& pin : Pins) {
        // Both memories are made to differ from the pin: a pin at 2.0 gets SentValue 1.0, and a
        // high pin gets SentState 0.
        pin->SentValue = GetPinValue(*pin) - 1.0L;
        pin->SentState = uint8_t(!GetPinDigital(*pin));
    }
}

void TBMC_LIBADXPort::Exchange(ILibadxControl& control)
{
    if (!Running || Pins.empty())
        return;
    TPin& pin = *Pins[0];
    const Extended value = GetPinValue(pin);
    const bool state = GetPinDigital(pin);
    try {
        switch (TLibadxFunction(Function)) {
        case TLibadxFunction::AnalogIn:
            SetPinValue(pin, control.AnalogIn(Index, RangeOrLine));
            break;
        case TLibadxFunction::AnalogOut:
            if (value != pin.SentValue)
                control.AnalogOut(Index, RangeOrLine, float(value));
            break;
        case TLibadxFunction::DigitalIn:
            SetPinValue(pin, control.DigitalIn(Index));
            break;
        case TLibadxFunction::DigitalOut:
            if (value != pin.SentValue)
                control.DigitalOut(Index, Rounded(value));
            break;
        case TLibadxFunction::DigitalInLine:
            SetPinDigital(pin, control.DigitalInLine(Index, RangeOrLine));
            break;
        case TLibadxFunction::DigitalOutLine:
            if (uint8_t(state) != pin.SentState)
                control.DigitalOutLine(Index, RangeOrLine, state);
            break;
        case TLibadxFunction::DigitalDirection:
            if (value != pin.SentValue)
                control.DigitalDirection(Index, Rounded(value));
            break;
        }
    } catch (const std::exception&) {
        SetPinValue(pin, 0.0L);
    }
    // Also runs after a failure, when the pin has just been set to 0: an output is then not sent
    // again until its value differs from 0.
    pin.SentValue = GetPinValue(pin);
    pin.SentState = uint8_t(GetPinDigital(pin));
    Wait(5.0);
}

// --- iM-AD25a ------------------------------------------------------------------------------------

const TDeviceDescription TBMC_AD25A::Description{
    .Name = "TBMC_AD25A",
    .Ports = {ClassEntry<TBMC_AD25A_AInPort>(), ClassEntry<TBMC_AD25A_Digital1bis4>()},
    .Prefix = {"iM-"},
    .PaletteName = {"BMC\riM-AD25a"},
    .Caption = {"BMC iM-AD25a"},
    .Category = TPaletteCategory::BMC};

TBMC_AD25A::TBMC_AD25A()
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("BMC iM-AD25a");
    // The analog port has to stay first, because AnalogInputs casts Ports[0] to its type without a
    // check.
    Ports.push_back(std::make_unique<TBMC_AD25A_AInPort>());
    Ports.push_back(std::make_unique<TBMC_AD25A_Digital1bis4>());
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

void TBMC_AD25A::getKonfigData()
{
    TDriverDevice::getKonfigData();
    AddressText = QString::number(BaseAddress);
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    rows->AddEditProp(Translate(QStringLiteral("Adresse")) + QStringLiteral(" (IP)"), Address, 15,
                      120);
    rows->AddCaptionProp(Translate(QStringLiteral("Spannung")));
    // The list position is the Range value itself and goes to AnalogIn unchanged, so the order of
    // the two texts is fixed.
    rows->AddComboProp(Translate(QStringLiteral("Bereich")), AnalogInputs().Range,
                       {QStringLiteral("+/-  5.12 V"), QStringLiteral("+/- 10.24 V")}, 130);
}

void TBMC_AD25A::ApplySettings()
{
    TDriverDevice::ApplySettings();
    // Address becomes part of the text the pool is asked for, so surrounding blanks would name a
    // different control.
    Address = Address.trimmed();
    PropagateAddress();
    BuildPinList();
}

void TBMC_AD25A::writeToStream(TWriter& writer)
{
    TDriverDevice::writeToStream(writer);
    writer.WriteString(Address);
    writer.WriteInteger(AnalogInputs().Range);
}

void TBMC_AD25A::readFromStream(TReader& reader)
{
    // Address and Range follow the base data in the order writeToStream wrote them.
    TDriverDevice::readFromStream(reader);
    Address = reader.ReadString();
    AnalogInputs().Range = reader.ReadInteger();
    PropagateAddress();
    BuildPinList();
}

void TBMC_AD25A::writeToIni(TIniFile& ini, const QString& section)
{
    WriteAddressKeys(ini, section, Address);
}

void TBMC_AD25A::readFromIni(TIniFile& ini, const QString& section)
{
    Address = ReadAddressKey(ini, section, QStringLiteral("0.0.0.0"));
}

void TBMC_AD25A::SimStart()
{
    // No separate Open follows as in TBMC_Device::SimStart; acquiring the control from the pool
    // already opens it.
    ILibadxControl* control = m_claim.Take(QStringLiteral("im:") + Address);
    if (!CheckDriver(control != nullptr))
        return;
    HandLibadxControl(Ports, control);
    TDriverDevice::SimStart();
}

void TBMC_AD25A::SimStop()
{
    TDriverDevice::SimStop();
    // Pointers are cleared before the release, which may close the control if no other device
    // holds it.
    HandLibadxControl(Ports, nullptr);
    m_claim.Release();
}

// --- Generic LIBADX device -----------------------------------------------------------------------

const TDeviceDescription TBMC_LIBADX::Description{
    .Name = "TBMC_LIBADX",
    .Ports = {ClassEntry<TBMC_LIBADXPort>()},
    .Prefix = {"LibadX-"},
    .PaletteName = {"BMC\rLibadX"},
    .Caption = {"BMC-LIBADX V4"},
    .Category = TPaletteCategory::BMC};

TBMC_LIBADX::TBMC_LIBADX() : TBMC_Device(255, true)
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("BMC-LIBADX V4");
    // Port() casts Ports[0] to this type, so the port must be added here and remain the first.
    Ports.push_back(std::make_unique<TBMC_LIBADXPort>());
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

const QStringList& TBMC_LIBADX::FunctionList()
{
    static const QStringList list{
        QStringLiteral("AnalogIn [index, range]"),      QStringLiteral("AnalogOut [index, range]"),
        QStringLiteral("DigitalIn [index]"),            QStringLiteral("DigitalOut [index]"),
        QStringLiteral("DigitalInLine [index, line]"),  QStringLiteral("DigitalOutLine [index, line]"),
        QStringLiteral("DigitalDirection [index]")};
    return list;
}

void TBMC_LIBADX::getKonfigData()
{
    TBMC_Device::getKonfigData();
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    // The dialog edits copies, because a new function number has to go through SetFunction, which
    // also rebuilds the pin.
    DlgFunction = Port().Function;
    DlgIndex = QString::number(Port().Index);
    DlgRangeOrLine = QString::number(Port().RangeOrLine);
    rows->AddComboProp(QStringLiteral("Function"), DlgFunction, FunctionList(), 200);
    rows->AddEditProp(QStringLiteral("Index"), DlgIndex, 15, 120);
    rows->AddEditProp(QStringLiteral("Range/Line"), DlgRangeOrLine, 15, 120);
}

void TBMC_LIBADX::ApplySettings()
{
    TBMC_Device::ApplySettings();
    // The base call has already built the pin list with the earlier pin. SetFunction replaces that
    // pin, which is why the address and the pin list are done again below.
    Port().SetFunction(DlgFunction);
    // A text that is no integer keeps the number there was.
    Port().Index = IntegerOr(DlgIndex, Port().Index);
    Port().RangeOrLine = IntegerOr(DlgRangeOrLine, Port().RangeOrLine);
    PropagateAddress();
    BuildPinList();
}

void TBMC_LIBADX::writeToStream(TWriter& writer)
{
    TBMC_Device::writeToStream(writer);
    writer.WriteInteger(Port().Function);
    writer.WriteInteger(Port().Index);
    writer.WriteInteger(Port().RangeOrLine);
}

void TBMC_LIBADX::readFromStream(TReader& reader)
{
    TBMC_Device::readFromStream(reader);
    // Goes through SetFunction so that a stored number is limited to a byte and the pin matches it
    // before the pin list is built.
    Port().SetFunction(reader.ReadInteger());
    Port().Index = reader.ReadInteger();
    Port().RangeOrLine = reader.ReadInteger();
    PropagateAddress();
    BuildPinList();
}
