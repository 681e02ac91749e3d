/*
 * Averages input 0 over a ring of its latest N samples. ClockTick counts clock ticks, and when
 * TicksPerSample is reached it stores a sample and writes the new mean to output 0. The
 * constructor, the dialog and loading all go through SetInterval, which turns seconds into ticks
 * and falls back on IntervalIndex, so that index has to be valid before the call. Until the ring
 * has been filled once, the mean covers just the samples taken so far.
 */
#include "components/analog/Averaging.h"

#include "components/core/BlockSupport.h"
#include "components/analog/SampleTime.h"
#include "core/model/Translator.h"
#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <algorithm>
#include <cmath>

namespace {

// The averaging intervals are the sample-time entries from "100 ms" on; their stored times
// are the same 48-bit reals.
constexpr int kFirstSampleTimeEntry = 7;

// The list entry whose time lies nearest to seconds (the first entry for no usable time).
int16_t NearestInterval(double seconds)
{
    // A linear search by absolute distance. The strict comparison keeps the earlier entry on a
    // tie; 3 s, for example, lies 1 s from the 2 s entry and 2 s from the 5 s entry, so it gives
    // index 4.
    int16_t best = 0;
    if (!std::isfinite(seconds))
        return best;
    for (int i = 1; i < TBTMittelwert::IntervalCount; ++i) {
        if (std::fabs(TBTMittelwert::IntervalSeconds(i) - seconds)
            < std::fabs(TBTMittelwert::IntervalSeconds(best) - seconds))
            best = static_cast<int16_t>(i);
    }
    return best;
}

} // namespace

void PaintSymbolLetters(TGrundBT& component, TCanvas& canvas, const QString& letters)
{
    const int cx = (component.Body.Left + component.Body.Right) / 2;
    const int cy = (component.Body.Top + component.Body.Bottom) / 2;
    component.DrawMarkText(canvas, cx - 32, cy - 34, 40, letters);
    // Leaves the canvas with a solid brush for whatever is painted next.
    canvas.Brush.Style = Qt::SolidPattern;
}

// --- TBTMittelwert -------------------------------------------------------------------------

const TComponentDescription TBTMittelwert::Description{
    .Name = "TBTMittelwert", .Prefix = {"MW", "MV", "VM"}, .HelpContext = 18435,
    .TypeName = {"Mittelwert", "Mean value", "Valeur moyenne"}, .Inputs = {1}, .Outputs = {1},
    .InputNames = "E", .OutputNames = "A", .Category = TPaletteCategory::Berechnung};

TBTMittelwert::TBTMittelwert()
{
    Describe(Description);
    SetElementClass(QString());
    Editable = true;
    Clocked = true;
    // Also presets TickCounter, so a new block takes its first sample on the first tick rather
    // than after a full interval.
    SetInterval(IntervalSeconds(0));
}

const QStringList& TBTMittelwert::IntervalCaptions()
{
    static const QStringList captions{
        QStringLiteral("0.1 s"),  QStringLiteral("0.2 s"),  QStringLiteral("0.5 s"),
        QStringLiteral("1 s"),    QStringLiteral("2 s"),    QStringLiteral("5 s"),
        QStringLiteral("10 s"),   QStringLiteral("30 s"),   QStringLiteral("1 min"),
        QStringLiteral("2 min"),  QStringLiteral("5 min"),  QStringLiteral("10 min"),
        QStringLiteral("20 min"), QStringLiteral("30 min"),
    };
    return captions;
}

double TBTMittelwert::IntervalSeconds(int index)
{
    if (index < 0 || index >= IntervalCount)
        index = 0;
    // Index 0 of this list is entry 7 of the sample-time table, so both lists must keep the same
    // order from there on.
    return SampleTimes::Seconds(index + kFirstSampleTimeEntry);
}

void TBTMittelwert::SetInterval(double seconds)
{
    // At 20 ticks per second 0.1 s gives 2 ticks and 30 min gives 36000, which still fits the
    // 16-bit counter.
    int64_t ticks = RoundHalfEven(static_cast<Extended>(seconds) * TicksPerSecond);
    // An interval of 0.02 s comes to 0.4 ticks, rounds to 0 and is replaced by the current list
    // entry, whose ticks are then worked out afresh.
    if (!std::isfinite(seconds) || ticks < 1 || ticks > 0xFFFF) {
        seconds = IntervalSeconds(IntervalIndex);
        ticks = RoundHalfEven(static_cast<Extended>(seconds) * TicksPerSecond);
    }
    Interval = seconds;
    TicksPerSample = static_cast<uint16_t>(ticks);
    // One below the target, so the next ClockTick increments to it and samples at once.
    TickCounter = static_cast<uint16_t>(TicksPerSample - 1);
}

void TBTMittelwert::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    PaintSymbolLetters(*this, canvas, Lang3Q("MW", "MV", "VM"));
}

void TBTMittelwert::ClockTick()
{
    ++TickCounter; // wraps at 65536 like the stored 16-bit counter
    // The test is for equality: a TicksPerSample lowered below the running counter would be met
    // only after the wrap. Change it through SetInterval, which presets the counter as well.
    if (TickCounter != TicksPerSample)
        return;
    TickCounter = 0;
    // Brings the position back into range before the increment, so the index SampleCount - 1 below
    // stays within 0 .. N - 1 even if N has become smaller.
    if (SampleCount < 0 || SampleCount >= N)
        SampleCount = 0;
    ++SampleCount;
    Ring[static_cast<size_t>(SampleCount - 1)] = GetInputValue(0);
    // With N = 3 and samples 3, 6, 9, 12 the outputs are 3, 4.5, 6 and 9: the first two means
    // divide by the samples present, and the fourth sample overwrites the first.
    const int32_t used = Filling ? SampleCount : N;
    // Summing afresh for every sample keeps rounding errors from building up as they would in a
    // running total.
    Extended sum = 0.0L;
    for (int32_t i = 0; i < used; ++i)
        sum += Ring[static_cast<size_t>(i)];
    SetOutputValue(0, sum / used);
    // The ring is full: from now on all N places count, and the next sample goes to Ring[0], the
    // oldest one.
    if (SampleCount == N) {
        Filling = false;
        SampleCount = 0;
    }
}

int TBTMittelwert::EditProperties()
{
    // The sheet edits copies, so an index or count is checked before it reaches the fields that
    // bound the list and the ring.
    int32_t index = IntervalIndex;
    int32_t count = N;
    const int result = BlockSupport::ShowSettings(*this, [&](TPropScrollbox& sheet) {
        sheet.AddComboProp(Translate(QStringLiteral("Abtastrate")), index, IntervalCaptions(),
                           64);
        sheet.AddSpinProp(
            Translate(QStringLiteral("Anzahl der Messwerte zur Bildung des Mittelwertes")),
            count, 2, RingSize, 64);
    });
    // Whatever the result: the chosen entry takes effect and the average starts afresh.
    if (index >= 0 && index < IntervalCount)
        IntervalIndex = static_cast<int16_t>(index);
    N = std::clamp(count, int32_t(1), RingSize);
    SetInterval(IntervalSeconds(IntervalIndex));
    SimReset();
    return result;
}

void TBTMittelwert::WriteData(TWriter& writer)
{
    TGrundBT::WriteData(writer);
    // ReadData reads these three values in the same order and widths; a change here needs the same
    // change there. Ring and position are not written.
    writer.WriteRawReal48(Interval);
    writer.WriteRawInt16(IntervalIndex);
    writer.WriteInteger(N);
}

void TBTMittelwert::ReadData(TReader& reader, uint8_t version)
{
    TGrundBT::ReadData(reader, version);
    const double interval = reader.ReadRawReal48();
    const int16_t index = reader.ReadRawInt16();
    const int32_t count = reader.ReadInteger();
    // Only the list index is replaced here; the stored interval itself goes to SetInterval below
    // and stays in force if it gives a usable tick count.
    IntervalIndex = index >= 0 && index < IntervalCount ? index : NearestInterval(interval);
    N = std::clamp(count, int32_t(1), RingSize);
    // With the position at 0 and Filling set, old ring entries are not summed before they are
    // overwritten.
    SampleCount = 0;
    Filling = true;
    SetInterval(interval);
}

void TBTMittelwert::SimReset()
{
    // Shows the present input until the first sample is taken, instead of a mean of nothing.
    SetOutputValue(0, GetInputValue(0));
    TickCounter = static_cast<uint16_t>(TicksPerSample - 1);
    Filling = true;
    SampleCount = 0;
    Ring.fill(0.0L);
}
