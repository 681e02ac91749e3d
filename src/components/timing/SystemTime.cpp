/*
 * Turns clock readings into output values on each Calculate call. The time and date components
 * take one reading, split it into numbers and add a formatted text where a fifth output exists.
 * The frequency counter carries state between calls: SimReset opens a gate, Calculate counts
 * rising edges and measures their spacing, and once the gate has run for a second it writes the
 * output and opens the next gate.
 */
#include "components/timing/SystemTime.h"

#include "components/core/BlockSupport.h"
#include "frontpanel/elements/time/SwitchTimes.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/StepClock.h"

// --- TBTSysTime ------------------------------------------------------------------------------

const TComponentDescription TBTSysTime::Description{
    .Name = "TBTSysTime", .Prefix = {"TM"}, .HelpContext = 18220,
    .TypeName = {"Systemzeit", "System time", "Heure système"},
    .Outputs = {5, 4, 5}, .OutputNames = "ms S M H $", .Category = TPaletteCategory::Uhren};

TBTSysTime::TBTSysTime()
{
    Describe(Description);
    SetElementClass(QString());
}

void TBTSysTime::Calculate()
{
    // All fields come from a single reading; asking the clock again for each one could pair the
    // old minute with the new second.
    const QTime t = Clock().LocalTime().time();
    SetOutputValue(0, t.msec());
    SetOutputValue(1, t.second());
    SetOutputValue(2, t.minute());
    SetOutputValue(3, t.hour());
    if (Outputs.size() > 4) {
        LastText = SystemTimeText(t);
        SetOutputText(4, LastText);
    }
}

void TBTSysTime::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawMarkText(canvas, CenterX() - 22, CenterY() - 38, 80, QStringLiteral("T"));
}

QString TBTSysTime::GetHint() const
{
    return TGrundBT::GetHint() + QLatin1Char('\r') + SystemTimeText(Clock().LocalTime().time());
}

// --- TBTSysDate ------------------------------------------------------------------------------

const TComponentDescription TBTSysDate::Description{
    .Name = "TBTSysDate", .Prefix = {"DT"}, .HelpContext = 18225,
    .TypeName = {"Systemdatum", "System date", "Date système"},
    .Outputs = {5, 4, 5}, .OutputNames = "DOW D M Y $", .Category = TPaletteCategory::Uhren};

TBTSysDate::TBTSysDate()
{
    Describe(Description);
    SetElementClass(QString());
}

void TBTSysDate::Calculate()
{
    const QDate d = Clock().LocalTime().date();
    // Monday 1 becomes 1 % 7 + 1 = 2, and Sunday 7 becomes 0 + 1 = 1.
    SetOutputValue(0, d.dayOfWeek() % 7 + 1);  // Qt counts Monday 1 .. Sunday 7
    SetOutputValue(1, d.day());
    SetOutputValue(2, d.month());
    SetOutputValue(3, d.year());
    if (Outputs.size() > 4) {
        LastText = SystemDateText(d);
        SetOutputText(4, LastText);
    }
}

void TBTSysDate::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawMarkText(canvas, CenterX() - 22, CenterY() - 38, 80, QStringLiteral("D"));
}

QString TBTSysDate::GetHint() const
{
    return TGrundBT::GetHint() + QLatin1Char('\r') + SystemDateText(Clock().LocalTime().date());
}

// --- TBTFreqCount ----------------------------------------------------------------------------

const TComponentDescription TBTFreqCount::Description{
    .Name = "TBTFreqCount", .Prefix = {"FC"}, .HelpContext = 18510,
    .TypeName = {"Frequenzzähler", "Frequency\rcounter", "Compteur\rfréquence"},
    .Inputs = {1}, .Outputs = {1}, .InputNames = "CLK", .OutputNames = "f",
    .Category = TPaletteCategory::Zeitgeber};

TBTFreqCount::TBTFreqCount()
{
    Describe(Description);
    SetElementClass(QString());
}

void TBTFreqCount::SimReset()
{
    GateStart = StepNow();
    EdgeCount = 0;
    SetOutputValue(0, 0.0L);
    Estimate = 0.0L;
}

void TBTFreqCount::Calculate()
{
    const int64_t now = StepNow();
    const bool level = GetInputDigital(0);
    if (level && !PrevInput) {
        // Two edges at the same counter value would mean dividing by a period of zero, so such an
        // edge is counted but leaves the estimate alone.
        if (LastEdge != now) {
            const Extended period = BlockSupport::SecondsBetween(LastEdge, now);
            // The newest period carries nearly all the weight: 0.02 s after an estimate of 0 gives
            // 49.995 Hz, and a second equal period 49.9999995 Hz.
            Estimate = (9999.0L / period + Estimate) / 10000.0L;
        }
        ++EdgeCount;
        LastEdge = now;
    }
    PrevInput = level;
    // The gate time is rounded to steps of 10 microseconds, so 0.999996 s already closes it
    // (99999.6 rounds to 100000) while 0.99999 s does not.
    if (RoundHalfEven(BlockSupport::SecondsBetween(GateStart, now) * 100000.0L) < 100000)
        return;
    // At 2.5 Hz a gate holds two or three edges, whereas the period gives the fraction too; the
    // count takes over only above 100 Hz.
    SetOutputValue(0, Estimate > 100.0L ? Extended(EdgeCount) : Estimate);
    EdgeCount = 0;
    GateStart = now;
}

void TBTFreqCount::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    canvas.Font.setItalic(true);
    canvas.Font.setFamily(QStringLiteral("ARIAL"));
    canvas.SetFontHeight(60);
    canvas.FontColor = MarkColor();
    canvas.TransparentText = true;
    canvas.TextOut(CenterX() - 10, CenterY() - 42, QStringLiteral("f"));
    // The font belongs to the canvas, so italic is switched off again for whatever is drawn next.
    canvas.Font.setItalic(false);
}
