/*
 * Feeds the state of one game controller into three input ports: axes, hat and buttons. Each port
 * has its own poll timer, started at run start, and fetches the whole controller state for itself,
 * so the ports do not depend on each other's order. BaseAddress carries the joystick number to all
 * three.
 */
#include "hardware/joystick/GamePad.h"

#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/Joystick.h"

TGamePadAchsenPort::TGamePadAchsenPort()
{
    Name = Translate(QStringLiteral("Achsen"));
    ClearPins();
    for (const char* axis : {"X", "Y", "Z", "U", "V", "R"}) {
        TPin& pin = AddPin(QLatin1String(axis), QLatin1String(axis), -100.0L, 100.0L, true);
        pin.RawMin = 0;
        pin.RawMax = 65535;
    }
    SetInput(true);
}

void TGamePadAchsenPort::SimStart()
{
    TAInPort::SimStart();
    Poll.Start(BaseAddress);
}

void TGamePadAchsenPort::MachEsJetzt()
{
    TJoystickState state;
    // The pin count is tested first, so a port with too few pins does not use up its poll.
    if (Pins.size() < 6 || !Poll.Read(BaseAddress, state))
        return;
    // The order must match the axis names in the constructor, since values and pins are paired by
    // index.
    const uint16_t raw[] = {state.X, state.Y, state.Z, state.U, state.V, state.R};
    for (size_t k = 0; k < 6; ++k)
        PinRawToValue(*Pins[k], raw[k]);
    // Negated after scaling, because the raw value is unsigned: a scaled 40 becomes -40.
    SetPinValue(*Pins[1], -Pins[1]->Value);
}

TGamePadSteuerPort::TGamePadSteuerPort()
{
    Name = Lang3Q("Steuerkreuz", "Point of view", "Position");
    ClearPins();
    AddPin(Translate(QStringLiteral("Links")), QStringLiteral("PL"), 0.0L, 5.0L, false);
    AddPin(Translate(QStringLiteral("Rechts")), QStringLiteral("PR"), 0.0L, 5.0L, false);
    AddPin(Translate(QStringLiteral("Auf")), QStringLiteral("PU"), 0.0L, 5.0L, false);
    AddPin(Translate(QStringLiteral("Ab")), QStringLiteral("PD"), 0.0L, 5.0L, false);
    AddPin(Lang3Q("Blickrichtung", "Point of view", "Point de vue"), QStringLiteral("POV"), 0.0L,
           5.0L, false);
    SetInput(true);
}

void TGamePadSteuerPort::SimStart()
{
    TDInPort::SimStart();
    Poll.Start(BaseAddress);
}

void TGamePadSteuerPort::MachEsJetzt()
{
    TJoystickState state;
    if (Pins.size() < 5 || !Poll.Read(BaseAddress, state))
        return;
    // Left, right, up, down: the hat's exact reading in 1/100 degree.
    const uint32_t direction[] = {27000, 9000, 0, 18000};
    // Only an exact match sets a pin. At a diagonal such as 4500 all four stay at 0 V and only the
    // angle pin, at 45.0, shows the direction.
    for (size_t k = 0; k < 4; ++k)
        SetPinValue(*Pins[k], state.Pov == direction[k] ? 5.0L : 0.0L);
    SetPinValue(*Pins[4], Extended(state.Pov) / 100.0L);
}

TGamePadButtonPort::TGamePadButtonPort()
{
    Name = Translate(QStringLiteral("Knöpfe"));
    ClearPins();
    AddPin(Translate(QStringLiteral("Knöpfe")), QStringLiteral("BTN"), 0.0L, 5.0L, false);
    SetInput(true);
}

void TGamePadButtonPort::SimStart()
{
    TDInPort::SimStart();
    Poll.Start(BaseAddress);
}

void TGamePadButtonPort::MachEsJetzt()
{
    TJoystickState state;
    if (Pins.empty() || !Poll.Read(BaseAddress, state))
        return;
    // The button bits are passed on as a number: buttons 1 and 3 held together give 1 + 4 = 5.
    SetPinValue(*Pins[0], Extended(state.Buttons));
}

const TDeviceDescription TGamePad::Description{
    .Name = "TGamePad",
    .Ports = {ClassEntry<TGamePadAchsenPort>(), ClassEntry<TGamePadSteuerPort>(),
              ClassEntry<TGamePadButtonPort>()},
    .Prefix = {"JS"}, .PaletteName = {"GamePad"}, .Caption = {"GamePad"},
    .HelpContext = 18776,
    .Category = TPaletteCategory::AllgemeinPC};

TGamePad::TGamePad()
{
    Describe(Description);
    Name = QStringLiteral("GamePad");
    Ports.push_back(std::make_unique<TGamePadAchsenPort>());
    Ports.push_back(std::make_unique<TGamePadSteuerPort>());
    Ports.push_back(std::make_unique<TGamePadButtonPort>());
    BuildPinList();
    OutputCount = 0;
    // Number 0 means no joystick, so the polls stay disabled until one is chosen.
    BaseAddress = 0;
    PropagateAddress();
}
