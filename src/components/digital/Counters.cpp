/*
 * Steps a count up or down on a falling clock edge and shows it on the Q outputs together with a
 * delayed carry. One Calculate in the base class serves the counters here; their constructors
 * supply only the pins, the largest count and whether the count is kept. Count, PrevClock and
 * Carry pass from one step to the next, so a step settles the new count, updates the outputs, and
 * only then prepares the carry for the following step. Readers are marked due only when the count
 * or the shown carry changed. SaveSettings and LoadSettings carry the count over between runs for
 * counters that keep it.
 */
#include "components/digital/Counters.h"

#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/IniFile.h"

#include <cstdint>

namespace {

constexpr int32_t CounterHelp = 24000;

// Fixed inputs of every counter: clock, reset, direction, the two enables.
constexpr int ClockIn = 0;
constexpr int ResetIn = 1;
constexpr int UpIn = 2;
constexpr int EntIn = 3;
constexpr int EnpIn = 4;
constexpr int LoadIn = 5;
constexpr int FirstDataIn = 6;
constexpr int CarryOut = 0;
constexpr int FirstQOut = 1;

} // namespace

// The sequential base is built first, so the pin counts are ready when the members are set. Five
// outputs give 4 Q bits after the carry; 5 inputs mean no load, while 10 include the load input
// and 4 data inputs.
TBTCounterBase::TBTCounterBase(const TComponentDescription& description, int32_t max,
                               bool keepsCount)
    : TBTSequential(description), m_max(max), m_width(OutputCount - FirstQOut),
      m_loadable(InputCount > LoadIn), m_keepsCount(keepsCount)
{
}

void TBTCounterBase::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawClockMarker(canvas, ClockIn);
    DrawSymbolCaption(canvas, SymbolCaption(), 0);
}

// Sets Count to 0, so LoadSettings has to run after this for a kept count to survive. m_carryShown
// is cleared along with the outputs it mirrors.
void TBTCounterBase::SimReset()
{
    ClearOutputs();
    Count = 0;
    Carry = false;
    m_carryShown = false;
}

void TBTCounterBase::Calculate()
{
    // Inputs are read where they matter only: "U/D", "/ENT" and "/ENP" on a falling edge and
    // at a terminal count; a read has no effect, so the result is that of reading them all.
    const bool clock = GetInputDigital(ClockIn);
    const bool falling = PrevClock && !clock;
    // Updated before the reset and load branches, so an edge that falls while either is active is
    // used up and not counted after its release.
    PrevClock = clock;
    int32_t next = Count;
    // Reset wins over load, and load over counting. Reset and load act in any step where their
    // input reads low, without waiting for a clock edge.
    if (!GetInputDigital(ResetIn)) {
        next = 0;
    } else if (m_loadable && !GetInputDigital(LoadIn)) {
        next = ReadWord(FirstDataIn, m_width);
    } else if (falling && GetInputDigital(EntIn) && GetInputDigital(EnpIn)) {
        // Wide arithmetic: a count taken from the state file may lie anywhere.
        const int64_t stepped = int64_t(Count) + (GetInputDigital(UpIn) ? 1 : -1);
        // With m_max 9, counting up from 9 gives 10 and wraps to 0; counting down from 0 gives -1
        // and wraps to 9. A stored count far outside the range also lands on 0 or m_max if the
        // step leaves it outside.
        next = stepped > m_max ? 0 : stepped < 0 ? m_max : int32_t(stepped);
    }
    const bool counted = next != Count;
    if (counted) {
        // UpdateWord needs both the old and the new count, so Count may be overwritten only
        // afterwards.
        UpdateWord(FirstQOut, m_width, Count, next, m_shown);
        Count = next;
    }
    // Puts out the carry found in the previous step; the new one is computed below. A 4-bit
    // counter going from 14 to 15 writes low here and sets Carry, and the next step writes high.
    SetOutputDigital(CarryOut, Carry);
    // The carry usually changes in a step where the count stands still, so testing the count alone
    // would leave the readers of the carry output unaware of it.
    if (counted || Carry != m_carryShown) {
        m_carryShown = Carry;
        MarkReadersDue();
    }
    // The first test spares the input reads away from both ends of the range. The carry needs the
    // end that matches the direction: m_max counting up, 0 counting down, so a count of 0 with U/D
    // high gives none. EnpIn blocks counting but not the carry.
    Carry = (next == 0 || next == m_max) && GetInputDigital(EntIn)
            && next == (GetInputDigital(UpIn) ? m_max : 0);
}

void TBTCounterBase::SaveSettings(TIniFile& ini, const QString& boardName)
{
    if (m_keepsCount)
        ini.WriteInteger(StateSection(boardName), QStringLiteral("Z"), Count);
}

bool TBTCounterBase::LoadSettings(TIniFile& ini, const QString& boardName, bool)
{
    if (!m_keepsCount)
        return false;
    // A missing entry gives 0. The value is not limited to m_max here; the wide arithmetic in
    // Calculate copes with that.
    Count = ini.ReadInteger(StateSection(boardName), QStringLiteral("Z"), 0);
    // Written at once, because Calculate touches the Q outputs only when the count changes and
    // would otherwise not show the restored value.
    WriteWord(FirstQOut, m_width, Count);
    return true;
}

// --- Members ---------------------------------------------------------------------------------

const TComponentDescription TBTCNT4::Description{
    .Name = "TBTCNT4", .Prefix = {"ZBIN"}, .HelpContext = CounterHelp,
    .TypeName = {"4-bit Zähler", "Counter\r(4 bit)", "Compteur\r4 bits"},
    .Caption = {"Zähler (4)", "Counter (4)", "Compteur (4)"},
    .Inputs = {5}, .Outputs = {5}, .InputNames = "|CK /RST U/D /ENT /ENP",
    .OutputNames = "/RCO Q3..0", .Category = TPaletteCategory::Zaehler};
TBTCNT4::TBTCNT4() : TBTCounterBase(Description, 15, true) {}

const TComponentDescription TBTCNT8::Description{
    .Name = "TBTCNT8", .Prefix = {"Z8BIN"}, .HelpContext = CounterHelp,
    .TypeName = {"8-bit Zähler", "Counter\r(8 bit)", "Compteur\r8 bits"},
    .Caption = {"Zähler (8)", "Counter (8)", "Compteur (8)"},
    .Inputs = {5}, .Outputs = {9}, .InputNames = "|CK /RST U/D /ENT /ENP",
    .OutputNames = "/RCO Q7..0", .Category = TPaletteCategory::Zaehler};
TBTCNT8::TBTCNT8() : TBTCounterBase(Description, 255, true) {}

const TComponentDescription TBTCNT16::Description{
    .Name = "TBTCNT16", .Prefix = {"Z16BIN"}, .HelpContext = CounterHelp,
    .TypeName = {"16-bit Zähler", "Counter\r(16 bit)", "Compteur\r16 bits"},
    .Caption = {"Zähler (16)", "Counter (16)", "Compteur (16)"},
    .Inputs = {5}, .Outputs = {17}, .InputNames = "|CK /RST U/D /ENT /ENP",
    .OutputNames = "/RCO Q15..0", .Category = TPaletteCategory::Zaehler};
// The largest count has to match the Q outputs: 16 of them hold up to 65535.
TBTCNT16::TBTCNT16() : TBTCounterBase(Description, 65535, true) {}

const TComponentDescription TBTCNT4D::Description{
    .Name = "TBTCNT4D", .Prefix = {"ZDEK"}, .HelpContext = CounterHelp,
    .TypeName = {"4-bit Zähler\r(dekade)", "Decade counter\r(4 bit)", "Compteur décade\r4 bits"},
    .Caption = {"Zähler (Dez)", "D-counter", "Compteur-D"},
    .Inputs = {5}, .Outputs = {5}, .InputNames = "|CK /RST U/D /ENT /ENP",
    .OutputNames = "/RCO Q3..0", .Category = TPaletteCategory::Zaehler};
// Four Q outputs could show 15, but the limit of 9 makes the count wrap after ten states.
TBTCNT4D::TBTCNT4D() : TBTCounterBase(Description, 9, true) {}

const TComponentDescription TBTCNTLD::Description{
    .Name = "TBTCNTLD", .Prefix = {"ZDEKL"}, .HelpContext = CounterHelp,
    .TypeName = {"4-bit Zähler\r(dekade, ladbar)", "Decade counter\rwith load",
                 "Compteur décade\ravec chargement"},
    .Caption = {"Zähler, ladbar (Dez)", "Decade counter", "Compteur décade"},
    .Inputs = {10}, .Outputs = {5}, .InputNames = "|CK /RST U/D /ENT /ENP /LD D0..3",
    .OutputNames = "/RCO Q3..0", .Category = TPaletteCategory::Zaehler};
TBTCNTLD::TBTCNTLD() : TBTCounterBase(Description, 9, true) {}

const TComponentDescription TBTCNTL::Description{
    .Name = "TBTCNTL", .Prefix = {"ZBINL"}, .HelpContext = CounterHelp,
    .TypeName = {"4-bit Zähler\r(ladbar)", "Counter\rwith load (4 bit)",
                 "Compteur avec\rchargement 4 bits"},
    .Caption = {"Zähler, ladbar (4)", "Counter (4)", "Compteur (4)"},
    .Inputs = {10}, .Outputs = {5}, .InputNames = "|CK /RST U/D /ENT /ENP /LD D0..3",
    .OutputNames = "/RCO Q3..0", .Category = TPaletteCategory::Zaehler};
TBTCNTL::TBTCNTL() : TBTCounterBase(Description, 15, false) {}

const TComponentDescription TBTCNTL8::Description{
    .Name = "TBTCNTL8", .Prefix = {"Z8BINL"}, .HelpContext = CounterHelp,
    .TypeName = {"8-bit Zähler\r(ladbar)", "Counter (8 bit)\rwith load",
                 "Compteur avec\rchargement 8 bits"},
    .Caption = {"Zähler, ladbar (8)", "Counter (8)", "Compteur (8)"},
    .Inputs = {14}, .Outputs = {9}, .InputNames = "|CK /RST U/D /ENT /ENP /LD D0..7",
    .OutputNames = "/RCO Q7..0", .Category = TPaletteCategory::Zaehler};
// The 14 inputs are the 6 fixed ones and 8 data inputs, as many as there are Q outputs, because
// the load reads m_width pins.
TBTCNTL8::TBTCNTL8() : TBTCounterBase(Description, 255, true) {}

const TComponentDescription TBTCNTL16::Description{
    .Name = "TBTCNTL16", .Prefix = {"Z16BINL"}, .HelpContext = CounterHelp,
    .TypeName = {"16-bit Zähler\r(ladbar)", "Counter (16 bit)\rwith load",
                 "Coumpteur 16 bits\ravec chargement"},
    .Caption = {"Zähler, ladbar (16)", "Counter (16)", "Compteur (16)"},
    .Inputs = {22}, .Outputs = {17}, .InputNames = "|CK /RST U/D /ENT /ENP /LD D0..15",
    .OutputNames = "/RCO Q15..0", .Category = TPaletteCategory::Zaehler};
TBTCNTL16::TBTCNTL16() : TBTCounterBase(Description, 65535, true) {}
