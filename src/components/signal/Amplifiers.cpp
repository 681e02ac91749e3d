/*
 * Computes simple signal blocks: an amplifier, a fixed gain, a fixed offset, a random source and a
 * constant high level. Calculate turns the inputs of one step into outputs, while SimReset sets
 * the state at the start of a run. Gain and offset take their one setting from a shared base
 * class. The random block carries the most state: mode and range determine its output pins, so
 * ApplyMode has to follow any change to them, and a step counter spaces out the draws.
 */
#include "components/signal/Amplifiers.h"

#include "components/signal/SignalSupport.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Filer.h"
#include "ui/FieldRows.h"

#include <QPoint>
#include <algorithm>
#include <cmath>

namespace {

// Clamps symmetrically around zero. The limit must not be negative, as std::clamp requires its
// lower bound not to exceed the upper.
Extended Limit(Extended v, Extended limit)
{
    return std::clamp(v, -limit, limit);
}

} // namespace

// --- TBTVerstaerker --------------------------------------------------------------------------

const TComponentDescription TBTVerstaerker::Description{
    .Name = "TBTVerstaerker", .Prefix = {"AMP"}, .HelpContext = 18405,
    .TypeName = {"Verstärker", "Amplifier", "Amplificateur"}, .Inputs = {3}, .Outputs = {1},
    .InputNames = "In A Off", .OutputNames = "Out",
    .Category = TPaletteCategory::Verstaerker};

TBTVerstaerker::TBTVerstaerker()
{
    Describe(Description);
    SignalSupport::MakeBlock(*this, false);
}

void TBTVerstaerker::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    const int x = CenterX();
    const int y = CenterY();
    // A negative half width turns the triangle around, so its tip points to the other side when
    // the block is mirrored.
    const int d = Mirrored ? -30 : 30;
    SignalSupport::MarkPen(*this, canvas, 2);
    canvas.Polyline({QPoint(x - d, y - 44), QPoint(x + d, y - 14), QPoint(x - d, y + 16),
                     QPoint(x - d, y - 44)});
    canvas.Brush.Style = Qt::SolidPattern;
}

void TBTVerstaerker::Calculate()
{
    // Limiting the factors first keeps the intermediate result at about 1e32 at most, well within
    // floating-point range; the outer limit then brings the sum back to 1e20. In 2, A 3 and Off 1
    // give 7.
    const Extended out = Limit(Limit(GetInputValue(2), 1e20L)
                                   + Limit(GetInputValue(0), 1e20L) * Limit(GetInputValue(1), 1e12L),
                               1e20L);
    SetOutputValue(0, out);
}

void TBTVerstaerker::SimReset()
{
    // Starts the run from zero instead of the last value of the previous run.
    SetOutputValue(0, 0.0L);
}

// --- TBTGain ---------------------------------------------------------------------------------

const TComponentDescription TBTGain::Description{
    .Name = "TBTGain", .Prefix = {"GAIN"}, .HelpContext = 18406,
    .TypeName = {"Verstärkung", "Gain", "Gain"}, .Inputs = {1}, .Outputs = {1},
    .InputNames = "-", .OutputNames = "-", .Category = TPaletteCategory::Verstaerker};

// The setting starts at 1.0, so a new block passes its input through unchanged.
TBTGain::TBTGain() : TBTSettingBlock(Description, 1.0L, TStored::Float) {}

void TBTGain::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    const int x = CenterX();
    const int y = CenterY() - 2;
    const int d = Mirrored ? -12 : 12;
    SignalSupport::MarkPen(*this, canvas, 2);
    canvas.Polyline({QPoint(x - d, y - 12), QPoint(x + d, y), QPoint(x - d, y + 12),
                     QPoint(x - d, y - 12)});
    SignalSupport::DrawCentredMark(*this, canvas, x, Body.Top + 1, 25,
                                   SignalSupport::ShortValueText(Gain));
}

QString TBTGain::SettingCaption() const
{
    return Translate(QStringLiteral("Verstärkung"));
}

void TBTGain::Calculate()
{
    // Gain is a reference to the base class's Setting, so an edited value counts from the next
    // step. Unlike the amplifier above, nothing is limited here.
    SetOutputValue(0, GetInputValue(0) * Gain);
}

// --- TBTOffset -------------------------------------------------------------------------------

const TComponentDescription TBTOffset::Description{
    .Name = "TBTOffset", .Prefix = {"BIAS"}, .HelpContext = 18407, .TypeName = {"Offset"},
    .Inputs = {1}, .Outputs = {1}, .InputNames = "x", .OutputNames = "y",
    .Category = TPaletteCategory::Verstaerker};

TBTOffset::TBTOffset() : TBTSettingBlock(Description, 0.0L, TStored::Float) {}

void TBTOffset::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    // Zero counts as non-negative and also gets the plus sign.
    const QString text =
        (Offset >= 0.0L ? QStringLiteral("+") : QString()) + SignalSupport::ShortValueText(Offset);
    SignalSupport::DrawCentredMark(*this, canvas, CenterX(), CenterY() - 14 - 12, 25, text);
}

QString TBTOffset::SettingCaption() const
{
    return QStringLiteral("Offset");
}

void TBTOffset::Calculate()
{
    SetOutputValue(0, GetInputValue(0) + Offset);
}

// --- TBTRandom -------------------------------------------------------------------------------

const TComponentDescription TBTRandom::Description{
    .Name = "TBTRandom", .Prefix = {"RND"}, .HelpContext = 18545,
    .TypeName = {"Random\rZufallswert", "Random", "Aléatoire"}, .Outputs = {1, 1, 32},
    .OutputNames = "A", .Category = TPaletteCategory::Quellen};

TBTRandom::TBTRandom()
{
    Describe(Description);
    SignalSupport::MakeBlock(*this, true);
}

// Counts halvings down to 1: 7 goes to 3 and 1 and needs 3 bits, 8 goes to 4, 2 and 1 and needs 4.
// Zero and negative values give 1, so there is always an output.
int TBTRandom::BitsFor(int32_t max)
{
    int bits = 1;
    while (max > 1) {
        max /= 2;
        ++bits;
    }
    return bits;
}

// The count must be set before naming, because NameOutputs numbers the digital pins from
// OutputCount. At the dialog's upper limit of 99999 this makes 17 outputs.
void TBTRandom::ApplyMode()
{
    SetOutputCount(Digital ? BitsFor(RangeMax) : 1);
    NameOutputs();
}

void TBTRandom::NameOutputs()
{
    if (!Digital) {
        NamePins(Outputs, {"A"});
        return;
    }
    // Pin 0 is the highest bit: three outputs are named B2, B1, B0. Calculate writes the bits in
    // the same reversed order.
    for (int i = 0; i < OutputCount; ++i)
        Outputs[size_t(i)]->SetName(QStringLiteral("B") + QString::number(OutputCount - 1 - i));
}

void TBTRandom::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawMarkText(canvas, CenterX() - 10, CenterY() - 34, 40, QStringLiteral("?"));
    canvas.Brush.Style = Qt::SolidPattern;
}

// One list describes each field for both the stream and the dialog that EditProperties builds from
// it.
void TBTRandom::DescribeSettings(TSettingsFields& fields)
{
    const QString range = Translate(QStringLiteral("Bereich"));
    fields.Add(Digital, TStreamKind::Boolean)
        .Combo(Translate(QStringLiteral("Ausgang")),
               {Translate(QStringLiteral("Analog")), Translate(QStringLiteral("Digital"))}, 90);
    fields.Add(RangeMin, TStreamKind::Integer).Spin(range + QStringLiteral(" [min]"), -99999, 99999);
    fields.Add(RangeMax, TStreamKind::Integer).Spin(range + QStringLiteral(" [max]"), -99999, 99999);
}

void TBTRandom::ReadData(TReader& reader, uint8_t version)
{
    TGrundBT::ReadData(reader, version);
    // The output count came with the record; the names follow the mode read now.
    NameOutputs();
}

int TBTRandom::EditProperties()
{
    // Taken back whatever the result; an empty mode choice keeps the mode.
    TSettingsFields fields;
    DescribeSettings(fields);
    TFieldRows rows(fields);
    const int result =
        SignalSupport::ShowDialog(*this, GetTypeName(), [&](TPropScrollbox& sheet) { rows.AddTo(sheet); });
    // Take has to come before ApplyMode, which derives the pins from the values just taken over.
    rows.Take();
    ApplyMode();
    return result;
}

// The range is shown only in analog mode; digital mode shows just the word.
QString TBTRandom::GetHint() const
{
    const QString range = Digital ? QStringLiteral("digital")
                                  : QString::number(RangeMin) + QStringLiteral("...")
                                        + QString::number(RangeMax);
    return TGrundBT::GetHint() + QLatin1Char('\r') + range;
}

void TBTRandom::Calculate()
{
    // The old value is tested, so calls seeing 0 to 3 return and the fifth, seeing 4, draws a new
    // value. In between the outputs are not written.
    if (StepCount++ != 4)
        return;
    StepCount = 0;
    // Widened before subtracting, so the difference of two extreme 32-bit bounds cannot overflow.
    const int64_t span = static_cast<int64_t>(RangeMax) - RangeMin;
    if (Digital) {
        // Both ends belong to the range, hence the added one: 0 to 9 gives 10 values, drawn as 0
        // to 9. A count of zero skips the distribution, whose upper bound must not lie below its
        // lower one.
        const int64_t a = std::llabs(span + 1);
        const int64_t r = a == 0 ? 0 : std::uniform_int_distribution<int64_t>(0, a - 1)(Generator);
        const int64_t v = r + RangeMin;
        // Bit k goes to the pin counted from the end: with three outputs, 6 sets pins 0 and 1 high
        // and pin 2 low. The test on k comes first so that the shift stays below the width of the
        // 64-bit value.
        for (int k = 0; k < OutputCount; ++k)
            SetOutputDigital(OutputCount - 1 - k, k < 63 && ((v >> k) & 1) != 0);
    } else {
        // The factor is at least 0 and below 1: with a range of 2 to 4, a draw of 0.25 gives 2.5.
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(Generator);
        SetOutputValue(0, static_cast<Extended>(u) * std::llabs(span) + RangeMin);
    }
}

void TBTRandom::SimReset()
{
    // A new seed for each run makes the sequences differ; a fixed seed here would make runs
    // repeatable.
    Generator.seed(static_cast<uint64_t>(Clock().PerformanceCounter()));
    // Restarting the count puts the first new value in the fifth step of the run.
    StepCount = 0;
}

// --- TBTVcc ----------------------------------------------------------------------------------

const TComponentDescription TBTVcc::Description{
    .Name = "TBTVcc", .Prefix = {""}, .HelpContext = 18530, .TypeName = {"Vcc (+5V)"},
    .Outputs = {1}, .OutputNames = "-", .Category = TPaletteCategory::PlusMasseTest};

TBTVcc::TBTVcc()
{
    Describe(Description);
    SignalSupport::MakeBlock(*this, false);
}

void TBTVcc::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawMarkText(canvas, CenterX() - 22, CenterY() - 38, 80, QStringLiteral("+"));
    canvas.Brush.Style = Qt::SolidPattern;
}

// The class has no Calculate of its own, so this single write has to supply the level for the
// whole run.
void TBTVcc::SimReset()
{
    SetOutputDigital(0, true);
}
