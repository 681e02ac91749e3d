/*
 * Drives the outputs of the watch components from data held in their front panel elements; without
 * a linked element they mostly do nothing. The stop watch stores two performance counter readings
 * in its element, and their difference is the elapsed time, which Start, Stop, Calculate and
 * LoadSettings keep up to date. The alarm clock and the time switches work from ClockTick and act
 * on every twentieth tick. SimReset gives each component its state for a new run, and for the
 * alarm clock it is also the operator's reset.
 */
#include "components/timing/Watches.h"

#include "core/model/SettingsFields.h"
#include "frontpanel/elements/time/SwitchTimes.h"
#include "frontpanel/elements/time/TimeSwitch.h"
#include "frontpanel/elements/time/Watches.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/IniFile.h"

#include <QDateTime>

#include <cmath>
#include <numbers>

namespace {

// Seconds since midnight, 0 to 86399; 13:05:07 gives 46800 + 300 + 7 = 47107.
int32_t SecondOfDay(const QTime& t)
{
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

// Points of the arc of the ellipse in the box from angle a0 to a1 (degrees, counter-clockwise
// from three o'clock, y up).
std::vector<QPoint> Arc(int x1, int y1, int x2, int y2, double a0, double a1)
{
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    const double rx = (x2 - x1) / 2.0, ry = (y2 - y1) / 2.0;
    std::vector<QPoint> points;
    constexpr int kSteps = 16;
    for (int i = 0; i <= kSteps; ++i) {
        const double a = (a0 + (a1 - a0) * i / kSteps) * std::numbers::pi / 180.0;
        // Canvas y grows downwards, so the sine is subtracted to keep the angles
        // counter-clockwise. Both ends are included, which makes 17 points.
        points.emplace_back(int(std::lround(cx + rx * std::cos(a))), int(std::lround(cy - ry * std::sin(a))));
    }
    return points;
}

// The alarm-clock face of the alarm clock and the time switches.
void PaintAlarmFace(TCanvas& canvas, int cx, int cy, int32_t pen)
{
    canvas.Pen = TCanvasPen{pen, 3, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush = TCanvasBrush{clWhite, Qt::SolidPattern};
    canvas.Ellipse(cx - 16, cy - 28, cx + 16, cy + 4);
    canvas.Pen.Width = 2;
    // The bells: the top and the bottom quarter of the circle around the face.
    canvas.Polyline(Arc(cx - 22, cy - 34, cx + 22, cy + 10, 45, 135));
    canvas.Polyline(Arc(cx - 22, cy - 34, cx + 22, cy + 10, 225, 315));
    canvas.Brush = TCanvasBrush{pen, Qt::SolidPattern};
    canvas.Ellipse(cx - 2, cy - 14, cx + 3, cy - 9);
    canvas.MoveTo(cx, cy - 12);
    canvas.LineTo(cx, cy - 24);
    canvas.MoveTo(cx, cy - 12);
    canvas.LineTo(cx + 10, cy - 12);
}

} // namespace

bool AlarmPassed(int32_t last, int32_t now, int32_t alarm)
{
    // With last 86390 and now 5, an alarm at 86395 passes by last < alarm and one at 3 by alarm <=
    // now, while one at 100 fails both.
    if (now < last)  // midnight lay between the two checks
        return alarm <= now || last < alarm;
    // The span excludes last and includes now, so two checks in a row share no second and an alarm
    // is not reported twice.
    return last < alarm && alarm <= now;
}

// --- Descriptions ---------------------------------------------------------------------------

const TComponentDescription TBTStopUhr::Description{
    .Name = "TBTStopUhr", .Prefix = {"Stp"}, .HelpContext = 18200,
    .TypeName = {"Stoppuhr", "Stop watch", "Chronomètre"}, .Inputs = {3}, .Outputs = {2, 1, 2},
    .InputNames = "|RUN |STP |RST", .OutputNames = "T $T", .Category = TPaletteCategory::Uhren};

const TComponentDescription TBTSchaltUhr::Description{
    .Name = "TBTSchaltUhr", .Prefix = {"Ti"}, .HelpContext = 18205,
    .TypeName = {"Wecker", "Alarm clock", "Alarme horloge"}, .Inputs = {1}, .Outputs = {1},
    .InputNames = "|RST", .OutputNames = "Q", .Category = TPaletteCategory::Uhren};

// There are no inputs, matching the empty Calculate of TBTTimeSwitch; "Q" changes through SimReset
// and ClockTick.
const TComponentDescription TBTWochenSchaltuhr::Description{
    .Name = "TBTWochenSchaltuhr", .Prefix = {"WTi"}, .HelpContext = 18215,
    .TypeName = {"Wochenschaltuhr", "Week timer", "Timer semaine"}, .Outputs = {1},
    .OutputNames = "Q", .Category = TPaletteCategory::Uhren};

const TComponentDescription TBTTagesSchaltuhr::Description{
    .Name = "TBTTagesSchaltuhr", .Prefix = {"DTi"}, .HelpContext = 18210,
    .TypeName = {"Tagesschaltuhr", "Day timer", "Timer journalier"}, .Outputs = {1},
    .OutputNames = "Q", .Category = TPaletteCategory::Uhren};

// --- Stop watch -----------------------------------------------------------------------------

TBTStopUhr::TBTStopUhr()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TStopUhr"));
}

TBTStopUhr::~TBTStopUhr()
{
    // The element may outlive the component by a moment; it calls it no more.
    if (auto* watch = ElementAs<TStopUhr>())
        watch->OnStart = watch->OnStop = watch->OnReset = nullptr;
}

// The callbacks capture this component, so they have to be cleared before it goes or takes another
// element; the destructor and SetLink do that.
void TBTStopUhr::PrepareElement(TFP_Element& element)
{
    if (auto* watch = dynamic_cast<TStopUhr*>(&element)) {
        watch->OnStart = [this](TFP_Element*) { Start(); };
        watch->OnStop = [this](TFP_Element*) { Stop(); };
        watch->OnReset = [this](TFP_Element*) { Reset(); };
    }
}

void TBTStopUhr::SetLink(TFP_Element* element)
{
    // An element that is no longer ours stops calling this component.
    if (auto* old = ElementAs<TStopUhr>(); old && old != element)
        old->OnStart = old->OnStop = old->OnReset = nullptr;
    // The base class call comes last, because the lookup above must still find the old element.
    TBTPanelComponent::SetLink(element);
}

void TBTStopUhr::Show(TStopUhr& watch)
{
    watch.UpdateDisplay();
    watch.update();
}

void TBTStopUhr::WriteOutputs(TStopUhr& watch, Extended seconds, bool readOutChanged)
{
    // The text is taken from the element as it stands, so callers run UpdateDisplay first, either
    // directly or through Show.
    SetOutputValue(0, seconds);
    if (OutputCount > 1 && readOutChanged)
        SetOutputText(1, watch.Anzeige);
}

void TBTStopUhr::Start()
{
    auto* watch = ElementAs<TStopUhr>();
    if (!watch)
        return;
    if (!watch->Laeuft) {
        const int64_t now = Clock().PerformanceCounter();
        // The start is moved so that the time already measured is kept and the pause is left out.
        // With start 1000, last reading 4000 and now 10000, the start becomes 7000 and the elapsed
        // time stays 3000.
        watch->StartZaehler = now - (watch->JetztZaehler - watch->StartZaehler);
        watch->JetztZaehler = now;
    }
    watch->Laeuft = true;
    Show(*watch);
}

void TBTStopUhr::Stop()
{
    auto* watch = ElementAs<TStopUhr>();
    // A stop on a watch at rest must not take a new counter reading, as that would add the pause
    // to the elapsed time.
    if (!watch || !watch->Laeuft)
        return;
    watch->JetztZaehler = Clock().PerformanceCounter();
    watch->Laeuft = false;
    Show(*watch);
    const Extended ticks = Extended(watch->JetztZaehler - watch->StartZaehler);
    // The final value is rounded to whole milliseconds: 1.2346 s becomes 1235 ms and goes out as
    // 1.235.
    const Extended ms = std::nearbyint(ticks / Extended(Clock().PerformanceFrequency()) * 1000);
    WriteOutputs(*watch, ms / 1000);
}

void TBTStopUhr::Reset()
{
    SimReset();
    if (auto* watch = ElementAs<TStopUhr>())
        Show(*watch);
}

void TBTStopUhr::SimReset()
{
    TBTPanelComponent::SimReset();
    auto* watch = ElementAs<TStopUhr>();
    if (!watch)
        return;
    // Equal readings mean zero elapsed time, so the next Start begins from zero.
    watch->JetztZaehler = watch->StartZaehler;
    watch->Laeuft = false;
    Show(*watch);
    WriteOutputs(*watch, 0);
}

void TBTStopUhr::Calculate()
{
    // Each edge is taken from the levels as they are now, in this order, so that several act
    // in one step.
    const bool run = InputFell(0, PrevRun);
    const bool stop = InputFell(1, PrevStop);
    const bool reset = InputFell(2, PrevReset);
    if (run)
        Start();
    if (stop)
        Stop();
    if (reset)
        Reset();
    auto* watch = ElementAs<TStopUhr>();
    // The state is tested after the edges have acted, so a Stop or Reset in this step keeps the
    // value it wrote. Run and reset falling together leave the watch stopped at zero.
    if (!watch || !watch->Laeuft)
        return;
    watch->JetztZaehler = Clock().PerformanceCounter();
    const bool changed = watch->UpdateDisplay();
    WriteOutputs(*watch, Extended(watch->JetztZaehler - watch->StartZaehler) / Extended(Clock().PerformanceFrequency()),
                 changed);
}

void TBTStopUhr::SaveSettings(TIniFile& ini, const QString& boardName)
{
    const auto* watch = ElementAs<TStopUhr>();
    if (!watch)
        return;
    const QString section = StateSection(boardName);
    // The 64-bit tick count is stored as two 32-bit halves: 5000000000 ticks give TimeH 1 and
    // TimeL 705032704. A low half above 2147483647 is written as a negative number.
    const uint64_t elapsed = uint64_t(watch->JetztZaehler - watch->StartZaehler);
    ini.WriteBool(section, QStringLiteral("Running"), watch->Laeuft);
    ini.WriteInteger(section, QStringLiteral("TimeH"), int32_t(uint32_t(elapsed >> 32)));
    ini.WriteInteger(section, QStringLiteral("TimeL"), int32_t(uint32_t(elapsed)));
}

bool TBTStopUhr::LoadSettings(TIniFile& ini, const QString& boardName, bool)
{
    auto* watch = ElementAs<TStopUhr>();
    if (!watch)
        return true;
    const QString section = StateSection(boardName);
    const int64_t high = ini.ReadInteger(section, QStringLiteral("TimeH"), 0);
    // The cast to uint32_t keeps a negative stored low half from spreading its sign into the high
    // bits when the halves are joined.
    const uint32_t low = uint32_t(ini.ReadInteger(section, QStringLiteral("TimeL"), 0));
    // A negative time from a damaged file counts as none.
    const int64_t elapsed = std::max<int64_t>(0, int64_t(uint64_t(high) << 32 | low));
    const int64_t now = Clock().PerformanceCounter();
    // Only the elapsed ticks are stored, so the start is placed that far before the present
    // reading. A watch saved while running goes on from its saved time, without the break in
    // between.
    watch->StartZaehler = now - elapsed;
    watch->JetztZaehler = now;
    watch->Laeuft = ini.ReadBool(section, QStringLiteral("Running"), false);
    Show(*watch);
    const Extended ms = std::nearbyint(Extended(elapsed) / Extended(Clock().PerformanceFrequency()) * 1000);
    WriteOutputs(*watch, ms / 1000);
    return true;
}

void TBTStopUhr::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    const int32_t pen = MarkColor();
    canvas.Pen = TCanvasPen{pen, 3, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush = TCanvasBrush{clWhite, Qt::SolidPattern};
    canvas.Ellipse(cx - 30, cy - 44, cx + 30, cy + 16);
    canvas.Brush = TCanvasBrush{pen, Qt::SolidPattern};
    canvas.Ellipse(cx - 3, cy - 17, cx + 4, cy - 10);
    canvas.Pen.Width = 2;
    canvas.MoveTo(cx, cy - 14);
    canvas.LineTo(cx, cy - 40);
    canvas.MoveTo(cx, cy - 14);
    canvas.LineTo(cx + 20, cy - 14);
}

// --- Alarm clock ----------------------------------------------------------------------------

TBTSchaltUhr::TBTSchaltUhr()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TSchaltUhr"));
    Clocked = true;
}

TBTSchaltUhr::~TBTSchaltUhr()
{
    // The callback captures this component and must not be called once it is gone.
    if (auto* clock = ElementAs<TSchaltUhr>())
        clock->OnReset = nullptr;
}

void TBTSchaltUhr::PrepareElement(TFP_Element& element)
{
    if (auto* clock = dynamic_cast<TSchaltUhr*>(&element))
        clock->OnReset = [this](TFP_Element*) { ResetAlarm(); };
}

void TBTSchaltUhr::SetLink(TFP_Element* element)
{
    if (auto* old = ElementAs<TSchaltUhr>(); old && old != element)
        old->OnReset = nullptr;
    TBTPanelComponent::SetLink(element);
}

void TBTSchaltUhr::SimReset()
{
    TBTPanelComponent::SimReset();
    TickCounter = 0;
    SetOutputDigital(0, false);
    PrevReset = false;
    // An alarm must lie after LastCheck to go off, so one set for the present second or earlier
    // today waits until its time comes round again.
    LastCheck = SecondOfDay(Clock().LocalTime().time());
    Triggered = false;
}

void TBTSchaltUhr::Calculate()
{
    if (InputFell(0, PrevReset))
        SimReset();
}

void TBTSchaltUhr::ClockTick()
{
    // A reset sets the count to zero, so the first check follows a full twenty ticks later.
    if (++TickCounter < 20)
        return;
    TickCounter = 0;
    auto* clock = ElementAs<TSchaltUhr>();
    if (!clock)
        return;
    clock->InvalidateTimeArea();
    const QDateTime moment = Clock().LocalTime();
    const int32_t now = SecondOfDay(moment.time());
    const int32_t last = LastCheck;
    // The check time moves on every day, so the first check of the alarm's weekday compares
    // with the second before midnight, not with the last check of an earlier day.
    LastCheck = now;
    // An AlarmTag of 0 or below puts no limit on the weekday.
    if (clock->AlarmTag > 0 && clock->AlarmTag != WeekdayOf(moment))
        return;
    if (AlarmPassed(last, now, clock->AlarmSecondOfDay())) {
        // Later checks leave "Q" high; only SimReset takes it low again.
        SetOutputDigital(0, true);
        Triggered = true;
    }
}

QString TBTSchaltUhr::GetHint() const
{
    QString hint = TBTPanelComponent::GetHint() + u'\r';
    if (const auto* clock = ElementAs<TSchaltUhr>()) {
        const QString day = WeekdayAbbreviation(clock->AlarmTag);
        if (!day.isEmpty())
            hint += day + QStringLiteral(". ");
        const int alarm = clock->AlarmSecondOfDay();
        // An alarm at 47107 splits into 47107 / 3600 = 13, 785 % 60 = 5 and 47107 % 60 = 7, which
        // is 13:05:07.
        hint += LongTimeText(QTime(alarm / 3600, alarm / 60 % 60, alarm % 60));
    }
    return hint;
}

void TBTSchaltUhr::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(Triggered).State(QStringLiteral("Triggered"), 0);
}

void TBTSchaltUhr::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    PaintAlarmFace(canvas, CenterX(), CenterY(), MarkColor());
}

// --- Time switches --------------------------------------------------------------------------

TBTWochenSchaltuhr::TBTWochenSchaltuhr()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TWochenSchaltuhr"));
    Clocked = true;
}

TBTTagesSchaltuhr::TBTTagesSchaltuhr()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TTagesSchaltuhr"));
    Clocked = true;
}

void TBTTimeSwitch::SimReset()
{
    TBTPanelComponent::SimReset();
    TickCounter = 0;
    if (auto* timer = ElementAs<TTimeSwitchElement>()) {
        // The element is synchronised before its Output is read, so that "Q" does not start the
        // run with a state left from earlier.
        timer->SyncToNow();
        SetOutputDigital(0, timer->Output);
    }
}

void TBTTimeSwitch::ClockTick()
{
    if (++TickCounter < 20)
        return;
    TickCounter = 0;
    if (auto* timer = ElementAs<TTimeSwitchElement>()) {
        timer->InvalidateFace();
        // The check has to come before Output is copied, or "Q" would lag one check behind the
        // element.
        timer->CheckSwitchTimes();
        SetOutputDigital(0, timer->Output);
    }
}

void TBTTimeSwitch::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    PaintAlarmFace(canvas, CenterX(), CenterY(), MarkColor());
}
