/*
 * Steps, draws and stores shift registers that move either way, with or without parallel load.
 * Each step outside reset either samples the serial and parallel inputs or, on a falling clock
 * edge, shifts by one place using the samples already held. An active load then overrides the
 * result, and the outputs are written only if the word changed. Contents mirrors the outputs, so
 * reset and loading from the state file set both. The sized classes differ just in their
 * descriptions, from which the base derives width and loadability.
 */
#include "components/digital/ShiftRegisters.h"

#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/IniFile.h"

#include <cstdint>

namespace {

constexpr int32_t ShiftRegisterHelp = 26000;
// Positions follow InputNames in the descriptions; inputs from ShiftLoadIn on exist on the
// loadable members only.
constexpr int ShiftClockIn = 0;
constexpr int ShiftResetIn = 1;
constexpr int LeftIn = 2; // "L/R": high shifts towards the most significant bit
constexpr int DlIn = 3;
constexpr int DrIn = 4;
constexpr int ShiftLoadIn = 5;
constexpr int ShiftFirstDataIn = 6;

} // namespace

// Loadability is read off the input count: 5 inputs end at "DR" and give false, while 10, 14 or 22
// reach past index 5 and give true.
TBTShiftRegisterBase::TBTShiftRegisterBase(const TComponentDescription& description)
    : TBTSequential(description), m_width(OutputCount), m_loadable(InputCount > ShiftLoadIn)
{
}

void TBTShiftRegisterBase::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawClockMarker(canvas, ShiftClockIn);
    DrawSymbolCaption(canvas, SymbolCaption(), 0);
}

void TBTShiftRegisterBase::SimReset()
{
    // Clearing the samples as well keeps bits taken in an earlier run from being shifted or loaded
    // into the new one.
    ClearOutputs();
    Contents = 0;
    SampleL = false;
    SampleR = false;
    ParallelSample = 0;
}

void TBTShiftRegisterBase::Calculate()
{
    const bool clock = GetInputDigital(ShiftClockIn);
    const bool run = GetInputDigital(ShiftResetIn);
    const bool left = GetInputDigital(LeftIn);
    const bool dl = GetInputDigital(DlIn);
    const bool dr = GetInputDigital(DrIn);
    // "/LD" is low-active and acts on its level, without waiting for an edge. Testing m_loadable
    // first keeps members with five inputs from reading a pin they do not have.
    const bool load = m_loadable && !GetInputDigital(ShiftLoadIn);
    const int n = m_width;

    int32_t next = Contents;
    if (!run) {
        next = 0; // nothing is sampled while reset is active
    } else if (clock || !PrevClock) {
        // Reached on every step outside reset except a falling edge. On the edge itself the inputs
        // are not sampled, because a neighbour on the same clock may already have shifted; the bit
        // from the step before is used instead.
        SampleL = dl;
        SampleR = dr;
        if (m_loadable)
            ParallelSample = ReadWord(ShiftFirstDataIn, n);
    } else if (left) {
        // The mask drops the bit pushed out at the top. With n = 4, Contents = 9 and SampleL set:
        // 9 << 1 = 18, 18 & 15 = 2, and the new low bit makes 3.
        const uint32_t mask = (uint32_t(1) << n) - 1u;
        next = int32_t(((uint32_t(Contents) << 1) & mask) | (SampleL ? 1u : 0u));
    } else {
        // Halving drops the lowest bit, and the sampled bit enters at the top. With n = 4,
        // Contents = 9 and SampleR set: 4 + 8 = 12.
        next = Contents / 2 + (SampleR ? int32_t(1) << (n - 1) : 0);
    }
    if (load) // wins over reset: the sample of the last step before the reset
        next = ParallelSample;
    if (next != Contents) {
        WriteWord(0, n, next);
        Contents = next;
    }
    // Kept up to date in reset too, so that the falling-edge test compares with the step directly
    // before.
    PrevClock = clock;
}

void TBTShiftRegisterBase::SaveSettings(TIniFile& ini, const QString& boardName)
{
    // Only the shown word is stored; the serial and parallel samples are not part of the saved
    // state.
    ini.WriteInteger(StateSection(boardName), QStringLiteral("State"), Contents);
}

bool TBTShiftRegisterBase::LoadSettings(TIniFile& ini, const QString& boardName, bool)
{
    Contents = ini.ReadInteger(StateSection(boardName), QStringLiteral("State"), 0);
    // Puts the restored word on the pins directly, since Calculate writes only when the word
    // changes.
    WriteWord(0, m_width, Contents);
    return true;
}

// --- Members ---------------------------------------------------------------------------------

const TComponentDescription TBTSREG::Description{
    .Name = "TBTSREG", .Prefix = {"SR-"}, .HelpContext = ShiftRegisterHelp,
    .TypeName = {"Schieberegister\r(4 bit)", "Shift register\r(4 bit)",
                 "Reg. à décalage\r(4)"},
    .Caption = {"Shift (4)"}, .Inputs = {5}, .Outputs = {4},
    .InputNames = "|CK /RST L/R DL DR", .OutputNames = "Q3..0",
    .Category = TPaletteCategory::Schieberegister};
TBTSREG::TBTSREG() : TBTShiftRegisterBase(Description) {}

const TComponentDescription TBTSREG8::Description{
    .Name = "TBTSREG8", .Prefix = {"SR8-"}, .HelpContext = ShiftRegisterHelp,
    .TypeName = {"Schieberegister\r(8 bit)", "Shift register\r(8 bit)",
                 "Reg. à décalage\r(8)"},
    .Caption = {"Shift (8)"}, .Inputs = {5}, .Outputs = {8},
    .InputNames = "|CK /RST L/R DL DR", .OutputNames = "Q7..0",
    .Category = TPaletteCategory::Schieberegister};
TBTSREG8::TBTSREG8() : TBTShiftRegisterBase(Description) {}

const TComponentDescription TBTSREG16::Description{
    .Name = "TBTSREG16", .Prefix = {"SR16-"}, .HelpContext = ShiftRegisterHelp,
    .TypeName = {"Schieberegister\r(16 bit)", "Shift register\r(16 bit)",
                 "Reg. à décalage\r(16)"},
    .Caption = {"Shift (16)"}, .Inputs = {5}, .Outputs = {16},
    .InputNames = "|CK /RST L/R DL DR", .OutputNames = "Q15..0",
    .Category = TPaletteCategory::Schieberegister};
TBTSREG16::TBTSREG16() : TBTShiftRegisterBase(Description) {}

// Loadable members have six control inputs before the data, so Inputs is the width plus 6: 10 for
// 4 bits, 14 for 8 and 22 for 16.
const TComponentDescription TBTSREGL::Description{
    .Name = "TBTSREGL", .Prefix = {"SRL-"}, .HelpContext = ShiftRegisterHelp,
    .TypeName = {"Schieberegister\r(4 bit, ladbar)", "Shift register\rwith load (4 bit)",
                 "Reg. à décalage\ravec charg. (4)"},
    .Caption = {"Shift (4)"}, .Inputs = {10}, .Outputs = {4},
    .InputNames = "|CK /RST L/R DL DR /LD D0..3", .OutputNames = "Q3..0",
    .Category = TPaletteCategory::Schieberegister};
TBTSREGL::TBTSREGL() : TBTShiftRegisterBase(Description) {}

const TComponentDescription TBTSREGL8::Description{
    .Name = "TBTSREGL8", .Prefix = {"SRL8-"}, .HelpContext = ShiftRegisterHelp,
    .TypeName = {"Schieberegister\r(8 bit, ladbar)", "Shift register\rwith load (8 bit)",
                 "Reg. à décalage\ravec charg.(8)"},
    .Caption = {"Shift (8)"}, .Inputs = {14}, .Outputs = {8},
    .InputNames = "|CK /RST L/R DL DR /LD D0..7", .OutputNames = "Q7..0",
    .Category = TPaletteCategory::Schieberegister};
TBTSREGL8::TBTSREGL8() : TBTShiftRegisterBase(Description) {}

const TComponentDescription TBTSREGL16::Description{
    .Name = "TBTSREGL16", .Prefix = {"SRL16-"}, .HelpContext = ShiftRegisterHelp,
    .TypeName = {"Schieberegister\r(16 Bit, ladbar)", "Shift register\rwith load (16 bit)",
                 "Reg. à décalage\ravec charg. (16)"},
    .Caption = {"Shift (16)"}, .Inputs = {22}, .Outputs = {16},
    .InputNames = "|CK /RST L/R DL DR /LD D0..15", .OutputNames = "Q15..0",
    .Category = TPaletteCategory::Schieberegister};
TBTSREGL16::TBTSREGL16() : TBTShiftRegisterBase(Description) {}
