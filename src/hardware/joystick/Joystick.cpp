/*
 * Connects joysticks to the simulation: it finds those that answer, limits how often they are read
 * and turns their state into pin values. The device keeps the joystick number in BaseAddress and
 * passes it to its ports, which poll with their own copy. At run start each port tests its
 * joystick once and stays off for the whole run if there is no answer. The settings dialog works
 * with a list index, which is translated to and from the joystick number.
 */
#include "hardware/joystick/Joystick.h"

#include "core/model/Translator.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/IniFile.h"
#include "platform/Joystick.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"

namespace {

constexpr uint32_t kPollIntervalMs = 25;

} // namespace

// Numbers count from 1 and system slots from 0, so joystick 1 is slot 0. The range tests come
// first and keep an invalid slot from being read; 0, the number for no joystick, is answered with
// false.
bool JoystickAnswers(int32_t number)
{
    IJoystickSystem& system = JoystickSystem();
    TJoystickState state;
    return number > 0 && number <= system.SlotCount() && system.Read(number - 1, state);
}

std::vector<int32_t> PresentJoysticks()
{
    std::vector<int32_t> present;
    for (int32_t n = 1; n <= JoystickSystem().SlotCount(); ++n)
        if (JoystickAnswers(n))
            present.push_back(n);
    return present;
}

void TJoystickPoll::Start(int32_t number)
{
    // Decided once per run: a joystick plugged in later is not noticed until the next start.
    Disabled = !JoystickAnswers(number);
    // Counting from now puts the first read at least 25 ms after the start.
    LastPoll = Clock().TickCount();
}

bool TJoystickPoll::Read(int32_t number, TJoystickState& state)
{
    if (Disabled)
        return false;
    const uint32_t now = Clock().TickCount(); // unsigned: a wrapped counter still counts on
    if (now - LastPoll < kPollIntervalMs)
        return false;
    LastPoll = now;
    JoystickSystem().Read(number - 1, state); // unplugged: the last state stays
    return true;
}

TJoystickAInPort::TJoystickAInPort()
{
    Name = Lang3Q("Joystick-Achsen", "Joystick axes", "Axes joystick");
    ClearPins();
    const char* names[] = {"X", "Y", "Z"};
    const QString descriptions[] = {Lang3Q("X-Achse", "x-axis", "Axe-x"),
                                    Lang3Q("Y-Achse", "y-axis", "Axe-y"),
                                    Lang3Q("Z-Achse", "z-axis", "Axe-Z")};
    for (int i = 0; i < 3; ++i) {
        TPin& pin = AddPin(descriptions[i], QString::fromLatin1(names[i]), -100.0L, 100.0L, true);
        pin.RawMin = 0;
        pin.RawMax = 65535;
    }
    SetInput(true);
}

void TJoystickAInPort::SimStart()
{
    TAInPort::SimStart();
    Poll.Start(BaseAddress);
}

void TJoystickAInPort::MachEsJetzt()
{
    TJoystickState state;
    if (Pins.size() < 3 || !Poll.Read(BaseAddress, state))
        return;
    PinRawToValue(*Pins[0], state.X);
    PinRawToValue(*Pins[1], state.Y);
    // The sign is turned on the scaled value, so this has to follow the conversion of the raw one.
    SetPinValue(*Pins[1], -Pins[1]->Value);
    PinRawToValue(*Pins[2], state.Z);
}

TJoystickDInPort::TJoystickDInPort()
{
    Name = Lang3Q("Joystick-Buttons", "Joystick buttons", "Boutons joystick");
    ClearPins();
    for (int i = 0; i < 4; ++i)
        AddPin(QStringLiteral("Button ") + QString::number(i + 1),
               QStringLiteral("B") + QString::number(i), 0.0L, 5.0L, false);
    SetInput(true);
}

void TJoystickDInPort::SimStart()
{
    TDInPort::SimStart();
    Poll.Start(BaseAddress);
}

void TJoystickDInPort::MachEsJetzt()
{
    TJoystickState state;
    if (Pins.size() < 4 || !Poll.Read(BaseAddress, state))
        return;
    // Bit k belongs to pin k: a button value of 5, binary 0101, sets B0 and B2 to 5 V and the
    // other two to 0 V.
    for (size_t k = 0; k < 4; ++k)
        SetPinValue(*Pins[k], (state.Buttons >> k & 1u) ? 5.0L : 0.0L);
}

const TDeviceDescription TJoystick::Description{
    .Name = "TJoystick",
    .Ports = {ClassEntry<TJoystickAInPort>(), ClassEntry<TJoystickDInPort>()},
    .Prefix = {"JS"}, .PaletteName = {"Joystick"}, .Caption = {"Joystick"},
    .HelpContext = 18775,
    .Category = TPaletteCategory::AllgemeinPC,
    .LegacyNames = {"TBTJoystick"}};

TJoystick::TJoystick()
{
    Describe(Description);
    Name = Lang3Q("Joystick-Interface", "Joystick interface", "Interface joystick");
    Ports.push_back(std::make_unique<TJoystickAInPort>());
    Ports.push_back(std::make_unique<TJoystickDInPort>());
    BuildPinList();
    OutputCount = 0;
    BaseAddress = 0;
    PropagateAddress();
}

void TJoystickDevice::getKonfigData()
{
    TIOInterface::getKonfigData();
    // Filled once per device object and then kept. Both lists grow in step, so an index in one is
    // valid in the other.
    if (JoystickList.isEmpty()) {
        JoystickList << Translate(QStringLiteral("Kein"));
        JoystickNumbers = {0};
        for (int32_t n : PresentJoysticks()) {
            JoystickList << QStringLiteral("Joystick #") + QString::number(n);
            JoystickNumbers.push_back(n);
        }
    }
    // A number that is not in the list, such as that of a joystick that did not answer, shows as
    // entry 0, "Kein".
    m_choice = 0;
    for (size_t i = 0; i < JoystickNumbers.size(); ++i)
        if (JoystickNumbers[i] == BaseAddress)
            m_choice = int32_t(i);
    if (TPropScrollbox* rows = DialogRows())
        rows->AddComboProp(QStringLiteral("Joystick"), m_choice, JoystickList, 130);
}

void TJoystickDevice::ApplySettings()
{
    // The sign is tested before the cast, as a negative index would turn into a huge size_t. With
    // an index outside the list the old number stands.
    if (m_choice >= 0 && size_t(m_choice) < JoystickNumbers.size())
        BaseAddress = uint16_t(JoystickNumbers[size_t(m_choice)]);
    PropagateAddress();
    TIOInterface::ApplySettings();
}

void TJoystickDevice::SimStart()
{
    TIOInterface::SimStart();
    // Number 0 is a deliberate choice of no joystick and gives no warning.
    if (BaseAddress != 0 && !JoystickAnswers(BaseAddress))
        MessageBoxText(Lang3Q("Joystick #%1 antwortet nicht.\n"
                              "Die Simulation läuft ohne den Joystick weiter.",
                              "Joystick #%1 does not answer.\n"
                              "The simulation goes on without the joystick.",
                              "Le joystick #%1 ne répond pas.\n"
                              "La simulation continue sans le joystick.")
                           .arg(BaseAddress),
                       Name, mbOK, mtWarning);
}

void TJoystickDevice::writeToIni(TIniFile& ini, const QString& section)
{
    ini.WriteString(section, QStringLiteral("Name"), Name);
    ini.WriteInteger(section, QStringLiteral("Joystick#"), BaseAddress);
}

void TJoystickDevice::readFromIni(TIniFile& ini, const QString& section)
{
    // Clamped before narrowing: 70000 becomes 65535, where the cast alone would wrap it to 4464, a
    // different number. A missing key gives 0, no joystick.
    BaseAddress = uint16_t(std::clamp(ini.ReadInteger(section, QStringLiteral("Joystick#"), 0),
                                      0, 0xFFFF));
    PropagateAddress();
}
