/*
 * Computes control outputs from inputs that are read afresh at every step. The P controller and
 * the dead zone keep no state; the two-position controller remembers its switch state and the play
 * block its band. The PI, PD and PID controllers share a sample time, output limits and a time
 * base, LastCount: a step that comes too early returns without touching the output, and a computed
 * one advances the base. Their output is limited by Clamp, and so is the integral where there is
 * one.
 */
#include "components/analog/Controllers.h"

#include "components/core/BlockSupport.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Canvas.h"
#include "platform/StepClock.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"

// --- TBTController -------------------------------------------------------------------------

TBTController::TBTController(const TComponentDescription& description, bool editable)
{
    Describe(description);
    SetElementClass(QString());
    // True for the PI, PD and PID controllers, which have a sample time and limits to set; the
    // other blocks pass false, as their parameters are inputs.
    Editable = editable;
}

void TBTController::PaintLines(TCanvas& canvas,
                               std::initializer_list<std::initializer_list<QPoint>> lines,
                               bool frame)
{
    TGrundBT::Paint(canvas);
    // The points are offsets from this centre, with y growing downwards, so {38, -44} lies to the
    // upper right. The frame is 80 by 80 and its middle sits 14 above the centre.
    const QPoint c(CenterX(), CenterY());
    canvas.Pen.Color = clRed;
    canvas.Pen.Width = 2;
    canvas.Pen.Style = Qt::SolidLine;
    // Without a fill, the frame rectangle drawn last does not cover the red lines.
    canvas.Brush.Style = Qt::NoBrush;
    for (const auto& line : lines) {
        std::vector<QPoint> points;
        points.reserve(line.size());
        for (const QPoint& p : line)
            points.push_back(c + p);
        canvas.Polyline(points);
    }
    if (frame) {
        canvas.Pen.Color = clBlack;
        canvas.Rectangle(c.x() - 40, c.y() - 54, c.x() + 40, c.y() + 26);
    }
    // Restores a solid brush for later painting on the same canvas.
    canvas.Brush.Style = Qt::SolidPattern;
}

// --- TBT_P_Regler --------------------------------------------------------------------------

const TComponentDescription TBT_P_Regler::Description{
    .Name = "TBT_P_Regler", .Prefix = {"P-"}, .HelpContext = 18844,
    .TypeName = {"P-Regler", "P controller", "Contrôleur-P"}, .Inputs = {3}, .Outputs = {1},
    .InputNames = "X+ X- KP", .OutputNames = "Y", .Category = TPaletteCategory::Regler};

TBT_P_Regler::TBT_P_Regler() : TBTController(Description, false) {}

void TBT_P_Regler::Paint(TCanvas& canvas)
{
    PaintLines(canvas, {{{-39, -34}, {39, -34}}});
}

void TBT_P_Regler::Calculate()
{
    // KP = 2, X+ = 10 and X- = 7 give 6. There is neither a limit nor a sample time, so the output
    // follows the inputs at every step.
    SetOutputValue(0, GetInputValue(2) * (GetInputValue(0) - GetInputValue(1)));
}

// --- TBTTimedController --------------------------------------------------------------------

void TBTTimedController::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(Sampling.Field(false));
    fields.Caption(Translate(QStringLiteral("Ausgang")));
    fields.Add(OutMin, TStreamKind::Float)
        .Range(Translate(QStringLiteral("Grenze")) + QStringLiteral(" [min/max]"));
    fields.Add(OutMax, TStreamKind::Float);
}

int TBTTimedController::EditProperties()
{
    return BlockSupport::EditFields(*this);
}

void TBTTimedController::AddIntegration(TSettingsFields& fields, Extended& init)
{
    fields.Caption(QStringLiteral("Integration"));
    fields.Add(init, TStreamKind::Float).Edit(QStringLiteral("Init"));
}

// --- TBT_PI_Regler -------------------------------------------------------------------------

const TComponentDescription TBT_PI_Regler::Description{
    .Name = "TBT_PI_Regler", .Prefix = {"PI-"}, .HelpContext = 18847,
    .TypeName = {"PI-Regler", "PI controller", "Contrôleur-PI"}, .Inputs = {5}, .Outputs = {1},
    .InputNames = "X+ X- KP KI /RST", .OutputNames = "Y", .Category = TPaletteCategory::Regler};

TBT_PI_Regler::TBT_PI_Regler() : TBTTimedController(Description, true) {}

void TBT_PI_Regler::Paint(TCanvas& canvas)
{
    // Sketches the answer to a step in the error: the jump of the proportional part, then the ramp
    // of the integral.
    PaintLines(canvas, {{{-36, 24}, {-36, -14}, {38, -44}}});
}

void TBT_PI_Regler::DescribeSettings(TSettingsFields& fields)
{
    // The shared fields are added before the controller's own, so sample time and limits come
    // first.
    TBTTimedController::DescribeSettings(fields);
    AddIntegration(fields, Init);
    fields.Add(Integral).State(QStringLiteral("Value"));
}

void TBT_PI_Regler::Calculate()
{
    // One clock reading serves the whole step, so the elapsed time and the new time base refer to
    // the same moment.
    const int64_t now = StepNow();
    // A low /RST holds the integral at Init and moves the time base along, so the time spent in
    // reset is not integrated after the release.
    if (!GetInputDigital(4)) {
        Integral = Init;
        LastCount = now;
    }
    const Extended xp = GetInputValue(0);
    const Extended xm = GetInputValue(1);
    const Extended kp = GetInputValue(2);
    const Extended ki = GetInputValue(3);
    const Extended dt = BlockSupport::SecondsBetween(LastCount, now);
    const Extended ts = Sampling.SampleTime;
    // Returns before integral or time base change, so the elapsed time goes on growing until a
    // step is due.
    if (!BlockSupport::SampleTimeElapsed(LastCount, now, ts))
        return;
    const Extended e = xp - xm;
    // With an error of 2, KI = 0.5 and dt = 0.1 s the integral grows by 0.1. Limiting it to the
    // output range stops it from winding up while the output is at a limit, so it starts back as
    // soon as the error changes sign.
    Integral = Clamp(Integral + e * ki * dt, OutMin, OutMax);
    // The sum needs its own limit, because the proportional part can carry it past a bound the
    // integral respects.
    SetOutputValue(0, Clamp(e * kp + Integral, OutMin, OutMax));
    if (ts > 0.0L)
        LastCount += BlockSupport::TicksOf(ts);  // the grid moves by exactly one sample time
    else
        LastCount = now;
}

void TBT_PI_Regler::SimReset()
{
    // Without a new time base the first step after the reset would integrate over the time before
    // it.
    LastCount = StepNow();
    Integral = Init;
}

// --- TBT_PD_Regler -------------------------------------------------------------------------

const TComponentDescription TBT_PD_Regler::Description{
    .Name = "TBT_PD_Regler", .Prefix = {"PD-"}, .HelpContext = 18850,
    .TypeName = {"PD-Regler", "PD controller", "Contrôleur-PD"}, .Inputs = {4}, .Outputs = {1},
    .InputNames = "X+ X- KP KD", .OutputNames = "Y", .Category = TPaletteCategory::Regler};

TBT_PD_Regler::TBT_PD_Regler() : TBTTimedController(Description, true) {}

void TBT_PD_Regler::Paint(TCanvas& canvas)
{
    // The high spike is the derivative's answer to a step in the error; the level line after it is
    // the proportional part.
    PaintLines(canvas, {{{-36, -52}, {-36, 6}, {38, 6}}});
}

void TBT_PD_Regler::DescribeSettings(TSettingsFields& fields)
{
    TBTTimedController::DescribeSettings(fields);
    fields.Add(Filter.Field());
}

void TBT_PD_Regler::Calculate()
{
    const int64_t now = StepNow();
    const Extended xp = GetInputValue(0);
    const Extended xm = GetInputValue(1);
    const Extended kp = GetInputValue(2);
    const Extended kd = GetInputValue(3);
    const Extended e = xp - xm;
    // The filter is stepped on every call, ahead of the sample-time test, so it also takes in the
    // errors between two computed outputs.
    const Extended ef = Filter.Step(e);
    const Extended dt = BlockSupport::SecondsBetween(LastCount, now);
    // Without elapsed time there is no derivative: the output stays.
    if (dt < Sampling.SampleTime || dt <= 0.0L)
        return;
    // With KP = 2, KD = 0.5, an error of 3 (filtered also 3), a last filtered error of 1 and dt =
    // 0.1 s this is 6 + 2 * 0.5 / 0.1 = 16, then limited.
    SetOutputValue(0, Clamp(kp * e + (ef - LastError) * kd / dt, OutMin, OutMax));
    // Error and time base are stored together and only on a computed step, so the next difference
    // and its dt span the same interval.
    LastError = ef;
    LastCount = now;
}

void TBT_PD_Regler::SimReset()
{
    // The first dt after a reset is measured from here, not from the last step computed before it.
    LastCount = StepNow();
}

// --- TBT_PID_Regler ------------------------------------------------------------------------

const TComponentDescription TBT_PID_Regler::Description{
    .Name = "TBT_PID_Regler", .Prefix = {"PID-"}, .HelpContext = 18853,
    .TypeName = {"PID-Regler", "PID controller", "Contrôleur-PID"}, .Inputs = {6},
    .Outputs = {1}, .InputNames = "X+ X- KP KI KD /RST", .OutputNames = "Y",
    .Category = TPaletteCategory::Regler};

TBT_PID_Regler::TBT_PID_Regler() : TBTTimedController(Description, true) {}

void TBT_PID_Regler::Paint(TCanvas& canvas)
{
    PaintLines(canvas, {{{-36, -52}, {-36, -14}, {38, -44}}});
}

void TBT_PID_Regler::DescribeSettings(TSettingsFields& fields)
{
    TBTTimedController::DescribeSettings(fields);
    AddIntegration(fields, Init);
    fields.Add(Filter.Field());
    // Without a saved integral the reset value stays.
    fields.Add(Integral).StateKeeping(QStringLiteral("Value"));
}

void TBT_PID_Regler::Calculate()
{
    // A low /RST sets the integral back but does not stop the controller: the step goes on, adds
    // its own share to Init and still outputs the proportional and derivative parts. The PI
    // controller differs, as it moves its time base as well.
    if (!GetInputDigital(5))
        SimReset();
    const int64_t now = StepNow();
    const Extended xp = GetInputValue(0);
    const Extended xm = GetInputValue(1);
    const Extended kp = GetInputValue(2);
    const Extended ki = GetInputValue(3);
    const Extended kd = GetInputValue(4);
    const Extended e = xp - xm;
    // Stepped even when the call returns early below; only the derivative uses the filtered value.
    const Extended ef = Filter.Step(e);
    const Extended dt = BlockSupport::SecondsBetween(LastCount, now);
    // Without elapsed time there is no derivative: the output stays.
    if (dt < Sampling.SampleTime || dt <= 0.0L)
        return;
    // Updated before the output, which therefore already contains this step's share: an integral
    // of 4 with KI = 2, an error of 0.5 and dt = 0.1 s becomes 4.1.
    Integral = Clamp(Integral + ki * e * dt, OutMin, OutMax);
    SetOutputValue(0, Clamp(kp * e + Integral + (ef - LastError) * kd / dt, OutMin, OutMax));
    // Kept in step with LastCount, as the derivative divides the change since this value by the
    // time since that reading.
    LastError = ef;
    LastCount = now;
}

void TBT_PID_Regler::SimPrepare()
{
    // A run measures its first step from its own start, not from the last step of the
    // previous run.
    LastCount = StepNow();
}

void TBT_PID_Regler::SimReset()
{
    // The time base must stay untouched, because Calculate calls this on every step with /RST low:
    // setting it to the current time would leave no elapsed time, and the output would freeze
    // during the reset.
    Integral = Init;
}

// --- TBT_2_Punkt_Regler --------------------------------------------------------------------

const TComponentDescription TBT_2_Punkt_Regler::Description{
    .Name = "TBT_2_Punkt_Regler", .Prefix = {"2HYS-"}, .HelpContext = 18856,
    .TypeName = {"2-Punkt-Regler", "Two-position\rcontroller", "Contrôleur\rdeux-positions"},
    .Inputs = {3}, .Outputs = {1}, .InputNames = "X+ X- HYS", .OutputNames = "ON",
    .Category = TPaletteCategory::Regler};

TBT_2_Punkt_Regler::TBT_2_Punkt_Regler() : TBTController(Description, false) {}

void TBT_2_Punkt_Regler::Paint(TCanvas& canvas)
{
    PaintLines(canvas, {{{-39, 6}, {10, 6}},
                        {{-10, -34}, {39, -34}},
                        {{-10, -34}, {-10, 6}},
                        {{10, -34}, {10, 6}}});
}

void TBT_2_Punkt_Regler::Calculate()
{
    const Extended xp = GetInputValue(0);
    const Extended xm = GetInputValue(1);
    // Half of HYS lies on each side of X+: with X+ = 20 and HYS = 2 the output switches on below
    // 19 and off above 21.
    const Extended h = GetInputValue(2) / 2.0L;
    // Status selects which threshold counts. Between the two, and exactly on either, nothing
    // changes; the output is written only when the state flips.
    if (Status) {
        if (xm > xp + h) {
            Status = false;
            SetOutputDigital(0, false);
        }
    } else if (xm < xp - h) {
        Status = true;
        SetOutputDigital(0, true);
    }
}

void TBT_2_Punkt_Regler::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(Status).State(QStringLiteral("Status"), 0);
}

// --- TBT_Spiel -----------------------------------------------------------------------------

const TComponentDescription TBT_Spiel::Description{
    .Name = "TBT_Spiel", .Prefix = {"HYS-"}, .HelpContext = 18428,
    .TypeName = {"Spiel", "Play", "Lecture"}, .Inputs = {2}, .Outputs = {1},
    .InputNames = "X HYS", .OutputNames = "Y", .Category = TPaletteCategory::Regler};

TBT_Spiel::TBT_Spiel() : TBTController(Description, false) {}

void TBT_Spiel::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 2;
    canvas.Pen.Style = Qt::SolidLine;
    canvas.MoveTo(cx - 30, cy + 16);
    canvas.LineTo(cx - 10, cy - 24);
    canvas.MoveTo(cx + 10, cy - 4);
    canvas.LineTo(cx + 30, cy - 44);
    // Six level strokes hatch the area between the slanted edges. Both edges move 2 to the right
    // for every 4 upwards, so each stroke starts and ends on them.
    for (int i = 0; i <= 5; ++i) {
        canvas.MoveTo(cx - 20 + 2 * i, cy - 4 - 4 * i);
        canvas.LineTo(cx + 10 + 2 * i, cy - 4 - 4 * i);
    }
}

void TBT_Spiel::Calculate()
{
    const Extended x = GetInputValue(0);
    const Extended h = GetInputValue(1);
    // The band is rebuilt around its old centre at every step, so a change of HYS widens or
    // narrows it evenly: limits 4 and 6 become 3 and 7 when HYS goes from 2 to 4.
    const Extended centre = (HLimit - LLimit) / 2.0L + LLimit;
    LLimit = centre - h / 2.0L;
    HLimit = centre + h / 2.0L;
    // The input pushes the upper edge and drags the band along, with the output half a width
    // behind: with HYS = 4 an input of 9 gives the band 5 .. 9 and the output 7.
    if (x > HLimit) {
        HLimit = x;
        LLimit = x - h;
        Output = x - h / 2.0L;
        SetOutputValue(0, Output);
    }
    // The same at the lower edge. From the band 5 .. 9 an input of 6 changes nothing, while 4
    // moves the band to 4 .. 8 and the output to 6.
    if (x < LLimit) {
        LLimit = x;
        HLimit = x + h;
        Output = x + h / 2.0L;
        SetOutputValue(0, Output);
    }
}

void TBT_Spiel::DescribeSettings(TSettingsFields& fields)
{
    // The limits belong to the state as much as the output does: the band's position is held
    // nowhere else, and Calculate derives the centre from them.
    fields.Add(Output).State(QStringLiteral("Output"), 0);
    fields.Add(HLimit).State(QStringLiteral("HLimit"));
    fields.Add(LLimit).State(QStringLiteral("LLimit"));
}

// --- TBT_Totzone ---------------------------------------------------------------------------

const TComponentDescription TBT_Totzone::Description{
    .Name = "TBT_Totzone", .Prefix = {"DZN-"}, .HelpContext = 18429,
    .TypeName = {"Totzone", "Dead zone", "Zone morte"}, .Inputs = {3}, .Outputs = {1},
    .InputNames = "X XL XH", .OutputNames = "Y", .Category = TPaletteCategory::Regler};

TBT_Totzone::TBT_Totzone() : TBTController(Description, false) {}

void TBT_Totzone::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    canvas.Pen.Width = 2;
    canvas.Pen.Style = Qt::SolidLine;
    canvas.Pen.Color = clBlack;
    canvas.MoveTo(cx - 40, cy - 14);
    canvas.LineTo(cx + 40, cy - 14);
    canvas.MoveTo(cx, cy - 54);
    canvas.LineTo(cx, cy + 26);
    // The red line is the characteristic: level on the axis inside the zone, sloping away on both
    // sides.
    canvas.Pen.Color = clRed;
    canvas.MoveTo(cx - 30, cy + 16);
    canvas.LineTo(cx - 15, cy - 14);
    canvas.LineTo(cx + 15, cy - 14);
    canvas.LineTo(cx + 30, cy - 44);
}

void TBT_Totzone::Calculate()
{
    const Extended x = GetInputValue(0);
    const Extended xl = GetInputValue(1);
    const Extended xh = GetInputValue(2);
    Extended y;
    // Limits that meet or cross leave no zone, so the output is simply the distance from XL. This
    // test has to come first, since the ones below rely on XL < XH.
    if (xl >= xh)
        y = x - xl;
    else if (x >= xh)
        y = x - xh;
    else if (x < xl)
        y = x - xl;
    else
        y = 0.0L;
    // With XL = -1 and XH = 2 an input of 5 gives 3, -4 gives -3 and 1 gives 0. The output starts
    // from 0 at both limits, so it does not jump there.
    SetOutputValue(0, y);
}
