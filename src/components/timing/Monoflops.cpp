/*
 * Turns input edges into timed output levels. The two monoflops share one Calculate, which starts
 * a pulse on a falling edge and ends it in a later step, once the time since PulseStart has used
 * up the duration; the derived classes supply the reset pin, the duration and the end test. The
 * delay block splits its work instead: Calculate notes an edge and clears the count, then
 * ClockTick counts up to the delay and switches the output. Each edge test compares the input with
 * the level remembered from the previous Calculate.
 */
#include "components/timing/Monoflops.h"

#include "components/core/BlockSupport.h"
#include "core/model/FormatVersion.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Canvas.h"
#include "platform/StepClock.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "platform/ValueText.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Output indices, in the order of the OutputNames "/Q Q".
enum { OutNotQ = 0, OutQ = 1 };

// Draws a mark 30 pixels wide around cx. The y axis grows downwards, so top must be the smaller
// value.
void DrawPulse(TCanvas& canvas, int cx, int base, int top)
{
    canvas.Polyline({{cx - 15, base}, {cx - 8, base}, {cx - 8, top}, {cx + 8, top},
                     {cx + 8, base}, {cx + 15, base}});
}
} // namespace

// --- TBTMonoFlopBase -------------------------------------------------------------------------

TBTMonoFlopBase::TBTMonoFlopBase(const TComponentDescription& description)
{
    Describe(description);
    SetElementClass(QString());
    Editable = true;
}

// Also the normal end of a pulse: Calculate calls it when the time is up as well as on reset.
// PrevTrigger is left alone because Calculate updates it itself.
void TBTMonoFlopBase::SimReset()
{
    SetOutputDigital(OutNotQ, true);
    SetOutputDigital(OutQ, false);
    Triggered = false;
}

void TBTMonoFlopBase::Calculate()
{
    // Must come before the end test, so that a changed duration already applies to the running
    // pulse.
    TakeDuration();
    const bool e = GetInputDigital(0);
    if (!GetInputDigital(ResetInput())) {
        SimReset();  // an edge seen while the reset is active is lost
    } else {
        const int64_t now = StepNow();
        // With a duration of 1 s and edges at 0 s and 0.6 s, the pulse ends at about 1.6 s with
        // Retrigger and at about 1 s without. An edge that may not retrigger falls through to the
        // end test, so it can't prolong the pulse.
        if (!e && PrevTrigger && (Retrigger || !Triggered)) {
            // The pulse shows for at least this step, also with a duration of 0.
            Triggered = true;
            SetOutputDigital(OutNotQ, false);
            SetOutputDigital(OutQ, true);
            PulseStart = now;
        } else if (Triggered && !PulseGoesOn(BlockSupport::SecondsBetween(PulseStart, now))) {
            SimReset();
        }
    }
    // Done on every path, so that one edge counts only once.
    PrevTrigger = e;
}

void TBTMonoFlopBase::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    canvas.Pen = TCanvasPen{MarkColor(), 2, Qt::SolidLine, TPenMode::Copy};
    const int base = PulseBase();
    DrawPulse(canvas, CenterX(), base, base - 16);
    // The edge wedge at the trigger input.
    const int x = Mirrored ? Body.Right : Body.Left;
    // Negative when mirrored, so that the wedge points into the body from either side.
    const int d = Mirrored ? -16 : 16;
    const int y = Inputs[0]->Y;
    canvas.Polyline({{x, y - 12}, {x + d, y}, {x, y + 12}});
}

void TBTMonoFlopBase::SaveSettings(TIniFile& ini, const QString& boardName)
{
    // Only the flag is kept; the elapsed time is not stored.
    ini.WriteBool(StateSection(boardName), QStringLiteral("Triggered"), Triggered);
}

bool TBTMonoFlopBase::LoadSettings(TIniFile& ini, const QString& boardName, bool)
{
    Triggered = ini.ReadBool(StateSection(boardName), QStringLiteral("Triggered"), false);
    // The outputs are derived from the flag, so the three can't disagree after loading.
    SetOutputDigital(OutNotQ, !Triggered);
    SetOutputDigital(OutQ, Triggered);
    PulseStart = StepNow();
    return true;
}

// --- TBTMonoFlop -----------------------------------------------------------------------------

const TComponentDescription TBTMonoFlop::Description{
    .Name = "TBTMonoFlop", .Prefix = {"MF"}, .HelpContext = 18280,
    .TypeName = {"MonoFlop", "Mono-flop", "Monoflop"}, .Inputs = {2}, .Outputs = {2},
    .InputNames = "|E /RST", .OutputNames = "/Q Q", .Category = TPaletteCategory::Zeitgeber};

TBTMonoFlop::TBTMonoFlop() : TBTMonoFlopBase(Description) {}

int TBTMonoFlop::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(GetLabel(), HelpContext);
    // The duration is edited as text and converted back only on OK; Cancel leaves it unchanged.
    QString duration = ValueToText(Duration);
    dlg.PropScrollbox->AddEditProp(Translate(QStringLiteral("Dauer")) + QStringLiteral(" [s]"),
                                   duration, 0, 64);
    dlg.PropScrollbox->AddCheckProp(QStringLiteral("Retrigger"), Retrigger);
    const int result = dlg.ExecuteWithOptions(*this);
    if (result == mrOk)
        Duration = TextToValue(duration);
    return result;
}

void TBTMonoFlop::DescribeSettings(TSettingsFields& fields)
{
    // The order matters. This Integer sets Duration first: an old file with 20 gives 1 s. A newer
    // file holds 0 here, and the Float field below then replaces that with the real duration.
    fields.Add({.Write = [](TWriter& writer) { writer.WriteInteger(0); },
                .Read = [this](TReader& reader, uint8_t) {
                    Duration = reader.ReadInteger() * 0.05L;
                },
                .AddRows = {},
                .TakeRows = {}});
    fields.Add(Retrigger, TStreamKind::Boolean).Since(FormatVersion::kPrintSettings);
    fields.Add(Duration, TStreamKind::Float).Since(FormatVersion::kPrintSettings);
}

QString TBTMonoFlop::GetHint() const
{
    // Fifteen digits hide the binary rounding, so 0.05 doesn't show a long tail.
    QString seconds = QString::number(static_cast<double>(Duration), 'g', 15);
    seconds.replace(QLatin1Char('.'), LocaleDecimalSeparator());
    return TBTMonoFlopBase::GetHint() + QLatin1Char('\r') + seconds + QStringLiteral(" s");
}

// --- TBTMonoFlopDyn --------------------------------------------------------------------------

const TComponentDescription TBTMonoFlopDyn::Description{
    .Name = "TBTMonoFlopDyn", .Prefix = {"MFD"}, .HelpContext = 18281,
    .TypeName = {"MonoFlop, einstellbar", "Mono-flop", "Monoflop ajustable"}, .Inputs = {3},
    .Outputs = {2}, .InputNames = "|E T /RST", .OutputNames = "/Q Q",
    .Category = TPaletteCategory::Zeitgeber};

TBTMonoFlopDyn::TBTMonoFlopDyn() : TBTMonoFlopBase(Description) {}

// Converts the seconds at "T" to whole milliseconds, so 0.25 becomes 250. Since this runs in each
// step, lowering "T" to 1 ends a pulse that has already run for 1.2 s.
void TBTMonoFlopDyn::TakeDuration()
{
    const Extended ms = 1000.0L * GetInputValue(1);
    constexpr Extended top = std::numeric_limits<int32_t>::max();
    // NaN needs its own test because it fails every comparison and would reach the cast. The upper
    // limit is there for the same reason: converting a value outside the int32_t range is
    // undefined.
    if (std::isnan(ms) || ms <= 0.0L)
        DurationMs = 0;
    else
        DurationMs = ms >= top ? std::numeric_limits<int32_t>::max()
                               : static_cast<int32_t>(RoundHalfEven(ms));
}

void TBTMonoFlopDyn::DescribeSettings(TSettingsFields& fields)
{
    // No duration is stored, as it is read from the input again in each step.
    fields.Add(Retrigger, TStreamKind::Boolean).Check(QStringLiteral("Retrigger"));
}

int TBTMonoFlopDyn::EditProperties()
{
    return BlockSupport::EditFields(*this);
}

// --- TBTOnOffDelay ---------------------------------------------------------------------------

const TComponentDescription TBTOnOffDelay::Description{
    .Name = "TBTOnOffDelay", .Prefix = {"DLY"}, .HelpContext = 18295,
    .TypeName = {"Schaltverzögerung", "Switch delay", "Interrupteur\rtemporisé"},
    .Inputs = {1}, .Outputs = {1}, .InputNames = "In", .OutputNames = "Out",
    .Category = TPaletteCategory::Zeitgeber};

TBTOnOffDelay::TBTOnOffDelay()
{
    Describe(Description);
    SetElementClass(QString());
    Editable = true;
    Clocked = true;
}

// Skips any delay: the output takes the input level at once and a pending count is dropped.
void TBTOnOffDelay::SimReset()
{
    TickCount = 0;
    SetOutputDigital(0, GetInputDigital(0));
}

void TBTOnOffDelay::Calculate()
{
    const bool a = GetInputDigital(0);
    if (a && !PrevInput) {
        Direction = true;
        TickCount = 0;
        // A delay of 0 switches here, without waiting for the next tick.
        if (OnDelay == 0)
            SetOutputDigital(0, true);
    } else if (!a && PrevInput) {
        Direction = false;
        TickCount = 0;
        if (OffDelay == 0)
            SetOutputDigital(0, false);
    }
    PrevInput = a;
}

// With OnDelay 3, the rising edge clears the count, two ticks pass and the third sets the output.
// Counting then starts over and only repeats the same level until the next edge changes Direction.
void TBTOnOffDelay::ClockTick()
{
    ++TickCount;
    const int32_t d = Direction ? OnDelay : OffDelay;
    if (TickCount == d || d == 0) {
        TickCount = 0;
        SetOutputDigital(0, Direction);
    }
}

void TBTOnOffDelay::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    const int cx = CenterX();
    const int lo = Body.Top + 40;
    const int hi = Body.Top + 20;
    canvas.Pen = TCanvasPen{MarkColor(), 2, Qt::SolidLine, TPenMode::Copy};
    canvas.Polyline({{cx - 25, lo}, {cx - 20, lo}, {cx - 20, hi}, {cx + 20, hi}, {cx + 20, lo},
                     {cx + 25, lo}});
    // The inner steps sit 10 pixels inside the two flanks of the pulse.
    canvas.Polyline({{cx - 20, lo}, {cx - 10, lo}, {cx - 10, hi}});
    canvas.Polyline({{cx + 10, hi}, {cx + 10, lo}, {cx + 20, lo}});
}

void TBTOnOffDelay::DescribeSettings(TSettingsFields& fields)
{
    const QString unit = QStringLiteral(" [x 50ms]");
    // One unit is one tick: 20 means 1 s, and the limit of 9999 means 499.95 s.
    fields.Add(OnDelay, TStreamKind::Integer)
        .Within(0, MaxDelay)
        .Spin(Translate(QStringLiteral("Einschaltverzögerung")) + unit, 0, MaxDelay);
    fields.Add(OffDelay, TStreamKind::Integer)
        .Within(0, MaxDelay)
        .Spin(Translate(QStringLiteral("Ausschaltverzögerung")) + unit, 0, MaxDelay);
}

int TBTOnOffDelay::EditProperties()
{
    return BlockSupport::EditFields(*this);
}
