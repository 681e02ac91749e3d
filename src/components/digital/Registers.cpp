/*
 * Steps, draws and stores clocked registers and transparent latches of 2 to 16 bits. A word
 * travels from the data inputs through ReadWord to Value and through WriteWord to the outputs;
 * edge registers park it in Sampled on the way, latches pass it on in the same step. Value mirrors
 * the word on the outputs, and a step writes them only on a change, so code that sets Value
 * elsewhere must set the outputs too. The sized classes add just a description, whose output count
 * becomes the width.
 */
#include "components/digital/Registers.h"

#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/IniFile.h"

namespace {

constexpr int32_t RegisterHelp = 25000;
// Pin positions follow the order of InputNames in the descriptions below, "/RST", clock, then "D0"
// onwards; reordering the names means changing these as well.
constexpr int RegResetIn = 0;
constexpr int RegClockIn = 1;
constexpr int RegFirstDataIn = 2;

} // namespace

// --- TBTRegisterBase -------------------------------------------------------------------------

TBTRegisterBase::TBTRegisterBase(const TComponentDescription& description, bool edgeTriggered)
    : TBTSequential(description), m_width(OutputCount), m_edgeTriggered(edgeTriggered)
{
}

void TBTRegisterBase::Paint(TCanvas& canvas)
{
    // The base draws first, so that the clock marker and caption land on top of the symbol.
    // Latches get no marker because they react to the level.
    TGrundBT::Paint(canvas);
    if (m_edgeTriggered)
        DrawClockMarker(canvas, RegClockIn);
    DrawSymbolCaption(canvas, SymbolCaption(), 0);
}

// --- TBTEdgeRegister -------------------------------------------------------------------------

void TBTEdgeRegister::SimReset()
{
    // Outputs and Value are cleared together: with Value at 0 and old levels on the pins,
    // Calculate would see no change and leave them there. Clearing Sampled makes a falling edge
    // before the first rising one show 0.
    ClearOutputs();
    Value = 0;
    Sampled = 0;
}

// With reset high and 5 on the data inputs, the rising edge puts 5 in Sampled and leaves the
// outputs alone; the next falling edge makes it Value and writes it. Data changes between the two
// edges have no effect. Reset clears Value at once, whatever the clock does, but leaves Sampled as
// it is.
void TBTEdgeRegister::Calculate()
{
    const bool run = GetInputDigital(RegResetIn);
    const bool clock = GetInputDigital(RegClockIn);
    int32_t next = Value;
    if (!run)
        next = 0; // nothing is sampled while reset is active
    else if (clock && !PrevClock)
        Sampled = ReadWord(RegFirstDataIn, m_width);
    else if (!clock && PrevClock)
        next = Sampled;
    if (next != Value) {
        WriteWord(0, m_width, next);
        Value = next;
    }
    // Updated during reset too, so an edge that passes while reset is active is not taken for a
    // new one after release.
    PrevClock = clock;
}

void TBTEdgeRegister::SaveSettings(TIniFile& ini, const QString& boardName)
{
    const QString section = StateSection(boardName);
    // Both words are stored because they differ between a rising and a falling edge: Value is
    // still shown while Sampled waits for its turn.
    ini.WriteInteger(section, QStringLiteral("State"), Value);
    ini.WriteInteger(section, QStringLiteral("StateInternal"), Sampled);
}

bool TBTEdgeRegister::LoadSettings(TIniFile& ini, const QString& boardName, bool)
{
    const QString section = StateSection(boardName);
    Value = ini.ReadInteger(section, QStringLiteral("State"), 0);
    Sampled = ini.ReadInteger(section, QStringLiteral("StateInternal"), 0);
    // The outputs are written here because the next step would find Value unchanged and skip them.
    WriteWord(0, m_width, Value);
    return true;
}

// --- TBTLatch --------------------------------------------------------------------------------

void TBTLatch::SimReset()
{
    ClearOutputs();
    Value = 0;
}

// Reset wins over the clock. With the clock low neither branch runs, next keeps Value, and the
// outputs hold; no earlier clock level is needed.
void TBTLatch::Calculate()
{
    int32_t next = Value;
    if (!GetInputDigital(RegResetIn))
        next = 0;
    else if (GetInputDigital(RegClockIn))
        next = ReadWord(RegFirstDataIn, m_width);
    if (next != Value) {
        WriteWord(0, m_width, next);
        Value = next;
    }
}

void TBTLatch::SaveSettings(TIniFile& ini, const QString& boardName)
{
    ini.WriteInteger(StateSection(boardName), QStringLiteral("State"), Value);
}

bool TBTLatch::LoadSettings(TIniFile& ini, const QString& boardName, bool)
{
    Value = ini.ReadInteger(StateSection(boardName), QStringLiteral("State"), 0);
    // As in the edge register, the restored word must reach the pins here, not in the next step.
    WriteWord(0, m_width, Value);
    return true;
}

// --- Members ---------------------------------------------------------------------------------

const TComponentDescription TBTREG2::Description{
    .Name = "TBTREG2", .Prefix = {"2REG"}, .HelpContext = RegisterHelp,
    .TypeName = {"2-bit Register", "Register (2 bit)", "Registre (2 bits)"},
    .Caption = {"Regist.(2)"}, .Inputs = {4}, .Outputs = {2},
    .InputNames = "/RST |CK D0..1", .OutputNames = "Q1..0",
    .Category = TPaletteCategory::Register};
TBTREG2::TBTREG2() : TBTEdgeRegister(Description) {}

const TComponentDescription TBTREG4::Description{
    .Name = "TBTREG4", .Prefix = {"4REG"}, .HelpContext = RegisterHelp,
    .TypeName = {"4-bit Register", "Register (4 bit)", "Registre (4 bits)"},
    .Caption = {"Register (4)"}, .Inputs = {6}, .Outputs = {4},
    .InputNames = "/RST |CK D0..3", .OutputNames = "Q3..0",
    .Category = TPaletteCategory::Register};
TBTREG4::TBTREG4() : TBTEdgeRegister(Description) {}

const TComponentDescription TBTREG8::Description{
    .Name = "TBTREG8", .Prefix = {"8REG"}, .HelpContext = RegisterHelp,
    .TypeName = {"8-bit Register", "Register (8 bit)", "Registre 8 bits"},
    .Caption = {"Register (8)", "Register (8)", "Registre (8)"}, .Inputs = {10}, .Outputs = {8},
    .InputNames = "/RST |CK D0..7", .OutputNames = "Q7..0",
    .Category = TPaletteCategory::Register};
TBTREG8::TBTREG8() : TBTEdgeRegister(Description) {}

// Inputs must be two more than Outputs, for reset and clock: here 18 = 2 + 16, so ReadWord covers
// inputs 2 to 17.
const TComponentDescription TBTREG16::Description{
    .Name = "TBTREG16", .Prefix = {"16REG"}, .HelpContext = RegisterHelp,
    .TypeName = {"16-bit Register", "Register (16 bit)", "Registre 16 bits"},
    .Caption = {"Register (16)", "Register (16)", "Registre (16)"}, .Inputs = {18}, .Outputs = {16},
    .InputNames = "/RST |CK D0..15", .OutputNames = "Q15..0",
    .Category = TPaletteCategory::Register};
TBTREG16::TBTREG16() : TBTEdgeRegister(Description) {}

// The latches keep the pin layout of the registers, so both kinds share the same pin constants.
const TComponentDescription TBTREG2_T::Description{
    .Name = "TBTREG2_T", .Prefix = {"2LAT"}, .HelpContext = RegisterHelp,
    .TypeName = {"2-bit Latch", "Latch (2-bit)", "Latch (2 bits)"},
    .Caption = {"Latch (2)"}, .Inputs = {4}, .Outputs = {2},
    .InputNames = "/RST CK D0..1", .OutputNames = "Q1..0",
    .Category = TPaletteCategory::Register};
TBTREG2_T::TBTREG2_T() : TBTLatch(Description) {}

const TComponentDescription TBTREG4_T::Description{
    .Name = "TBTREG4_T", .Prefix = {"4LAT"}, .HelpContext = RegisterHelp,
    .TypeName = {"4-bit Latch", "Latch (4-bit)", "Latch 4 bits"},
    .Caption = {"Latch (4)"}, .Inputs = {6}, .Outputs = {4},
    .InputNames = "/RST CK D0..3", .OutputNames = "Q3..0",
    .Category = TPaletteCategory::Register};
TBTREG4_T::TBTREG4_T() : TBTLatch(Description) {}

const TComponentDescription TBTREG8_T::Description{
    .Name = "TBTREG8_T", .Prefix = {"8LAT"}, .HelpContext = RegisterHelp,
    .TypeName = {"8-bit Latch", "Latch (8-bit)", "Latch 8 bits"},
    .Caption = {"Latch (8)"}, .Inputs = {10}, .Outputs = {8},
    .InputNames = "/RST CK D0..7", .OutputNames = "Q7..0",
    .Category = TPaletteCategory::Register};
TBTREG8_T::TBTREG8_T() : TBTLatch(Description) {}

const TComponentDescription TBTREG16_T::Description{
    .Name = "TBTREG16_T", .Prefix = {"16LAT"}, .HelpContext = RegisterHelp,
    .TypeName = {"16-bit Latch", "Latch (16-bit)", "Latch (16 bits)"},
    .Caption = {"Latch (16)"}, .Inputs = {18}, .Outputs = {16},
    .InputNames = "/RST CK D0..15", .OutputNames = "Q15..0",
    .Category = TPaletteCategory::Register};
TBTREG16_T::TBTREG16_T() : TBTLatch(Description) {}
