/*
 * Records eight digital channels into a window on a trigger, and drives a pen plotter from
 * analogue inputs. The analyser's settings live twice: in its members, which are streamed, and in
 * the window's controls, which Calculate reads directly. SetupWindow copies members to window and
 * TakeFromWindow copies back, which has to happen before writing. Calculate finds the trigger,
 * starts a recording and stores samples, while ClockTick only counts ticks for it. The plotter
 * keeps little itself and passes its inputs on to its element in each step.
 */
#include "components/analyser/Analyser.h"

#include "components/recorder/Recorders.h"
#include "core/model/FormatVersion.h"
#include "frontpanel/analyser/AnalyserElement.h"
#include "frontpanel/analyser/AnalyserWindow.h"
#include "frontpanel/elements/recorders/PenPlotter.h"
#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/Filer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace {

// The two clock inputs follow the eight data inputs 0 .. 7.
constexpr int kInTrg = 8, kInExt = 9;
constexpr int kBlockSize = 260;
// Characters in a stored channel name; each name occupies one byte more for its length.
constexpr int kNameCapacity = 30;

} // namespace

// --- Logic analyser --------------------------------------------------------------------------

const TComponentDescription TBT_Analyser::Description{
    .Name = "TBT_Analyser", .Prefix = {"AN"}, .HelpContext = 18080,
    .TypeName = {"8-Kanal-Analyser", "Logic analyser", "Analyseur\rlogique"},
    .Caption = {"Logik-Analyser", "Logic analyser", "Analyseur logique"}, .Inputs = {10, 10, 10},
    .InputNames = "D0..7 |Trg |Ext", .Category = TPaletteCategory::Schreiber,
    .SearchNames = {"Logikanalysator", "Logic analyzer", "Analyseur logique"}};

TBT_Analyser::TBT_Analyser()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TFP_Analyser"));
    Clocked = true;
    for (int i = 0; i < 8; ++i)
        ChannelNames[size_t(i)] = QStringLiteral("Data ") + QString::number(i);
    TraceColors.fill(0x00FF00);
    Print.Zoom = 0.5;
    Print.ZoomPos = 120;
    Print.Centred = true;
    Print.PrinterIndex = -1;
}

TBT_Analyser::~TBT_Analyser() = default;

// Null before an element has been prepared and again after the window is destroyed, since the
// QPointer clears itself. Callers have to test the result.
TMyAnalyser* TBT_Analyser::Window() const
{
    return m_window.data();
}

void TBT_Analyser::PrepareElement(TFP_Element& element)
{
    CreateWindow(element);
}

void TBT_Analyser::CreateWindow(TFP_Element& element)
{
    auto* frame = dynamic_cast<TFP_Analyser*>(&element);
    if (!frame)
        return;
    // A window the element already has is taken over, so that the element never gets a second one.
    // m_window is set before the caption and the settings are applied, because both functions
    // reach the window through Window().
    if (frame->Window()) {
        m_window = frame->Window();
    } else {
        m_window = new TMyAnalyser(frame);
        frame->SetWindow(m_window);
    }
    UpdateWindowCaption();
    SetupWindow();
    frame->SetWindow(m_window);
}

void TBT_Analyser::UpdateWindowCaption()
{
    if (TMyAnalyser* w = Window())
        w->setWindowTitle(Lang3Q("8-Kanal-Analyser [", "Logic analyser [", "Analyseur logique [") +
                          QString::number(Number) + u']');
}

// Does nothing without a window, so it can be called at any time; the settings then wait in the
// members until CreateWindow calls it.
void TBT_Analyser::SetupWindow()
{
    TMyAnalyser* w = Window();
    if (!w)
        return;
    auto* frame = dynamic_cast<TFP_Analyser*>(Link);
    if (frame)
        w->OnDisplayDoubleClick = [frame] { frame->DblClickEdit(); };
    for (int i = 0; i < 8; ++i) {
        w->Labels[size_t(i)]->setText(ChannelNames[size_t(i)]);
        w->SetChannelColor(i, TraceColors[size_t(i)]);
    }
    // Only flags that are set are applied; with none set, the window keeps its present clock
    // choice.
    if (ModeSys)
        w->RB_System->setChecked(true);
    if (ModeTime)
        w->RB_Time->setChecked(true);
    if (ModeExt)
        w->RB_Ext->setChecked(true);
    // A stored index that does not exist in the list, such as -1, leaves the present selection.
    if (SysClockIndex >= 0 && SysClockIndex < w->CB_Systemtakt->count())
        w->CB_Systemtakt->setCurrentIndex(SysClockIndex);
    if (TimeClockIndex >= 0 && TimeClockIndex < w->CB_TimeBase->count())
        w->CB_TimeBase->setCurrentIndex(TimeClockIndex);
    // The list has to be filled first, because the limit for the index comes from its length. In a
    // list of 11 entries a stored 15 becomes 10; an empty list gives -1.
    w->FillTriggerList();
    w->SetTriggerIndex(std::clamp(TriggerIndex, -1, w->TriggerCombo->count() - 1));
    // The window fills its element; the stored size is kept for the stream.
    if (!frame)
        w->resize(std::max(WindowWidth, w->minimumWidth()), std::max(WindowHeight, w->minimumHeight()));
    w->cb_Fill->setChecked(FillFlag);
    w->ApplyFill();
    w->SetTriggerPositiv(RisingEdge);
    w->Relayout();
    w->Print = Print;
    w->Headline = Headline;
    w->Comments = Comments;
}

// Without a window the members keep the values last set or read, so a component that has none
// still writes its settings unchanged.
void TBT_Analyser::TakeFromWindow()
{
    const TMyAnalyser* w = Window();
    if (!w)
        return;
    for (int i = 0; i < 8; ++i) {
        ChannelNames[size_t(i)] = w->Labels[size_t(i)]->text().left(kNameCapacity);
        TraceColors[size_t(i)] = w->Channels[size_t(i)]->TraceColor;
    }
    ModeSys = w->RB_System->isChecked();
    ModeTime = w->RB_Time->isChecked();
    ModeExt = w->RB_Ext->isChecked();
    SysClockIndex = int16_t(w->CB_Systemtakt->currentIndex());
    TimeClockIndex = int16_t(w->CB_TimeBase->currentIndex());
    // The position is stored in 16 bits, so it is limited first; a plain conversion would turn
    // 40000 into a negative number.
    WindowLeft = int16_t(std::clamp(w->x(), -32768, 32767));
    WindowTop = int16_t(std::clamp(w->y(), -32768, 32767));
    WindowWidth = w->width();
    WindowHeight = w->height();
    TriggerIndex = w->TriggerIndex;
    FillFlag = w->cb_Fill->isChecked();
    Print = w->Print;
    Headline = w->Headline;
    Comments = w->Comments;
}

void TBT_Analyser::Calculate()
{
    TMyAnalyser* w = m_window.data();
    if (!w)
        return;
    const bool trg = GetInputDigital(kInTrg);
    const bool ext = GetInputDigital(kInExt);
    // Input i becomes bit i: with only D0 and D3 high, bits is 9.
    uint8_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= uint8_t(GetInputDigital(i)) << i;
    // 0 starts on request, 1 starts again as soon as no recording runs, 2 watches the trigger
    // input and 3 .. 10 watch data channels 0 .. 7. Index 6 thus tests bit 3.
    const int k = w->TriggerIndex;
    // The level of the trigger source (an edge is a change of it against the last step).
    bool level = PrevTriggerLevel;
    bool edgeSource = false;
    if (k == 2) {
        level = trg;
        edgeSource = true;
    } else if (k >= 3 && k <= 10) {
        level = (bits >> (k - 3)) & 1;
        edgeSource = true;
    }
    bool triggered = false;
    if (k == 0)
        triggered = w->StartRequest;
    else if (k == 1)
        triggered = true;
    else if (edgeSource)
        triggered = w->TriggerPositiv ? (level && !PrevTriggerLevel) : (!level && PrevTriggerLevel);

    // A trigger during a recording has no effect. Clock source and dividers are copied at the
    // start, so changing the window's controls takes effect with the next recording and not in the
    // middle of this one.
    if (triggered && !w->Aufnahme) {
        if (w->RB_System->isChecked())
            ClockMode = 0;
        else if (w->RB_Time->isChecked())
            ClockMode = 1;
        else if (w->RB_Ext->isChecked())
            ClockMode = 2;
        StepDividerRun = w->StepDivider();
        TickDividerRun = w->TickDivider();
        w->SetAufnahme(true);
        // The request is used up by the start; otherwise one click would start recording after
        // recording.
        w->StartRequest = false;
        SampleCounter = 0;
    }

    // Tested after the start, so the step that triggers can already deliver the first sample.
    if (w->Aufnahme) {
        bool due = false;
        switch (ClockMode) {
        case 0:
            // The counter is compared before it is raised: with a divider of 2 and a counter of 0,
            // two steps only count and the third takes the sample. A divider of 0 samples in every
            // step.
            if (StepCounter >= StepDividerRun) {
                due = true;
                StepCounter = 0;
            } else {
                ++StepCounter;
            }
            break;
        case 1:
            // ClockTick raises the counter between steps. However many ticks have gathered, one
            // step takes one sample and the count restarts at 0.
            if (TickCounter >= TickDividerRun) {
                due = true;
                TickCounter = 0;
            }
            break;
        default: due = !ext && PrevExt; break;
        }
        if (due) {
            uint8_t now = 0;
            for (int i = 0; i < 8; ++i)
                now |= uint8_t(GetInputDigital(i)) << i;
            w->StoreSample(SampleCounter, now);
            // A full recording stops itself and has its channels refreshed; with trigger index 1
            // the next step starts another.
            if (++SampleCounter >= kAnalyserSamples) {
                w->SetAufnahme(false);
                SampleCounter = 0;
                w->RefreshChannels();
            }
        }
    }
    // Renewed in every step, recording or not, so that an edge is a change since the previous
    // step. The trigger level is renewed only while an edge source is chosen.
    PrevExt = ext;
    if (edgeSource)
        PrevTriggerLevel = level;
}

void TBT_Analyser::ClockTick()
{
    // Counting only during a recording keeps ticks from piling up while the analyser waits for its
    // trigger.
    if (const TMyAnalyser* w = Window(); w && w->Aufnahme)
        ++TickCounter;
}

void TBT_Analyser::SimReset()
{
    // With both levels remembered as low, a trigger source that is already high in the first step
    // counts as a rising edge, while a low external clock gives no falling edge.
    PrevExt = false;
    PrevTriggerLevel = false;
    if (TMyAnalyser* w = Window())
        w->SetAufnahme(false);
    SampleCounter = StepCounter = TickCounter = 0;
}

void TBT_Analyser::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    DrawSymbolCaption(canvas, SymbolCaption(), SymbolColor);
}

void TBT_Analyser::WriteData(TWriter& writer)
{
    // The base class's part comes first, and ReadData relies on that order.
    TBTPanelComponent::WriteData(writer);
    WriteSettings(writer);
}

void TBT_Analyser::ReadData(TReader& reader, uint8_t version)
{
    TBTPanelComponent::ReadData(reader, version);
    ReadSettings(reader, version);
}

void TBT_Analyser::WriteSettings(TWriter& writer)
{
    // Changes made in the window reach the members only here, so writing without this call would
    // store old settings.
    TakeFromWindow();
    for (const QString& name : ChannelNames)
        writer.WriteRawShortString(name.left(kNameCapacity), kNameCapacity);
    writer.WriteRawByte(ModeSys ? 1 : 0);
    writer.WriteRawByte(ModeTime ? 1 : 0);
    writer.WriteRawByte(ModeExt ? 1 : 0);
    writer.WriteRawInt16(SysClockIndex);
    writer.WriteRawInt16(TimeClockIndex);
    // A byte of the fixed block that carries no setting; ReadSettings reads it and drops it.
    writer.WriteRawByte(0);
    writer.WriteRawInt16(WindowLeft);
    writer.WriteRawInt16(WindowTop);
    writer.WriteInteger(TriggerIndex);
    writer.WriteInteger(WindowWidth);
    writer.WriteInteger(WindowHeight);
    writer.WriteBoolean(FillFlag);
    for (int32_t colour : TraceColors)
        writer.WriteRawInt32(colour);
    WritePrintSettings(writer, Print, Headline, Comments);
}

void TBT_Analyser::ReadSettings(TReader& reader, uint8_t version)
{
    for (QString& name : ChannelNames)
        name = reader.ReadRawShortString(kNameCapacity);
    ModeSys = reader.ReadRawByte() != 0;
    ModeTime = reader.ReadRawByte() != 0;
    ModeExt = reader.ReadRawByte() != 0;
    SysClockIndex = reader.ReadRawInt16();
    TimeClockIndex = reader.ReadRawInt16();
    reader.ReadRawByte();
    WindowLeft = reader.ReadRawInt16();
    WindowTop = reader.ReadRawInt16();
    // Eight names of 31 bytes make 248; three mode bytes, four 16-bit numbers and the unused byte
    // add 12. The check stops the build if the name capacity changes, which would shift everything
    // stored after the names.
    static_assert(8 * (kNameCapacity + 1) + 12 == kBlockSize);
    if (version >= FormatVersion::kPanelPages) {
        TriggerIndex = reader.ReadInteger();
        WindowWidth = reader.ReadInteger();
        WindowHeight = reader.ReadInteger();
        FillFlag = reader.ReadBoolean();
        for (int32_t& colour : TraceColors)
            colour = reader.ReadRawInt32();
    } else {
        // Older files end their settings with the block, so the later ones get fixed values here
        // and nothing from before the read remains.
        TriggerIndex = 0;
        FillFlag = false;
        WindowWidth = 300;
        WindowHeight = 165;
        TraceColors.fill(0x00FF00);
    }
    if (version >= FormatVersion::kPrintSettings)
        ReadPrintSettings(reader, Print, Headline, Comments);
    // An existing window must take the new values now, because the next write copies the window
    // back over the members.
    SetupWindow();
}

// --- Pen plotter -----------------------------------------------------------------------------

const TComponentDescription TBTStiftplotter::Description{
    .Name = "TBTStiftplotter", .Prefix = {"PLOT"}, .HelpContext = 18081,
    .TypeName = {"Stiftplotter", "Pen plotter", "Plotteur"}, .Inputs = {14, 14, 14},
    .InputNames = "X Y OX OY RX RY D/U PW R G B FAD CRS |RST", .Category = TPaletteCategory::Schreiber};

TBTStiftplotter::TBTStiftplotter()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TStiftplotter"));
    Clocked = true;
}

TStiftplotter* TBTStiftplotter::Element() const
{
    return ElementAs<TStiftplotter>();
}

namespace {

// Values below a (and a value that is no number) become a, values above b become b.
double Clamp(double x, double a, double b)
{
    // Written as a negation because a plain x < a is false for a value that is no number and would
    // let it through.
    if (!(x >= a))
        return a;
    return x > b ? b : x;
}

} // namespace

void TBTStiftplotter::Calculate()
{
    TStiftplotter* e = Element();
    if (!e)
        return;
    const double ox = double(GetInputValue(2)), oy = double(GetInputValue(3));
    e->PenX = double(GetInputValue(0));
    e->PenY = double(GetInputValue(1));
    double rx = double(GetInputValue(4)), ry = double(GetInputValue(5));
    // A range of 0 would make both limits equal and leave an axis without width, so it counts as
    // 1.
    if (rx == 0)
        rx = 1;
    if (ry == 0)
        ry = 1;
    // A range of 1 shows -10 .. 10, and the offset shifts both limits downwards: rx = 2 and ox = 5
    // give -25 .. 15.
    e->XMin = -10 * rx - ox;
    e->XMax = 10 * rx - ox;
    e->YMin = -10 * ry - oy;
    e->YMax = 10 * ry - oy;
    e->PenDown = GetInputDigital(6);
    e->SetMarkerVisible(GetInputDigital(12));
    const auto byte = [this](int input) {
        // Maps 0 .. 5 at the input to 0 .. 255: 2.5 gives 127.5, which rounds to the even 128.
        // Values outside are limited before the conversion, so they cannot wrap around.
        return uint8_t(RoundHalfEven(Clamp(double(GetInputValue(input)) / 5 * 255, 0, 255)));
    };
    e->PenRed = byte(8);
    e->PenGreen = byte(9);
    e->PenBlue = byte(10);
    e->FadeStrength = int(RoundHalfEven(Clamp(double(GetInputValue(11)) / 5 * 255, 0, 254)));
    e->PenWidth = int(RoundHalfEven(Clamp(double(GetInputValue(7)), 0, 50)));
    // Called after position, ranges, colour and width are set, so that the movement belongs to
    // this step's values.
    e->MovePen();
    const bool reset = GetInputDigital(13);
    // The plot is cleared at the falling edge of the reset input, so holding it low clears once
    // and drawing goes on.
    if (PrevReset && !reset)
        e->ClearPlot();
    PrevReset = reset;
}

void TBTStiftplotter::SimReset()
{
    if (TStiftplotter* e = Element()) {
        e->PenX = e->PenY = 0;
        // The pen is lifted before it moves to the origin, and the plot is cleared afterwards, so
        // the new run starts with an empty sheet.
        e->PenDown = false;
        e->MovePen();
        e->ClearPlot();
        e->Saving = false;
    }
    // Remembering the input as high makes a reset input that is low in the first step count as a
    // falling edge.
    PrevReset = true;
}

void TBTStiftplotter::ClockTick()
{
    if (TStiftplotter* e = Element())
        e->Fade();
}

void TBTStiftplotter::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    DrawPlotSymbol(canvas, cx, cy, MarkColor(), QStringLiteral("X/Y"), 40, QPoint(-26, -75), 22);
    // A red ellipse of 60 x 40 around the origin.
    canvas.Pen = TCanvasPen{0x0000FF, 1, Qt::SolidLine, TPenMode::Copy};
    // Without a fill the ellipse leaves the plot symbol beneath it visible.
    canvas.Brush.Style = Qt::NoBrush;
    canvas.Ellipse(cx - 56, cy + 10, cx + 4, cy + 50);
}
