/*
 * Drives the counter through two ports on one COM port: one turns pin values into short commands
 * ending in CR, the other gathers the answer bytes into lines. In each step with an open port the
 * control side sends what has changed and then asks for a display, and the data side reads what
 * has arrived so far. The two share no variables here; the request at the end of one port's step
 * is what brings the lines the other takes apart.
 */
#include "hardware/instruments/Bk1856D.h"

#include "hardware/instruments/SerialInstrument.h"
#include "hardware/framework/kit/MeterText.h"
#include "platform/Filer.h"
#include "platform/ValueText.h"

#include <algorithm>
#include <cmath>

namespace {

// Indices into Pins, so their order must match the AddPin calls of the TControlPort constructor.
enum { kGate, kMode, kHold, kRemote };
// A display line is 14 characters; a longer run without CR is garbage.
constexpr qsizetype kMaxLine = 64;

} // namespace

TControlPort::TControlPort()
{
    Name = QStringLiteral("CONTROL");
    AddPin(QStringLiteral("GATE"), QStringLiteral("GT"), 0.0L, 3.0L, false);
    AddPin(QStringLiteral("MODE"), QStringLiteral("MOD"), 0.0L, 2.0L, false);
    AddPin(QStringLiteral("/HOLD"), QStringLiteral("/HLD"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("REMOTE"), QStringLiteral("RM"), 0.0L, 5.0L, false);
    SetInput(false);
}

// The wait after the write spaces out commands that follow each other within one step.
void TControlPort::Command(const char* text)
{
    WriteText(*this, text);
    Wait(100);
}

// Remote mode comes first, because mode, gate and hold are sent only while it is on. With it off,
// changes on those pins stay unsent until it is switched on.
void TControlPort::MachEsJetzt()
{
    if (!PortOpen(*this))
        return;
    TPin& remote = *Pins[kRemote];
    const bool changed = LevelToSend(remote);
    if (changed)
        Command(remote.SentState ? "R1\r" : "R0\r");
    if (remote.SentState) {
        // A value is rounded and limited, written back into its pin and sent once.
        const auto setting = [&](TPin& pin, int64_t max) -> std::optional<int64_t> {
            // A change of the remote level sends mode and gate again even when their pins have not
            // moved.
            if (!changed && GetPinValue(pin) == pin.SentValue)
                return std::nullopt;
            const int64_t value = std::clamp<int64_t>(GetPinRounded(pin), 0, max);
            // The written-back value equals SentValue in the next step, so a fractional or
            // excessive input is not sent over and over. A GATE of 7 becomes 3 and goes out once
            // as "G3".
            SetPinValue(pin, Extended(value));
            pin.SentValue = Extended(value);
            return value;
        };
        if (const std::optional<int64_t> mode = setting(*Pins[kMode], 4)) {
            // One command for each mode 0 to 4; the limit of 4 passed above keeps the index inside
            // this table.
            static const char* const modes[] = {"F0\r", "F2\r", "F3\r", "F4\r", "F5\r"};
            Command(modes[*mode]);
        }
        if (const std::optional<int64_t> gate = setting(*Pins[kGate], 3)) {
            // The closing zero is needed because Command takes a C string.
            const char command[] = {'G', char('0' + *gate), '\r', '\0'};
            Command(command);
        }
        TPin& hold = *Pins[kHold];
        // The pin is active low, so a high level sends H0 and a low level H1.
        if (LevelToSend(hold))
            Command(hold.SentState ? "H0\r" : "H1\r");
    }
    Command("D0\r");
}

TDataPort::TDataPort()
{
    Name = QStringLiteral("DATA");
    AddPin(QStringLiteral("VALUE"), QStringLiteral("V"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("$DATA"), QStringLiteral("$D"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("$UNIT"), QStringLiteral("$U"), 0.0L, 5.0L, false);
    SetInput(true);
}

// Drops a partial line left from the previous run, which would otherwise be joined to the first
// answer.
void TDataPort::SimStart()
{
    TSerialPort::SimStart();
    m_line.clear();
}

void TDataPort::MachEsJetzt()
{
    if (!PortOpen(*this))
        return;
    // A line may arrive over several steps; m_line keeps the beginning until CR completes it.
    // Characters beyond kMaxLine are dropped, but the CR still ends the line.
    ReadWaitingBytes(*this, [this](char c) {
        if (c == '\r') {
            Handle(m_line);
            m_line.clear();
        } else if (m_line.size() < kMaxLine) {
            m_line.append(c);
        }
        return true;
    });
}

// Splits by position: characters 0 to 9 are the number, 10 to 13 the unit. A shorter line gives a
// shorter or empty unit.
void TDataPort::Handle(const QByteArray& line)
{
    const QByteArray data = line.left(10);
    const QByteArray unit = line.mid(10, 4);
    Pins[1]->Text = QString::fromLatin1(data);
    Pins[2]->Text = QString::fromLatin1(unit);
    SetPinValue(*Pins[1], 0.0L);
    SetPinValue(*Pins[2], 0.0L);
    const std::optional<Extended> value = TextValue(QString::fromLatin1(data));
    // Text that is not a number leaves VALUE at its last reading, while the two text pins already
    // show the new line.
    if (value)
        SetPinValue(*Pins[0], *value * PrefixFactor(TrimText(unit.toStdString())));
}

const TDeviceDescription TBK1856D::Description{
    .Name = "TBK1856D",
    .Ports = {ClassEntry<TControlPort>(), ClassEntry<TDataPort>()},
    .Prefix = {"BKP-"},
    .PaletteName = {"BK PRECISION\r1856D"},
    .Caption = {"BKP 1856D"},
    .Category = TPaletteCategory::AndereHersteller};

TBK1856D::TBK1856D()
{
    Describe(Description);
    Name = QStringLiteral("BK 1856D");
    SetLine({.Dtr = std::nullopt, .Multimeter = true, .ClosePort = true, .IntegerComNumber = true});
    BaseAddress = 0;
    Ports.push_back(std::make_unique<TControlPort>());
    Ports.push_back(std::make_unique<TDataPort>());
    BuildPinList();
    PropagateAddress();
}
