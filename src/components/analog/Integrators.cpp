/*
 * Integrates, differentiates, counts and delays a value, carrying the state from step to step. The
 * integrator and differentiator work on clock time: a positive sample time puts them on a grid
 * counted from LastCount, otherwise they use the real time between steps. The increment and the
 * delay line ignore clock time and act when their clock input is low after LastClock was high, so
 * Calculate has to store the level at its end. SimReset clears the accumulated values but leaves
 * LastClock as it is.
 */
#include "components/analog/Integrators.h"

#include "components/core/BlockSupport.h"
#include "core/model/FormatVersion.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Canvas.h"
#include "platform/StepClock.h"
#include "platform/Filer.h"

#include <algorithm>

namespace {

// The integrator's and the differentiator's mark in the body.
void PaintMark(TGrundBT& c, TCanvas& canvas, const QString& text, int height, int dx)
{
    const int cx = (c.Body.Left + c.Body.Right) / 2;
    const int cy = (c.Body.Top + c.Body.Bottom) / 2;
    c.DrawMarkText(canvas, cx - dx, cy - 50, height, text);
}

} // namespace

// --- TBTIntegrierer ------------------------------------------------------------------------

const TComponentDescription TBTIntegrierer::Description{
    .Name = "TBTIntegrierer", .Prefix = {"INT"}, .HelpContext = 18485,
    .TypeName = {"Integrierer", "Integral", "Intégrale"}, .Inputs = {2}, .Outputs = {1},
    .InputNames = "E /RST", .OutputNames = "A", .Category = TPaletteCategory::Regler};

TBTIntegrierer::TBTIntegrierer()
{
    Describe(Description);
    SetElementClass(QString());
    Editable = true;
}

void TBTIntegrierer::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    PaintMark(*this, canvas, QStringLiteral("d(+)"), 50, 34);
}

void TBTIntegrierer::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(Sampling.Field(true));
    fields.Add(Value).State(QStringLiteral("Value"), 0);
}

int TBTIntegrierer::EditProperties()
{
    return BlockSupport::EditFields(*this);
}

void TBTIntegrierer::Calculate()
{
    const int64_t now = StepNow();
    if (!GetInputDigital(1)) {
        Value = 0.0L;
        SetOutputValue(0, 0.0L);
        // The time base moves along during reset, so the time spent in reset is not integrated
        // after the release.
        LastCount = now;
        return;
    }
    const Extended ts = Sampling.SampleTime;
    if (ts > 0.0L) {
        if (!BlockSupport::SampleTimeElapsed(LastCount, now, ts))
            return;
        // Rectangle rule with the nominal sample time: an input of 2 and a sample time of 0.1 s
        // add 0.2 per sample, even if the step comes late.
        Value += GetInputValue(0) * ts;
        SetOutputValue(0, Value);
        // One sample per step at most: the grid moves by exactly one sample time.
        LastCount += BlockSupport::TicksOf(ts);
    } else {
        // The present input is taken for the whole interval since the previous step; two steps
        // within one clock tick add 0.
        Value += GetInputValue(0) * BlockSupport::SecondsBetween(LastCount, now);
        SetOutputValue(0, Value);
        LastCount = now;
    }
}

void TBTIntegrierer::SimReset()
{
    LastCount = StepNow();
    Value = 0.0L;
    SetOutputValue(0, 0.0L);
}

// --- TBTDifferenzierer ---------------------------------------------------------------------

const TComponentDescription TBTDifferenzierer::Description{
    .Name = "TBTDifferenzierer", .Prefix = {"DIF"}, .HelpContext = 18490,
    .TypeName = {"Differenzierer", "Differential", "Différentiel"}, .Inputs = {2},
    .Outputs = {1}, .InputNames = "X /RST", .OutputNames = "Y",
    .Category = TPaletteCategory::Regler};

TBTDifferenzierer::TBTDifferenzierer()
{
    Describe(Description);
    SetElementClass(QString());
    Editable = true;
}

void TBTDifferenzierer::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    PaintMark(*this, canvas, QStringLiteral("dx/dt"), 44, 40);
}

void TBTDifferenzierer::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(Sampling.Field(true));
    fields.Add(Filter.Field()).Since(FormatVersion::kPrintSettings);
}

int TBTDifferenzierer::EditProperties()
{
    return BlockSupport::EditFields(*this);
}

void TBTDifferenzierer::Calculate()
{
    if (!GetInputDigital(1)) {
        // A low /RST repeats the full reset at every step, so the time base follows the clock
        // until the release. Whatever is added to SimReset also takes effect here.
        SimReset();
        return;
    }
    const Extended x = GetInputValue(0);
    const int64_t now = StepNow();
    const Extended dt = BlockSupport::SecondsBetween(LastCount, now);
    // The filter is stepped before the early returns below, so it sees the input of this step even
    // when no sample is due. Moved behind them, it would get only the sampled inputs.
    const Extended xf = Filter.Step(x);
    const Extended ts = Sampling.SampleTime;
    if (ts > 0.0L) {
        // The due time is a multiple of the sample time from a fixed base, so late steps do not
        // shift the grid: with 0.01 s, samples are due 0.01, 0.02, 0.03 s after LastCount.
        if (dt < ts * SampleCount)
            return;
        SetOutputValue(0, (xf - LastInput) / ts);
        LastInput = xf;
        // SampleCount starts at 1, so it reaches 1000 after 999 samples. With 0.01 s the base then
        // moves by 9.99 s, and sample 1 of the new base is due where sample 1000 of the old one
        // was. The conversion to clock ticks is thus made once per 999 samples instead of at each
        // one.
        if (++SampleCount >= SamplesPerBase) {
            // Move the base by the samples taken since it; the grid stays where it was.
            LastCount += BlockSupport::TicksOf((SampleCount - 1) * ts);
            SampleCount = 1;
        }
    } else {
        // Two steps within one clock tick give no difference quotient: keep the output.
        if (dt <= 0.0L)
            return;
        SetOutputValue(0, (xf - LastInput) / dt);
        LastInput = xf;
        LastCount = now;
    }
}

void TBTDifferenzierer::SimReset()
{
    LastCount = StepNow();
    SampleCount = 1;
    LastInput = 0.0L;
    SetOutputValue(0, 0.0L);
    Filter.Reset();
}

// --- TBT_Inkretment ------------------------------------------------------------------------

const TComponentDescription TBT_Inkretment::Description{
    .Name = "TBT_Inkretment", .Prefix = {"INC"}, .HelpContext = 18426,
    .TypeName = {"Inkrementation", "Incrementation", "Incrémentation"}, .Caption = {"INC"},
    .Inputs = {5}, .Outputs = {1}, .InputNames = "INC U/D |CLK /RST RES", .OutputNames = "Z",
    .Category = TPaletteCategory::Sonstige};

TBT_Inkretment::TBT_Inkretment()
{
    Describe(Description);
    SetElementClass(QString());
}

void TBT_Inkretment::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawSymbolCaption(canvas, SymbolCaption(), SymbolColor);
}

void TBT_Inkretment::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(Z).State(QStringLiteral("Z"));
}

void TBT_Inkretment::Calculate()
{
    const Extended inc = GetInputValue(0);
    const bool up = GetInputDigital(1);
    const bool clk = GetInputDigital(2);
    // The reset goes before the clock, and LastClock is still updated below, so an edge during
    // reset is not made up for after the release. Otherwise a falling edge with Z = 10 and INC =
    // 2.5 gives 12.5 with U/D high and 7.5 with it low.
    if (!GetInputDigital(3))
        Z = GetInputValue(4);
    else if (!clk && LastClock)
        Z = up ? Z + inc : Z - inc;
    SetOutputValue(0, Z);
    LastClock = clk;
}

void TBT_Inkretment::SimReset()
{
    // The output is not written here; Calculate sets it from Z at every step.
    Z = 0.0L;
}

// --- TBT_AnalogDelay -----------------------------------------------------------------------

const TComponentDescription TBT_AnalogDelay::Description{
    .Name = "TBT_AnalogDelay", .Prefix = {"ADL"}, .HelpContext = 18427,
    .TypeName = {"Analogverzögerung", "Analogue delay", "Délai analogique"}, .Caption = {"ADL"},
    .Inputs = {2}, .Outputs = {1}, .InputNames = "IN |CLK", .OutputNames = "OUT",
    .Category = TPaletteCategory::Sonstige};

TBT_AnalogDelay::TBT_AnalogDelay()
{
    Describe(Description);
    SetElementClass(QString());
    Editable = true;
    RebuildCells();
}

// Cells has to be rebuilt after any change of DelayLength, because Calculate takes the ring size
// from Cells and not from DelayLength. A length of 0 becomes 1, so the ring has at least one cell.
void TBT_AnalogDelay::RebuildCells()
{
    DelayLength = std::clamp(DelayLength, MinDelay, MaxDelay);
    Cells.assign(static_cast<size_t>(DelayLength), 0.0L);
    NextCell = 0;
}

void TBT_AnalogDelay::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawSymbolCaption(canvas, SymbolCaption(), SymbolColor);
}

void TBT_AnalogDelay::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(DelayLength, TStreamKind::Integer)
        .Spin(Translate(QStringLiteral("Verzögerung")) + QStringLiteral(" [x CLK]"), MinDelay,
              MaxDelay);
}

void TBT_AnalogDelay::ReadData(TReader& reader, uint8_t version)
{
    TGrundBT::ReadData(reader, version);
    // A stored length outside the ring's range is brought into it.
    RebuildCells();
}

int TBT_AnalogDelay::EditProperties()
{
    const int result = BlockSupport::EditFields(*this);
    // Runs whatever the result of the dialog, so the stored values are cleared even if the length
    // has not changed.
    RebuildCells();
    return result;
}

void TBT_AnalogDelay::Calculate()
{
    const bool clk = GetInputDigital(1);
    if (!clk && LastClock && !Cells.empty()) {
        // The cell is read before it is overwritten, so it still holds the input of one full round
        // ago. With a length of 3, the first three edges put out 0 and the fourth puts out the
        // input of the first. The empty test above keeps the modulo from dividing by zero.
        const size_t cell = static_cast<size_t>(NextCell) % Cells.size();
        SetOutputValue(0, Cells[cell]);
        Cells[cell] = GetInputValue(0);
        NextCell = static_cast<int32_t>((cell + 1) % Cells.size());
    }
    LastClock = clk;
}

void TBT_AnalogDelay::SimReset()
{
    std::fill(Cells.begin(), Cells.end(), 0.0L);
    NextCell = 0;
}
