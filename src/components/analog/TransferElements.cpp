/*
 * Computes three time-dependent control elements step by step from clock readings. Each Calculate
 * takes the time since LastCount, or the fixed sample time, advances its state by it, sets output
 * 0 and moves LastCount on. A step that comes before the sample time has elapsed leaves state and
 * output alone. SimReset must run before the first step, since it sets LastCount to the present
 * clock reading. The base class supplies the sample-time field, the dialog and the curve drawing.
 */
#include "components/analog/TransferElements.h"

#include "components/core/BlockSupport.h"
#include "core/model/SettingsFields.h"
#include "platform/Canvas.h"
#include "platform/StepClock.h"
#include "platform/Colors.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"

#include <vector>

namespace {
// Limits v to the range -limit .. limit; limit must not be negative.
Extended Bounded(Extended v, Extended limit)
{
    if (v > limit)
        return limit;
    if (v < -limit)
        return -limit;
    return v;
}
} // namespace

// --- TBTTransferElement --------------------------------------------------------------------

TBTTransferElement::TBTTransferElement(const TComponentDescription& description)
{
    Describe(description);
    SetElementClass(QString());
    Editable = true;
}

void TBTTransferElement::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(Sampling.Field(true));
}

int TBTTransferElement::EditProperties()
{
    return BlockSupport::EditFields(*this);
}

// The points are offsets from the symbol's centre with y growing downwards. The frame spans -40 ..
// 40 across and -54 .. 26 down, so a curve has to stay within these offsets to lie inside it.
void TBTTransferElement::PaintCurve(TCanvas& canvas,
                                    std::initializer_list<std::pair<int, int>> points)
{
    TGrundBT::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    std::vector<QPoint> curve;
    curve.reserve(points.size());
    for (const auto& [dx, dy] : points)
        curve.emplace_back(cx + dx, cy + dy);
    canvas.Pen.Color = clRed;
    canvas.Pen.Width = 2;
    canvas.Pen.Style = Qt::SolidLine;
    // Without a fill the rectangle drawn after the curve leaves the curve visible. The solid brush
    // is set again at the end for whatever is painted next.
    canvas.Brush.Style = Qt::NoBrush;
    canvas.Polyline(curve);
    canvas.Pen.Color = clBlack;
    canvas.Rectangle(cx - 40, cy - 54, cx + 40, cy + 26);
    canvas.Brush.Style = Qt::SolidPattern;
}

// --- PT1 and DT1 ----------------------------------------------------------------------------

void TBTOneStateElement::SimReset()
{
    // Starting the time base at the present reading keeps the time before the run out of the first
    // step.
    LastCount = StepNow();
    Value = 0.0L;
    SetOutputValue(0, 0.0L);
}

void TBTOneStateElement::DescribeSettings(TSettingsFields& fields)
{
    TBTTransferElement::DescribeSettings(fields);
    fields.Add(Value).State(QStringLiteral("Value"), 0);
}

// --- TBTPT1 --------------------------------------------------------------------------------

const TComponentDescription TBTPT1::Description{
    .Name = "TBTPT1", .Prefix = {"PT1-"}, .HelpContext = 18838, .TypeName = {"PT1"},
    .Inputs = {4}, .Outputs = {1}, .InputNames = "X P 1/T1 /RST", .OutputNames = "Y",
    .Category = TPaletteCategory::Regler};

TBTPT1::TBTPT1() : TBTOneStateElement(Description) {}

void TBTPT1::Paint(TCanvas& canvas)
{
    PaintCurve(canvas,
               {{-38, 23}, {-36, -6}, {-32, -21}, {-24, -28}, {-8, -32}, {14, -34}, {38, -34}});
}

void TBTPT1::Calculate()
{
    const int64_t now = StepNow();
    // The reset input is active when low. Moving LastCount along while it is held keeps the
    // waiting time from being integrated in one piece on release.
    if (!GetInputDigital(3)) {
        Value = 0.0L;
        SetOutputValue(0, 0.0L);
        LastCount = now;
        return;
    }
    const Extended x = GetInputValue(0);
    const Extended p = GetInputValue(1);
    const Extended w = GetInputValue(2);
    const Extended ts = Sampling.SampleTime;
    if (ts > 0.0L) {
        if (!BlockSupport::SampleTimeElapsed(LastCount, now, ts))
            return;
        // The state moves towards x by the fraction ts * w of the distance. With ts = 0.1, w = 2
        // and x = 10 it goes from 0 to 2, then to 3.6. P scales only the output, not the state.
        Value = ts * (x - Value) * w + Value;
        SetOutputValue(0, p * Value);
        // The time base advances by exactly one sample time and not to now, so a step that comes
        // late does not delay the samples after it.
        LastCount += BlockSupport::TicksOf(ts);
    } else {
        // Here the step width is whatever time has passed. When it times w exceeds 2, the distance
        // to x grows with each step: a product of 3 multiplies it by -2. The bound keeps such
        // growth finite.
        Value = Bounded(BlockSupport::SecondsBetween(LastCount, now) * (x - Value) * w + Value, Limit);
        SetOutputValue(0, p * Value);
        LastCount = now;
    }
}

// --- TBTPT2 --------------------------------------------------------------------------------

const TComponentDescription TBTPT2::Description{
    .Name = "TBTPT2", .Prefix = {"PT2-"}, .HelpContext = 18841, .TypeName = {"PT2"},
    .Inputs = {5}, .Outputs = {1}, .InputNames = "X P 1/T D /RST", .OutputNames = "Y",
    .Category = TPaletteCategory::Regler};

TBTPT2::TBTPT2() : TBTTransferElement(Description) {}

void TBTPT2::Paint(TCanvas& canvas)
{
    PaintCurve(canvas, {{-38, 24}, {-31, -24}, {-27, -33}, {-25, -35}, {-23, -36}, {-20, -35},
                        {-15, -25}, {-13, -23}, {-10, -22}, {-4, -28}, {-1, -30}, {0, -30},
                        {3, -28}, {6, -25}, {8, -24}, {12, -26}, {38, -26}});
}

void TBTPT2::Calculate()
{
    const int64_t now = StepNow();
    if (!GetInputDigital(4)) {
        Value1 = 0.0L;
        Value2 = 0.0L;
        SetOutputValue(0, 0.0L);
        LastCount = now;
        return;
    }
    const Extended x = GetInputValue(0);
    const Extended p = GetInputValue(1);
    const Extended w = GetInputValue(2);
    const Extended d = GetInputValue(3);
    const Extended ts = Sampling.SampleTime;
    const bool sampled = ts > 0.0L;
    Extended h;
    if (sampled) {
        if (!BlockSupport::SampleTimeElapsed(LastCount, now, ts))
            return;
        h = ts;
    } else {
        h = BlockSupport::SecondsBetween(LastCount, now);
    }
    // The rate state is advanced first and the output state then uses its new value; swapping the
    // two would change the integration method. With h = 0.1, w = p = x = 1 and d = 0.5, starting
    // from zero, Value1 becomes 0.1 and Value2 0.01; the next step gives 0.189 and 0.0289.
    Value1 = h * (p * x - Value2 - 2.0L * d * Value1) * w + Value1;
    if (sampled)
        Value1 = Bounded(Value1, Limit);
    Value2 = h * Value1 * w + Value2;
    if (sampled)
        Value2 = Bounded(Value2, Limit);
    SetOutputValue(0, Value2);
    if (sampled)
        LastCount += BlockSupport::TicksOf(ts);
    else
        LastCount = now;
}

void TBTPT2::SimReset()
{
    LastCount = StepNow();
    Value1 = 0.0L;
    Value2 = 0.0L;
    SetOutputValue(0, 0.0L);
}

void TBTPT2::DescribeSettings(TSettingsFields& fields)
{
    TBTTransferElement::DescribeSettings(fields);
    fields.Add(Value1).State(QStringLiteral("Value1"));
    fields.Add(Value2).State(QStringLiteral("Value2"), 0);
}

// --- TBTDT1 --------------------------------------------------------------------------------

const TComponentDescription TBTDT1::Description{
    .Name = "TBTDT1", .Prefix = {"DT1-"}, .HelpContext = 18842, .TypeName = {"DT1"},
    .Inputs = {3}, .Outputs = {1}, .InputNames = "X KD T1", .OutputNames = "Y",
    .Category = TPaletteCategory::Regler};

TBTDT1::TBTDT1() : TBTOneStateElement(Description)
{
    // DescribeSettings decides by DataVersion whether the filter is stored, so a new component
    // must start with the current number to include it.
    DataVersion = CurrentDataVersion;
}

void TBTDT1::Paint(TCanvas& canvas)
{
    PaintCurve(canvas, {{-38, -26}, {-17, -1}, {-7, 9}, {6, 16}, {19, 20}, {38, 21}});
}

void TBTDT1::DescribeSettings(TSettingsFields& fields)
{
    TBTOneStateElement::DescribeSettings(fields);
    // Records before DataVersion 1 carry no filter settings: the filter keeps its defaults.
    fields.Add(Filter.Field()).StoredIf(DataVersion >= 1);
}

void TBTDT1::WriteData(TWriter& writer)
{
    // Set before the base class writes, so that the record contains the filter settings.
    DataVersion = CurrentDataVersion;
    TBTTransferElement::WriteData(writer);
}

void TBTDT1::ReadData(TReader& reader, uint8_t version)
{
    TBTTransferElement::ReadData(reader, version);
    // Once an older record has been read, the component counts as current and its field list
    // includes the filter again.
    DataVersion = CurrentDataVersion;
}

void TBTDT1::Calculate()
{
    const int64_t now = StepNow();
    const Extended x = GetInputValue(0);
    const Extended kd = GetInputValue(1);
    const Extended t1 = GetInputValue(2);
    // The filter steps on every call, even when the sample time has not elapsed, so it sees each
    // input value and not just the sampled ones.
    const Extended xf = Filter.Step(x);
    const Extended dt = BlockSupport::SecondsBetween(LastCount, now);
    // With "Max" the sample time is -1 and the test lets every step through. Leaving early keeps
    // LastInput and LastCount, so the next result covers the whole interval.
    if (dt < Sampling.SampleTime)
        return;
    const Extended denominator = t1 + dt;
    // No step width and no time constant: no result, the output stays.
    if (denominator == 0.0L)
        return;
    // With t1 = 1, dt = 0.1 and kd = 2, an input jump of 1 gives 2 / 1.1 = 1.818 from rest; with
    // the input then constant the next step gives 1.653. With t1 = 0 only the difference quotient
    // kd * change / dt remains.
    Value = (Value * t1 + (xf - LastInput) * kd) / denominator;
    SetOutputValue(0, Value);
    LastInput = xf;
    LastCount = now;
}
