/*
 * Shows text screens on a character LCD by turning them into a queue of single line changes. In
 * each step TLCD::MachEsJetzt runs the ports, of which the control port carries out at most one
 * command; once the queue is empty, the selected screen is rendered and lines that differ from the
 * shadow copy are queued. A run starts by queueing the set-up and ends by draining the queue.
 * Inserts point straight at input pins, so AttachSources must run again whenever pins or inserts
 * are replaced.
 */
#include "hardware/lcd/LcdDevice.h"

#include "hardware/framework/device/PortDriver.h"
#include "hardware/lcd/LcdDlg.h"
#include "platform/Clock.h"
#include "platform/Filer.h"

#include <QThread>

namespace {

constexpr size_t kRegisterSelectPin = 8;
constexpr size_t kReadWritePin = 9;
constexpr size_t kEnablePin = 10;
// An index into the input port, unlike the three above: the backlight pin follows the eight
// inputs.
constexpr size_t kBacklightPin = 8;
constexpr int kInputCount = 8;
// A screen with the time or date renders again this often while nothing else changes.
constexpr uint32_t kClockRenderMs = 100;
// The pause between two commands sent while a run stops.
constexpr unsigned long kStopPauseMs = 5;

} // namespace

// --- Control port ----------------------------------------------------------------------------

TLCDControlPort::TLCDControlPort()
{
    ClearPins();
    // The order fixes the pin indices: data bits at 0 to 7, then RS, R/W and E at 8 to 10, as the
    // constants above expect.
    for (int i = 0; i < 8; ++i)
        AddPin(QStringLiteral("LCD data %1").arg(i), QStringLiteral("D%1").arg(i), 0.0L, 5.0L,
               false);
    AddPin(QStringLiteral("LCD register select"), QStringLiteral("RS"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("LCD read/write"), QStringLiteral("R/W"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("LCD enable/clk"), QStringLiteral("E"), 0.0L, 5.0L, false);
    SetInput(true);
    Name = QStringLiteral("LCD control");
    Shadow.ClearInserts();
}

void TLCDControlPort::QueueCommand(lcd::TLine kind, uint8_t value, int32_t wait)
{
    Commands.push_back(TOutputCommand{kind, value, wait});
}

// The controller takes over the data lines when E falls, so each byte needs this pair of high and
// low, held for 1 ms each.
void TLCDControlPort::Strobe()
{
    QueueCommand(lcd::TLine::Enable, 1, 1);
    QueueCommand(lcd::TLine::Enable, 0, 1);
}

// Puts the byte on the data lines first and pulses E afterwards; wait is the time between the two.
// One byte makes three queue entries and so takes at least three steps.
void TLCDControlPort::WriteCommand(uint8_t byte, int32_t wait)
{
    QueueCommand(lcd::TLine::Data, byte, wait);
    Strobe();
}

void TLCDControlPort::SetAddress(uint8_t address)
{
    QueueCommand(lcd::TLine::RegisterSelect, 0, 0);
    WriteCommand(uint8_t(lcd::kSetAddress | address), 1);
}

void TLCDControlPort::WriteText(QStringView text)
{
    QueueCommand(lcd::TLine::RegisterSelect, 1, 1);
    // A character above 0xFF does not fit into one byte: U+00E4 goes out as 0xE4, U+20AC as a
    // question mark.
    for (QChar c : text)
        WriteCommand(c.unicode() > 0xFF ? uint8_t('?') : uint8_t(c.unicode()), 0);
}

void TLCDControlPort::InitDisplay()
{
    QueueCommand(lcd::TLine::ReadWrite, 0, 0);
    QueueCommand(lcd::TLine::RegisterSelect, 0, 0);
    // The function set is sent five times, with a longer wait at the first, so that the controller
    // accepts it whatever state it was in.
    WriteCommand(lcd::kFunctionSet, 10);
    for (int i = 0; i < 4; ++i)
        WriteCommand(lcd::kFunctionSet, 1);
    WriteCommand(lcd::kDisplayOff, 1);
    WriteCommand(lcd::kClearDisplay, 1);
    WriteCommand(lcd::kEntryMode, 1);
    WriteCommand(lcd::kDisplayOn, 1);
    // The display is cleared: every line is written again.
    for (QString& line : Shadow.Lines)
        line.resize(0);
}

// A line is queued as an address and its text, so 16 characters cost 4 + 1 + 16 * 3 = 53 commands,
// which skipping an unchanged line saves.
void TLCDControlPort::WriteScreen(TLCDScreen& screen, uint32_t changed)
{
    screen.Render(changed);
    const lcd::TLcdType& type = lcd::LcdType(LcdType);
    const int width = type.Chars;
    for (int i = 0; i < type.Lines && i < kLcdLineCount; ++i) {
        // The rendered lines are wider than any display: the line's text is their start.
        const QStringView text = QStringView(screen.Lines[size_t(i)]).left(width);
        QString& shadow = Shadow.Lines[size_t(i)];
        if (text == shadow)
            continue;
        if (LcdType == lcd::kSplitLineType) {
            // On this type the one line lies in two address ranges of eight characters:
            // "Temperature 21 C" goes out as "Temperat" and "ure 21 C".
            SetAddress(0x00);
            WriteText(text.left(8));
            SetAddress(lcd::kSecondHalfAddress);
            WriteText(text.mid(8, 8));
        } else {
            SetAddress(type.Starts[size_t(i)]);
            WriteText(text);
        }
        // In place: the shadow lines keep their room from the first write on.
        shadow.resize(0);
        // Records what was queued, not what was already sent, so queued commands must not be
        // dropped without emptying the shadow too.
        shadow.append(text);
    }
}

std::optional<TOutputCommand> TLCDControlPort::TakeCommand()
{
    if (Commands.empty())
        return std::nullopt;
    const TOutputCommand command = Commands.front();
    Commands.pop_front();
    return command;
}

void TLCDControlPort::SetControlLine(lcd::TLine line, bool level)
{
    if (BaseAddress < kLcdFirstPortAddress)
        return;
    const uint16_t control = uint16_t(BaseAddress + lcd::kControlOffset);
    PortWriteByte(control, lcd::ControlWithLine(PortReadByte(control), line, level));
}

void TLCDControlPort::WriteBacklight()
{
    if (BaseAddress < kLcdFirstPortAddress)
        return;
    // Both must match: a new address has not received the bit yet, even if the backlight itself
    // did not change.
    if (m_backlightAddress == BaseAddress && m_backlightWritten == Backlight)
        return;
    const uint16_t control = uint16_t(BaseAddress + lcd::kControlOffset);
    PortWriteByte(control, lcd::ControlWithBacklight(PortReadByte(control), Backlight));
    m_backlightAddress = BaseAddress;
    m_backlightWritten = Backlight;
}

// Sets the component's pins in either case, the port only from 0x100 on. Data byte 0x41 raises D0
// and D6 and lowers the other six.
void TLCDControlPort::CarryOut(const TOutputCommand& command)
{
    auto setPin = [this](size_t index, bool level) {
        if (index < Pins.size())
            SetPinDigital(*Pins[index], level);
    };
    const bool level = command.Value != 0;
    switch (command.Kind) {
    case lcd::TLine::Enable:
        SetControlLine(command.Kind, level);
        setPin(kEnablePin, level);
        break;
    case lcd::TLine::RegisterSelect:
        SetControlLine(command.Kind, level);
        setPin(kRegisterSelectPin, level);
        break;
    case lcd::TLine::ReadWrite:
        SetControlLine(command.Kind, level);
        setPin(kReadWritePin, level);
        break;
    case lcd::TLine::Data:
        for (size_t bit = 0; bit < 8; ++bit)
            setPin(bit, (command.Value >> bit) & 1u);
        if (BaseAddress >= kLcdFirstPortAddress)
            PortWriteByte(BaseAddress, command.Value);
        break;
    }
}

void TLCDControlPort::SimStart()
{
    TDInPort::SimStart();
    // Leftovers of the last run must go before InitDisplay queues the set-up. Backlight address 0
    // never equals a port address from 0x100 on, so the next WriteBacklight writes.
    Commands.clear();
    m_wait = TStepDeadline();
    m_backlightAddress = 0;
    InitDisplay();
}

void TLCDControlPort::MachEsJetzt()
{
    if (CommandWaitPending())
        return;
    WriteBacklight();
    const std::optional<TOutputCommand> command = TakeCommand();
    if (!command)
        return;
    CarryOut(*command);
    // Only notes the deadline and returns, so the program is not held up; calls before it has
    // passed do nothing.
    if (command->Wait > 0)
        m_wait.Start(command->Wait);
}

// --- Select and input ports ------------------------------------------------------------------

TLCDSelectScreenPort::TLCDSelectScreenPort()
{
    ClearPins();
    for (int i = 0; i < 8; ++i)
        AddPin(QStringLiteral("Screen select %1").arg(i), QStringLiteral("SC%1").arg(i), 0.0L,
               5.0L, false);
    SetInput(false);
    Name = QStringLiteral("Screen select");
}

// Reads the pins as a binary number: SC0 and SC2 high give 1 + 4 = 5. Eight bits end at 255, a
// valid index for the 256 screens.
int32_t TLCDSelectScreenPort::SelectedScreen() const
{
    int32_t screen = 0;
    for (size_t bit = 0; bit < 8 && bit < Pins.size(); ++bit)
        if (GetPinDigital(*Pins[bit]))
            screen |= 1 << bit;
    return screen;
}

TLCDAnalogPort::TLCDAnalogPort()
{
    ClearPins();
    for (int i = 0; i < kInputCount; ++i)
        AddPin(QStringLiteral("Input %1").arg(i), QStringLiteral("$IN%1").arg(i), 0.0L, 5.0L,
               false);
    AddPin(QStringLiteral("Backlight"), QStringLiteral("BL"), 0.0L, 5.0L, false);
    SetInput(false);
    Name = QStringLiteral("Analogue channels");
}

// --- Device ----------------------------------------------------------------------------------

const TDeviceDescription TLCD::Description{
    .Name = "TLCD",
    .Ports = {ClassEntry<TLCDControlPort>(), ClassEntry<TLCDSelectScreenPort>(),
              ClassEntry<TLCDAnalogPort>()},
    .Prefix = {"LCD"},
    .PaletteName = {"LCD-Display", "LCD display", "LCD"},
    .Caption = {"LCD-Display", "LCD display", "LCD"},
    .HelpContext = 18835,
    .Category = TPaletteCategory::Portzugriffe};

TLCD::TLCD() : Screens(kLcdScreenCount)
{
    Describe(Description);
    Name = QStringLiteral("LCD");
    // The accessors below cast Ports[0], Ports[1] and Ports[2] without a check, so this order must
    // stay.
    Ports.push_back(std::make_unique<TLCDControlPort>());
    Ports.push_back(std::make_unique<TLCDSelectScreenPort>());
    Ports.push_back(std::make_unique<TLCDAnalogPort>());
    for (int n = 0; n < kLcdScreenCount; ++n)
        Screens[size_t(n)].Inserts.front()->Text = QStringLiteral("[#%1]").arg(n);
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

// Defined here, where TLCDDlg is a complete type: the header only declares it, and the unique_ptr
// needs the full type to delete it.
TLCD::~TLCD() = default;

TLCDControlPort& TLCD::Control() const
{
    return static_cast<TLCDControlPort&>(*Ports[0]);
}

TLCDSelectScreenPort& TLCD::Select() const
{
    return static_cast<TLCDSelectScreenPort&>(*Ports[1]);
}

TLCDAnalogPort& TLCD::Inputs() const
{
    return static_cast<TLCDAnalogPort&>(*Ports[2]);
}

// Turns input numbers into pin pointers, or clears them, then collects per screen what its inserts
// use. A number outside 0 to 7 gets no source. The -1 at the end forces a full rendering.
void TLCD::AttachSources(bool attach)
{
    const auto& pins = Inputs().Pins;
    for (TLCDScreen& screen : Screens) {
        for (auto& insert : screen.Inserts) {
            const bool valid = insert->Input >= 0 && insert->Input < kInputCount
                               && size_t(insert->Input) < pins.size();
            insert->Source = attach && valid ? pins[size_t(insert->Input)].get() : nullptr;
        }
    }
    for (size_t n = 0; n < Screens.size() && n < m_screenUses.size(); ++n) {
        uint32_t uses = 0;
        for (const auto& insert : Screens[n].Inserts)
            uses |= insert->Uses();
        m_screenUses[n] = uses;
    }
    m_renderedScreen = -1;
}

// Reports a change once, because the seen values are updated on the way: the caller has to render
// when the result is not 0. Input 3 sets bit 1 << 3 = 8, which counts only if the screen uses it.
// Changes to other inputs are merely remembered, as switching screens renders everything anyway.
uint32_t TLCD::ChangedSinceRender(int32_t screen)
{
    const uint32_t uses = m_screenUses[size_t(screen)];
    uint32_t changed = screen != m_renderedScreen ? kRenderAll : 0;
    const auto& pins = Inputs().Pins;
    for (size_t i = 0; i < m_seenValues.size() && i < pins.size(); ++i) {
        const TPin& pin = *pins[i];
        const Extended value = GetPinValue(pin);
        if (!SamePinValue(value, m_seenValues[i]) || pin.Text != m_seenTexts[i]) {
            m_seenValues[i] = value;
            m_seenTexts[i] = pin.Text;
            changed |= (1u << i) & uses;
        }
    }
    const uint32_t now = Clock().TickCount();
    // The unsigned difference stays right when the tick count wraps past its 32-bit end.
    if ((uses & kUsesClock) && now - m_clockRenderedAt >= kClockRenderMs)
        changed |= kUsesClock;
    m_renderedScreen = screen;
    if (changed & kUsesClock)
        m_clockRenderedAt = now;
    return changed;
}

void TLCD::MachEsJetzt()
{
    if (Ports.size() < 3)
        return;
    TLCDControlPort& control = Control();
    if (control.CommandWaitPending() || AnyPortBusy())
        return;
    const auto& inputs = Inputs().Pins;
    // Taken before the ports run, because the control port writes this flag to the register in its
    // step.
    control.Backlight = inputs.size() > kBacklightPin && GetPinDigital(*inputs[kBacklightPin]);
    for (auto& port : Ports)
        port->MachEsJetzt();
    // The characters sent are formatted here, in the step, as the display needs them; only the
    // inserts whose input, screen or (for a clock) time moved are formatted again.
    if (control.Commands.empty()) {
        // Rendering only with an empty queue keeps it from growing when inputs change faster than
        // the display can follow; states in between are skipped and the latest one is shown.
        const int32_t screen = Select().SelectedScreen();
        if (const uint32_t changed = ChangedSinceRender(screen))
            control.WriteScreen(Screens[size_t(screen)], changed);
    }
}

void TLCD::SimStart()
{
    AttachSources(true);
    m_seenValues.fill(0.0L);
    for (QString& text : m_seenTexts)
        text.clear();
    TIOInterface::SimStart();
}

void TLCD::SimStop()
{
    if (Ports.size() >= 3) {
        TLCDControlPort& control = Control();
        if (ClearOnStop) {
            // Goes behind whatever is still queued. The set-up is 2 + 9 * 3 = 29 commands, which
            // at 5 ms each hold up the stop for about 145 ms on a port.
            control.InitDisplay();
            control.Backlight = false;
        }
        const bool portIo = BaseAddress >= kLcdFirstPortAddress;
        while (std::optional<TOutputCommand> command = control.TakeCommand()) {
            // The display needs its time; without a port nothing is waited for.
            if (portIo)
                QThread::msleep(kStopPauseMs);
            control.WriteBacklight();
            control.CarryOut(*command);
        }
        // Needed when the loop found nothing to send; otherwise address and value already match
        // and nothing is written.
        control.WriteBacklight();
    }
    TIOInterface::SimStop();
    AttachSources(false);
}

int32_t TLCD::GrantPortAccess()
{
    if (BaseAddress < kLcdFirstPortAddress)
        return 0;
    // Covers four addresses from the base on, for example 0x378 to 0x37B.
    return PortDriver().SetPortRangeAccess(BaseAddress, uint16_t(BaseAddress + 3), true);
}

QDialog* TLCD::CreateDialog()
{
    m_dialog = std::make_unique<TLCDDlg>();
    return m_dialog.get();
}

int32_t TLCD::ExecuteDialog()
{
    if (SettingsDialog)
        SettingsDialog->setWindowTitle(QString(Name).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    return TIOInterface::ExecuteDialog();
}

void TLCD::getKonfigData()
{
    TIOInterface::getKonfigData();
    auto* dialog = dynamic_cast<TLCDDlg*>(SettingsDialog);
    if (!dialog)
        return;
    // The dialog edits copies, so the device's screens change only in ApplySettings.
    for (int n = 0; n < kLcdScreenCount; ++n)
        dialog->Screens[size_t(n)].Assign(Screens[size_t(n)]);
    dialog->SetPorts(&Ports);
    dialog->SetAddress(BaseAddress);
    dialog->SetLcdType(Control().LcdType);
    dialog->SetScreen(DialogScreen);
    dialog->SetClearOnStop(ClearOnStop);
}

void TLCD::ApplySettings()
{
    TIOInterface::ApplySettings();
    auto* dialog = dynamic_cast<TLCDDlg*>(SettingsDialog);
    if (!dialog)
        return;
    BaseAddress = dialog->Address();
    for (int n = 0; n < kLcdScreenCount; ++n)
        Screens[size_t(n)].Assign(dialog->Screens[size_t(n)]);
    TLCDControlPort& control = Control();
    const int32_t type = dialog->LcdType();
    // Compared before the new type is stored below; afterwards the difference would be gone.
    if (Running && type != control.LcdType) {
        // Another display: set it up again and write every line.
        control.InitDisplay();
    }
    control.LcdType = type;
    DialogScreen = dialog->Screen();
    ClearOnStop = dialog->ClearOnStop();
    PropagateAddress();
    // The inserts now come from the dialog, so their sources and the uses per screen are worked
    // out again; outside a run the sources are cleared.
    AttachSources(Running);
}

void TLCD::writeToStream(TWriter& writer)
{
    TIOInterface::writeToStream(writer);
    // The values carry no tags, so readFromStream must take them in this same order, all 256
    // screens included.
    writer.WriteInteger(Control().LcdType);
    for (const TLCDScreen& screen : Screens)
        screen.WriteInserts(writer);
    writer.WriteBoolean(ClearOnStop);
    writer.WriteInteger(Reserved);
}

void TLCD::readFromStream(TReader& reader)
{
    TIOInterface::readFromStream(reader);
    Control().LcdType = reader.ReadInteger();
    for (TLCDScreen& screen : Screens)
        screen.ReadInserts(reader);
    ClearOnStop = reader.ReadBoolean();
    Reserved = reader.ReadInteger();
    // The input pins were made anew.
    AttachSources(Running);
}
