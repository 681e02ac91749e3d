/*
 * Runs the sweeps of a two-channel scope and carries its settings between project stream and
 * window. In each step Calculate either waits for a trigger or passes due samples to the window,
 * which holds the trace, the recording flag and the live settings. Stored bridges the time without
 * a window: ReadData fills it, SetupWindow copies it into the window, and CurrentSettings collects
 * the values again for WriteData. Since the window can be absent, methods ask Window() anew and
 * test the result.
 */
#include "components/scope/Scope.h"

#include "core/model/FormatVersion.h"
#include "frontpanel/scope/Oscillograph.h"
#include "frontpanel/scope/ScopeElement.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"

#include <QComboBox>
#include <QPainter>

#include <algorithm>
#include <cmath>

const TComponentDescription TBT_Scope::Description{
    .Name = "TBT_Scope", .Prefix = {"SCP"}, .HelpContext = 18075,
    .TypeName = {"2-Kanal-Scope", "2-Channel-Scope", "Oscilloscope\r2 canaux"}, .Inputs = {3, 3, 3},
    .InputNames = "A B Trg", .Category = TPaletteCategory::Schreiber,
    .SearchNames = {"Oszilloskop", "Oscilloscope", "Oscilloscope"}};

TBT_Scope::TBT_Scope()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TFP_Scope"));
}

TOscillograph* TBT_Scope::Window() const
{
    auto* element = ElementAs<TFP_Scope>();
    return element ? element->Window : nullptr;
}

// Hands a new element its caption and the settings read earlier, at a time when there was perhaps
// no window to take them. An element of another class is left alone.
void TBT_Scope::PrepareElement(TFP_Element& element)
{
    if (!dynamic_cast<TFP_Scope*>(&element))
        return;
    UpdateWindowCaption();
    SetupWindow();
}

void TBT_Scope::UpdateWindowCaption()
{
    if (TOscillograph* w = Window())
        w->setWindowTitle(Lang3Q("2-Kanal-Scope [", "2-Channel-Scope [", "Oscilloscope 2 canaux [") +
                          QString::number(Number) + u']');
}

// Does nothing without a window, so it can be called at any time. Left, Top, Width and Height are
// not applied here, because the element determines the place.
void TBT_Scope::SetupWindow()
{
    TOscillograph* w = Window();
    if (!w)
        return;
    const TScopeSettings& s = Stored;
    // An index outside the list clears the selection (-1) instead of picking a wrong entry: with
    // 10 entries, 9 is selected but 10 gives -1.
    auto select = [](QComboBox* combo, int index) {
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    };
    select(w->CB_TimeBase, s.TimeBaseIndex);
    w->SetTriggerIndex(s.TriggerIndex);
    w->SetTriggerPositiv(s.TriggerPositiv);
    w->TriggerVoltage = double(s.TriggerVoltage);
    select(w->RangeACombo, s.RangeAIndex);
    select(w->RangeBCombo, s.RangeBIndex);
    // The stored number is limited to 0..2 before the cast, so a value from the stream cannot
    // become an enumerator outside that range.
    w->SetFarbStil(TScopeFarbStil(std::clamp(s.FarbStil, 0, 2)));
    // The ranges are derived from the combos' resulting index, not from the stored one, so both
    // combos must be set before this point.
    w->SetRangeA(TOscillograph::VoltsPerDivision(w->RangeACombo->currentIndex()));
    w->SetRangeB(TOscillograph::VoltsPerDivision(w->RangeBCombo->currentIndex()));
    w->Print.Origin = QPoint(s.OriginX, s.OriginY);
    w->Print.PreviewOffset = QPoint(s.OffsetX, s.OffsetY);
    w->Print.ZoomPos = s.ZoomPos;
    w->Print.Zoom = double(s.Zoom);
    w->Headline = s.Headline;
    w->Print.BlackWhite = s.BlackWhite;
    w->Print.Centred = s.Centred;
    w->Print.Background = s.Background;
    w->Print.PrinterIndex = s.PrinterIndex;
    w->Print.Orientation = s.Orientation;
    w->CommentLines = s.CommentLines;
}

// Takes a snapshot of the live window, so changes made there reach the project without being
// copied to Stored first. Without a window the settings last read are returned and survive a save
// unchanged.
TScopeSettings TBT_Scope::CurrentSettings() const
{
    const TOscillograph* w = Window();
    if (!w)
        return Stored;
    TScopeSettings s;
    // The window is docked: its place is the element's.
    s.Left = w->x();
    s.Top = w->y();
    s.Width = w->width();
    s.Height = w->height();
    s.TimeBaseIndex = w->CB_TimeBase->currentIndex();
    s.TriggerIndex = w->GetTriggerIndex();
    s.TriggerPositiv = w->TriggerPositiv;
    s.TriggerVoltage = w->TriggerVoltage;
    s.RangeAIndex = w->RangeACombo->currentIndex();
    s.RangeBIndex = w->RangeBCombo->currentIndex();
    s.FarbStil = w->FarbStil;
    s.OriginX = w->Print.Origin.x();
    s.OriginY = w->Print.Origin.y();
    s.OffsetX = w->Print.PreviewOffset.x();
    s.OffsetY = w->Print.PreviewOffset.y();
    s.ZoomPos = w->Print.ZoomPos;
    s.Zoom = w->Print.Zoom;
    s.Headline = w->Headline;
    s.BlackWhite = w->Print.BlackWhite;
    s.Centred = w->Print.Centred;
    s.Background = w->Print.Background;
    s.PrinterIndex = w->Print.PrinterIndex;
    s.Orientation = w->Print.Orientation;
    s.CommentLines = w->CommentLines;
    return s;
}

// --- Step ----------------------------------------------------------------------------------------

bool TBT_Scope::Triggered(Extended a, Extended b)
{
    // Dereferenced without a test: Calculate, the caller, has already returned if there is no
    // window.
    TOscillograph& w = *Window();
    switch (w.GetTriggerIndex() % 128) {
    // Manual start: true once the window has a pending request, which Calculate clears when the
    // sweep begins.
    case 1: return w.StartRequest;
    case 2:
    case 3:
    case 4: {
        const int index = w.GetTriggerIndex();
        const Extended v = index == 2 ? a : index == 3 ? b : GetInputValue(2);
        const Extended level = w.TriggerVoltage;
        // An edge needs two successive values on different sides of the level. Rising with level
        // 1.0: 0.4 then 1.2 fires, and a following 1.3 does not, because the previous value is
        // already above.
        const bool fired = w.TriggerPositiv ? (v >= level && PreviousTrigger < level)
                                            : (v <= level && PreviousTrigger >= level);
        // Kept only while waiting, since this method is not called during a sweep. After a rising
        // edge the value that fired remains here, so with an unchanged level the signal must first
        // be seen below it before the next sweep.
        PreviousTrigger = v;
        return fired;
    }
    default: return true;
    }
}

void TBT_Scope::Calculate()
{
    TOscillograph* w = Window();
    if (!w)
        return;
    const Extended a = GetInputValue(0);
    const Extended b = GetInputValue(1);
    // The order of the test matters: during a sweep the trigger is not evaluated at all, so
    // neither PreviousTrigger nor a new start request is touched.
    if (!w->Aufnahme && Triggered(a, b)) {
        // The time base is fixed for the whole sweep; a change in the window takes effect with the
        // next one. The same holds for the channels shown, taken from the connections below.
        MsPerDivision = w->TimeBaseMs();
        w->SetAufnahme(true);
        w->StartRequest = false;
        SampleCounter = 0;
        w->ChannelShown = {Inputs[0]->Connected, Inputs[1]->Connected};
    }
    IClock& clock = Clock();
    const int64_t now = clock.PerformanceCounter();
    if (!w->Aufnahme) {
        // While idle the reference follows the clock, so waiting time does not count as overdue
        // samples when a sweep starts.
        LastSample = now;
        return;
    }
    // Milliseconds per division become seconds per sample: 50 ms gives 0.005 s, and 100 points
    // then cover ten divisions or 0.5 s.
    const double interval = double(MsPerDivision) / 10000.0;
    const double frequency = double(clock.PerformanceFrequency());
    // At most one sample is taken per step, however much time has passed.
    if (double(now - LastSample) / frequency < interval)
        return;
    // The grid of sample instants moves by one interval: a slow step rate makes the sweep lag
    // rather than skip points.
    LastSample += int64_t(RoundHalfEven(interval * frequency));
    // Above 20 ms per division each point is drawn as it arrives; at 20 or below the samples are
    // only stored.
    const bool draw = MsPerDivision > 20;
    if (w->ChannelShown[0])
        w->AddSample(SampleCounter, 0, draw, float(a));
    if (w->ChannelShown[1])
        w->AddSample(SampleCounter, 1, draw, float(b));
    // Counted after storing, so a sweep fills indices 0 to 99 and ends in the step that stores the
    // last one.
    if (++SampleCounter >= kSweepPoints) {
        w->SetAufnahme(false);
        SampleCounter = 0;
        // Fast sweeps were stored without drawing: shown at once now.
        if (MsPerDivision <= 20)
            w->RepaintDisplay();
    }
}

// The counter and time reference are reset even without a window; the rest clears the trace. A
// sweep running at that moment is abandoned.
void TBT_Scope::SimReset()
{
    TBTPanelComponent::SimReset();
    SampleCounter = 0;
    LastSample = Clock().PerformanceCounter();
    TOscillograph* w = Window();
    if (!w)
        return;
    w->SetAufnahme(false);
    // Writes zeros to indices 0 through 100, one more than a sweep fills. Drawing is off for each
    // sample, and one repaint afterwards shows the result.
    for (int i = 0; i <= kSweepPoints; ++i)
        for (int c = 0; c < 2; ++c)
            w->AddSample(i, c, false, 0.0f);
    w->RepaintDisplay();
}

// --- Symbol ----------------------------------------------------------------------------------------

void TBT_Scope::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX(), cy = CenterY() - 14;
    canvas.Pen = TCanvasPen{0x000000, 1, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush.Color = 0x808080;
    canvas.Brush.Style = Qt::SolidPattern;
    canvas.Rectangle(cx - 38, cy - 38, cx + 38, cy + 38);
    canvas.Pen.Color = 0xFFFFFF;
    canvas.MoveTo(cx - 36, cy);
    canvas.LineTo(cx + 36, cy);
}

// Draws the live trace over the empty screen of the symbol. The base call comes last, so whatever
// it paints lies above the trace.
void TBT_Scope::PaintPinStates(TCanvas& canvas)
{
    const TOscillograph* w = Window();
    if (w && canvas.Painter()) {
        const int cx = CenterX(), cy = CenterY() - 14;
        // QRect includes both corner points, so -36 to +35 makes 72 units per side, inside the
        // 76-unit frame from Paint. The rectangle is converted to device coordinates because
        // DrawScreen gets the raw painter.
        const QRect screen = canvas.LPtoDP(QRect(QPoint(cx - 36, cy - 36), QPoint(cx + 35, cy + 35)));
        w->DrawScreen(*canvas.Painter(), screen, false);
    }
    TBTPanelComponent::PaintPinStates(canvas);
}

// --- Stream ----------------------------------------------------------------------------------------

void TBT_Scope::WriteData(TWriter& writer)
{
    TBTPanelComponent::WriteData(writer);
    const TScopeSettings s = CurrentSettings();
    for (int32_t v : {s.Left, s.Top, s.Width, s.Height, s.TimeBaseIndex, s.TriggerIndex})
        writer.WriteInteger(v);
    writer.WriteBoolean(s.TriggerPositiv);
    writer.WriteFloat(s.TriggerVoltage);
    for (int32_t v : {s.RangeAIndex, s.RangeBIndex, s.FarbStil, s.OriginX, s.OriginY, s.OffsetX, s.OffsetY,
                      s.ZoomPos})
        writer.WriteInteger(v);
    writer.WriteFloat(s.Zoom);
    writer.WriteString(s.Headline);
    writer.WriteBoolean(s.BlackWhite);
    writer.WriteBoolean(s.Centred);
    writer.WriteBoolean(s.Background);
    writer.WriteInteger(s.PrinterIndex);
    writer.WriteInteger(s.Orientation);
    // The count precedes the lines, because the reader needs it to know how many strings follow.
    writer.WriteInteger(int32_t(s.CommentLines.size()));
    for (const QString& line : s.CommentLines)
        writer.WriteString(line);
}

void TBT_Scope::ReadData(TReader& reader, uint8_t version)
{
    TBTPanelComponent::ReadData(reader, version);
    // Starts from the defaults, so fields that an older record lacks keep them.
    TScopeSettings s;
    for (int32_t* v : {&s.Left, &s.Top, &s.Width, &s.Height, &s.TimeBaseIndex, &s.TriggerIndex})
        *v = reader.ReadInteger();
    s.TriggerPositiv = reader.ReadBoolean();
    s.TriggerVoltage = reader.ReadFloat();
    for (int32_t* v : {&s.RangeAIndex, &s.RangeBIndex, &s.FarbStil})
        *v = reader.ReadInteger();
    // Older records end before the print settings; reading on would consume data that belongs to
    // whatever follows.
    if (version >= FormatVersion::kPrintSettings) {
        for (int32_t* v : {&s.OriginX, &s.OriginY, &s.OffsetX, &s.OffsetY, &s.ZoomPos})
            *v = reader.ReadInteger();
        s.ZoomPos = std::clamp(s.ZoomPos, 0, 200);
        s.Zoom = reader.ReadFloat();
        // The negated comparison also catches NaN, which `Zoom <= 0` would let through.
        if (!(s.Zoom > 0))
            s.Zoom = 0.5;
        s.Headline = reader.ReadString();
        s.BlackWhite = reader.ReadBoolean();
        s.Centred = reader.ReadBoolean();
        s.Background = reader.ReadBoolean();
        s.PrinterIndex = reader.ReadInteger();
        s.Orientation = reader.ReadInteger();
        const int32_t n = reader.ReadCount("CommentLines");
        for (int32_t i = 0; i < n; ++i)
            s.CommentLines << reader.ReadString();
    }
    // Assigned only after the last read, so an exception on the way would leave the previous
    // settings intact. If no window exists yet, SetupWindow returns and PrepareElement applies
    // them later.
    Stored = s;
    SetupWindow();
}
