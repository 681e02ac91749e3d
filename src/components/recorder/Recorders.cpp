/*
 * Feeds input values into chart and table elements, and in playback brings recorded samples back
 * to the outputs. Runs, points and rows start on falling edges, which Calculate finds by comparing
 * the inputs with the levels kept from the step before; the element's own controls reach the same
 * methods through callbacks. The Y(t) recorder samples on a timer of its element, not in
 * Calculate, so both sides share Running and PlayingBack. A recording begins with SimReset, which
 * ends the previous run, clears the samples unless a start file is loaded, and notes the wired
 * channels.
 */
#include "components/recorder/Recorders.h"

#include "core/engine/HiTimer.h"
#include "core/model/FormatVersion.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "frontpanel/elements/recorders/RecorderTools.h"
#include "frontpanel/elements/recorders/Tabelle.h"
#include "frontpanel/elements/recorders/XyRecorder.h"
#include "frontpanel/elements/recorders/YtRecorder.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/TimeText.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "widgets/PlainText.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Input and output indexes of the Y(t) recorder.
constexpr int kInRec = 0, kInStp = 1, kInE1 = 2, kInPly = 6;
constexpr int kOutRec = 0, kOutPly = 1;
// Output of channel k (0..3): O1 is the last output.
constexpr int OutputOfChannel(int k)
{
    // Channel 0 gives index 5 (O1) and channel 3 gives index 2 (O4); indexes 0 and 1 are left to
    // REC and PLY.
    return 5 - k;
}

} // namespace

// The text position and the end of the X axis are offsets from the centre. The axes cross at (cx -
// 26, cy + 30), and callers place their curves by these numbers. Pen, brush and font stay changed
// on return, so a caller sets its own pen before drawing on.
void DrawPlotSymbol(TCanvas& canvas, int cx, int cy, int32_t colour, const QString& caption, int textHeight,
                    QPoint textAt, int xAxisEnd)
{
    canvas.Pen = TCanvasPen{colour, 1, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush.Style = Qt::NoBrush;
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setItalic(true);
    canvas.Font = font;
    canvas.SetFontHeight(textHeight);
    canvas.FontColor = 0x808080;
    canvas.TransparentText = true;
    canvas.TextOut(cx + textAt.x(), cy + textAt.y(), caption);
    canvas.Font.setBold(false);
    canvas.Font.setItalic(false);
    canvas.Pen.Width = 3;
    canvas.MoveTo(cx - 26, cy + 34);
    canvas.LineTo(cx - 26, cy - 36);
    canvas.LineTo(cx - 20, cy - 30);
    canvas.MoveTo(cx - 26, cy - 36);
    canvas.LineTo(cx - 32, cy - 30);
    canvas.MoveTo(cx - 30, cy + 30);
    canvas.LineTo(cx + xAxisEnd, cy + 30);
    canvas.LineTo(cx + xAxisEnd - 6, cy + 36);
    canvas.MoveTo(cx + xAxisEnd, cy + 30);
    canvas.LineTo(cx + xAxisEnd - 6, cy + 24);
}


// --- Y(t) recorder ---------------------------------------------------------------------------

const TComponentDescription TBTGraf::Description{
    .Name = "TBTGraf", .Prefix = {"YT"}, .HelpContext = 18065,
    .TypeName = {"Y(t)-Schreiber", "Y(t)-plotter", "Plotteur Y(t)"}, .Inputs = {6, 6, 7},
    .Outputs = {0, 0, 6}, .InputNames = "|REC |STP E1 E2 E3 E4 |PLY", .OutputNames = "REC PLY O4 O3 O2 O1",
    .Category = TPaletteCategory::Schreiber};

TBTGraf::TBTGraf()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TFPGraf"));
    Editable = true;
}

TFPGraf* TBTGraf::Element() const
{
    return ElementAs<TFPGraf>();
}

void TBTGraf::PrepareElement(TFP_Element& element)
{
    auto* graf = dynamic_cast<TFPGraf*>(&element);
    if (!graf)
        return;
    // The callbacks hold a plain pointer to this component, so they rely on the element being
    // deleted together with it.
    graf->OnIntervalChange = [this] { IntervalChanged(); };
    graf->OnRecord = [this] { StartRecording(); };
    graf->OnPlay = [this] { StartPlayback(); };
    graf->OnStop = [this] { Stop(); };
    // The copy starts in step with the element, or the next reset would hand the element an
    // interval its time base does not give.
    IntervalChanged();
}

void TBTGraf::CheckStoredPins(int32_t inputs, int32_t outputs) const
{
    TBTPanelComponent::CheckStoredPins(inputs, outputs);
    // Without playback 6 inputs and no output, with it 7 and 6.
    TReader::CheckCount(outputs, inputs == 7 ? 6 : 0, inputs == 7 ? 6 : 0, "OutputCount");
}

void TBTGraf::NameInputs()
{
    // The list covers the playback layout; without playback there are six inputs and the last name
    // has no pin.
    NamePins(Inputs, {"|REC", "|STP", "E1", "E2", "E3", "E4", "|PLY"});
}

void TBTGraf::NameOutputs()
{
    NamePins(Outputs, {"REC", "PLY", "O4", "O3", "O2", "O1"});
}

void TBTGraf::SetAllowPlayback(bool allow)
{
    // PLY is the last input, so inputs 0 to 5 keep their meaning in both layouts. Without playback
    // all the outputs go, REC included, which is why writers check OutputCount first.
    AllowPlayback = allow;
    if (allow) {
        SetOutputCount(6);
        SetInputCount(7);
    } else {
        SetOutputCount(0);
        SetInputCount(6);
    }
}

void TBTGraf::IntervalChanged()
{
    if (TFPGraf* e = Element())
        IntervalCopy = e->SampleInterval;
    // A batch is the number of samples in about 0.1 s: an interval of 0.01 s gives 10, while 1 s
    // gives 0.1, which rounds to 0 and is raised to 1.
    BatchSize = int32_t(RoundHalfEven(0.1 / IntervalCopy));
    if (BatchSize <= 0)
        BatchSize = 1;
    // One short of a full batch, so after a change during a run the next recording tick already
    // updates the chart. SimReset sets the count to 0, so a new recording starts with a whole
    // batch.
    BatchCount = BatchSize - 1;
}

void TBTGraf::StartTimer()
{
    TFPGraf* e = Element();
    if (!e)
        return;
    const double interval = e->SampleInterval;
    // The timer takes whole milliseconds, at least 1: 0.1 s becomes 100. Above 60 s it ticks once
    // a minute and SampleTick counts the minutes.
    e->SampleTimer->SetInterval(interval > 60 ? 60000u : uint32_t(std::max<int64_t>(1, RoundHalfEven(interval * 1000))));
    MinuteTicks = 0;
    e->SampleTimer->SetOnTimer([this](TWLXHiTimer*) { SampleTick(); });
    e->SampleTimer->SetEnabled(true);
}

void TBTGraf::StartRecording()
{
    if (Running)
        Stop();
    // Must precede the status and the timer: it clears the old samples and sets SampleCount to 0,
    // so the time axis of the new recording starts at 0.
    SimReset();
    TFPGraf* e = Element();
    if (!e)
        return;
    e->SetStatus(QStringLiteral("REC"), 0x0000FF);
    e->ApplyTimeBase();
    StartTimer();
    Running = true;
    PlayingBack = false;
    PlayIndex = e->FirstVisibleSample();
    e->SetRunning(true);
    e->Chart->SetStartZeit(DateTimeToDays(Clock().LocalTime()));
}

void TBTGraf::StartPlayback()
{
    if (!AllowPlayback || PlayingBack)
        return;
    // A running recording is ended first, while PlayingBack is still false, so Stop still writes
    // its automatic file. Stop also clears PlayingBack, so the flag can be set only afterwards.
    // SimReset is not called here, as it could clear the samples to be played.
    if (Running)
        Stop();
    TFPGraf* e = Element();
    if (!e)
        return;
    PlayingBack = true;
    e->Playing = true;
    e->SetStatus(QStringLiteral("PLAY"), 0x008000);
    e->ApplyTimeBase();
    StartTimer();
    Running = true;
    PlayIndex = e->FirstVisibleSample();
    e->SetRunning(true);
}

QString TBTGraf::AutoFileName(const QDateTime& now) const
{
    const TFPGraf* e = Element();
    if (!e)
        return QString();
    // A fixed name is the prefix alone, so each recording gets the same file name; otherwise the
    // time of the stop goes into it.
    QString name = e->FixedFileName ? e->FilePrefix : TimeStampedName(e->FilePrefix, now);
    // Windows does not allow a colon in a file name, so a time such as 12:30 becomes 12.30. Colons
    // in the prefix are replaced too.
    name.replace(u':', u'.');
    // The folder is joined without a separator, so ProgramFolder has to end with one.
    return Ctx().ProgramFolder + QStringLiteral("Data/") + name + QStringLiteral(".GRF");
}

void TBTGraf::Stop()
{
    // Makes repeated calls harmless: SimReset and the start methods can call Stop freely without a
    // second file being written.
    if (!Running)
        return;
    TFPGraf* e = Element();
    if (e) {
        e->SetStatus(QStringLiteral("STOP"), 0x000000);
        e->SetRunning(false);
        e->SampleTimer->SetEnabled(false);
        e->SampleTimer->SetOnTimer(nullptr);
        // Playback adds nothing to the recording, so only a recording is saved, and only if a
        // prefix is set. The test needs PlayingBack as it was during the run, which is why the
        // flags are cleared at the end.
        if (!e->FilePrefix.isEmpty() && !PlayingBack) {
            // The run goes on; a file that cannot be written shows in the status field and is
            // told once per run (the automatic files of one recorder share their prefix).
            const QString file = AutoFileName(Clock().LocalTime());
            QString error;
            if (!e->SaveGRF(file, &error, TLinkPolicy::Follow, FileWrites::RunFile(file))) {
                e->SetStatus(Lang3Q("Datei?", "File?", "Fichier?"), 0x0000FF);
                SetToolTipText(e->StatusLabel, error);
                m_writeFailures.Tell(e->FilePrefix, TWriteFailureNotice::WriteFailureText(file, error),
                                     GetLabel());
            }
        }
    }
    Running = false;
    PlayingBack = false;
}

void TBTGraf::SampleTick()
{
    TFPGraf* e = Element();
    if (!Running || !e)
        return;
    // For intervals above 60 s, minutes are counted until the interval is reached. With 180 s, the
    // ticks at 60 and 120 s are only counted and the one at 180 s goes on to the sample.
    if (IntervalCopy > 60 && IntervalCopy > (MinuteTicks + 1) * 60.0) {
        ++MinuteTicks;
        return;
    }
    if (PlayingBack) {
        bool any = false;
        for (int i = 0; i < TFPGraf::kChannels; ++i) {
            if (PlayIndex < 0)
                PlayIndex = 0;
            const auto& samples = e->Channels[size_t(i)];
            // Channels can differ in length. One that has run out is passed over and its output is
            // not written again; playback goes on while another channel still has a sample.
            if (size_t(PlayIndex) < samples.size()) {
                any = true;
                if (OutputCount == 6)
                    SetOutputValue(OutputOfChannel(i), samples[size_t(PlayIndex)].Y);
                // The chart has one play cursor, and it follows the X values of the first channel.
                if (i == 0)
                    e->Chart->PlayCursorX = e->Chart->Raster.XToPixel(samples[size_t(PlayIndex)].X);
                MinuteTicks = 0;
            }
        }
        e->Chart->update();
        if (!any || e->LastVisibleSample() < PlayIndex) {
            // Ends through the callback that PrepareElement set, which calls Stop. Running is then
            // false, and a later tick returns at the top.
            if (e->OnStop)
                e->OnStop();
        }
        ++PlayIndex;
        ++SampleCount;
        return;
    }
    bool stored = false;
    // Running is tested for each channel, so that nothing more is stored if a call inside the loop
    // ends the run.
    for (int i = 0; i < TFPGraf::kChannels && Running; ++i) {
        if (!ChannelWired[size_t(i)])
            continue;
        const Extended v = GetInputValue(kInE1 + i);
        if (AllowPlayback && OutputCount == 6)
            SetOutputValue(OutputOfChannel(i), v);
        // The time is the product of interval and tick number, not a running sum, so rounding
        // errors do not add up: at 0.1 s, tick 25 is stored at 2.5 s.
        e->AddSample(i, e->SampleInterval * SampleCount, double(v));
        stored = true;
        MinuteTicks = 0;
    }
    // Counts ticks, not stored values, so the time moves on even when no channel is wired.
    ++SampleCount;
    ++BatchCount;
    if (BatchCount >= BatchSize) {
        if (stored && Running)
            e->FollowRecording(BatchSize);
        BatchCount = 0;
    }
}

void TBTGraf::Calculate()
{
    // Written before the edges are handled, so a start or stop in this step shows on REC and PLY
    // one step later.
    if (AllowPlayback && OutputCount == 6) {
        SetOutputDigital(kOutPly, PlayingBack);
        SetOutputDigital(kOutRec, Running && !PlayingBack);
    }
    const bool a = GetInputDigital(kInRec);
    const bool b = GetInputDigital(kInStp);
    // The order settles edges that fall together. STP comes first, so STP and REC in one step end
    // the run and start a new recording. REC comes before PLY, so a recording just started keeps
    // playback from starting.
    if (Running && !b && LastStp)
        Stop();
    if (!Running && !a && LastRec)
        StartRecording();
    bool c = false;
    if (AllowPlayback && InputCount > kInPly) {
        c = GetInputDigital(kInPly);
        if (!Running && !c && LastPly)
            StartPlayback();
    }
    // Stored last, because StartRecording clears these levels through SimReset; they must end up
    // holding the inputs of this step.
    LastStp = b;
    LastRec = a;
    LastPly = c;
}

void TBTGraf::SimReset()
{
    // Comes before the clearing, since Stop may still have to save the samples of the run.
    Stop();
    // A loaded start file keeps its samples and its interval, also when StartRecording calls this
    // method. Otherwise the element gets the interval back from the copy.
    if (TFPGraf* e = Element(); e && !e->StartFileLoaded) {
        e->SampleInterval = IntervalCopy;
        e->ClearRecording();
    }
    SampleCount = 0;
    MinuteTicks = 0;
    BatchCount = 0;
    // The wiring is noted once per reset, and SampleTick reads only these flags; a connection made
    // later counts from the next reset or recording on.
    for (int k = 0; k < 4; ++k)
        ChannelWired[size_t(k)] = kInE1 + k < InputCount && Inputs[size_t(kInE1 + k)]->Connected;
    // With the levels at low, an input that is already low is not taken for a falling edge in the
    // first step.
    LastRec = LastStp = LastPly = false;
}

void TBTGraf::SimPrepare()
{
    TBTPanelComponent::SimPrepare();
    // Forgotten here so that each simulation run can report a write failure once again.
    m_writeFailures.Forget();
    FileWrites::ForgetRunFiles();
    TFPGraf* e = Element();
    if (!e)
        return;
    // Cleared before the attempt, so after a missing or unreadable file SimReset clears the chart
    // as usual. The flag set on success is what makes SimReset keep the loaded samples.
    e->StartFileLoaded = false;
    e->StartFile = FindDataFile(e->StartFile);
    if (!e->StartFile.isEmpty() && QFileInfo(e->StartFile).isFile()) {
        QString error, notice;
        if (e->LoadGRF(e->StartFile, &error, &notice))
            e->StartFileLoaded = true;
        else
            MessageDlg(error, mtError, mbOK);
        if (!notice.isEmpty())
            MessageDlg(notice, mtWarning, mbOK);
    }
    e->SetPlayVisible(AllowPlayback);
}

void TBTGraf::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    DrawPlotSymbol(canvas, cx, cy, MarkColor(), QStringLiteral("Y( t )"), 50, QPoint(-46, -100), 39);
    canvas.Pen = TCanvasPen{0x0000FF, 3, Qt::SolidLine, TPenMode::Copy};
    // The first curve begins where the axes cross.
    canvas.MoveTo(cx - 26, cy + 30);
    canvas.LineTo(cx - 6, cy - 10);
    canvas.LineTo(cx + 29, cy - 10);
    canvas.Pen.Color = 0xFF0000;
    canvas.MoveTo(cx - 26, cy + 18);
    canvas.LineTo(cx + 29, cy + 18);
}

void TBTGraf::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(AllowPlayback, TStreamKind::Boolean).Since(FormatVersion::kPrintSettings);
}

void TBTGraf::ReadData(TReader& reader, uint8_t version)
{
    TBTPanelComponent::ReadData(reader, version);
    if (version >= FormatVersion::kPrintSettings) {
        NameInputs();
        NameOutputs();
    }
}

int TBTGraf::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(GetLabel(), 18065);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    QString label = GetLabel();
    // The dialog works on local copies, which are applied only when it returns 1, so cancelling
    // leaves the label and the pins as they were.
    bool playback = AllowPlayback;
    sheet.AddCaptionProp(Translate(QStringLiteral("Optionen")));
    sheet.AddEditProp(Translate(QStringLiteral("Name")), label, 0, 120);
    sheet.AddCheckProp(Translate(QStringLiteral("Wiedergabe")), playback);
    const int result = dlg.Execute();
    if (result == 1) {
        SetLabel(label);
        SetAllowPlayback(playback);
    }
    return result;
}

// --- XY recorder -----------------------------------------------------------------------------

const TComponentDescription TBTXY::Description{
    .Name = "TBTXY", .Prefix = {"XY"}, .HelpContext = 18070,
    .TypeName = {"X/Y-Schreiber", "X/Y plotter", "Plotteur X/Y"}, .Inputs = {4, 3, 4},
    .InputNames = "Xin Yin |Add |RST", .Category = TPaletteCategory::Schreiber};

TBTXY::TBTXY()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TFPXY"));
    // Asks for ClockTick, which moves the pen marker between the plotted points.
    Clocked = true;
}

void TBTXY::ReadData(TReader& reader, uint8_t version)
{
    TBTPanelComponent::ReadData(reader, version);
    // An older record has no reset input.
    if (InputCount == 3)
        SetInputCount(4);
}

void TBTXY::AddCurrentPoint()
{
    if (auto* e = ElementAs<TFPXY>())
        e->AddPoint(double(GetInputValue(0)), double(GetInputValue(1)));
}

void TBTXY::Calculate()
{
    const bool add = GetInputDigital(2);
    const bool rst = GetInputDigital(3);
    // Reset is handled before add: if both fall in the same step, the plot is cleared first and
    // the new point remains.
    if (LastRst && !rst)
        if (auto* e = ElementAs<TFPXY>())
            e->ClearPlot();
    if (LastAdd && !add)
        AddCurrentPoint();
    LastAdd = add;
    LastRst = rst;
}

void TBTXY::SimReset()
{
    // The element's add control is connected here, not on linking, so it has its effect from the
    // first reset on.
    if (auto* e = ElementAs<TFPXY>())
        e->OnAdd = [this] { AddCurrentPoint(); };
    LastAdd = LastRst = false;
}

void TBTXY::ClockTick()
{
    // Moves only the marker; points are added by AddCurrentPoint alone.
    if (auto* e = ElementAs<TFPXY>())
        e->MovePenMarker(double(GetInputValue(0)), double(GetInputValue(1)));
}

void TBTXY::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    DrawPlotSymbol(canvas, cx, cy, MarkColor(), QStringLiteral("X/Y"), 40, QPoint(-26, -75), 22);
    canvas.Pen = TCanvasPen{0x00FFFF, 3, Qt::SolidLine, TPenMode::Copy};
    canvas.MoveTo(cx - 26, cy + 15);
    canvas.LineTo(cx - 6, cy + 15);
    canvas.LineTo(cx + 9, cy - 25);
}

// --- Value table -----------------------------------------------------------------------------

const TComponentDescription TBTTabelle::Description{
    .Name = "TBTTabelle", .Prefix = {"TAB"}, .HelpContext = 18060,
    .TypeName = {"Tabelle", "Table", "Table"}, .Inputs = {3, 3, 66}, .Category = TPaletteCategory::Schreiber};

TBTTabelle::TBTTabelle()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TTabelle"));
    Editable = true;
    // The names depend on the number of inputs, so they are built in code once Describe has set up
    // the pins, not listed in the description.
    NameInputs();
}

void TBTTabelle::PrepareElement(TFP_Element& element)
{
    // Gives a new element as many channels as the component has inputs for, within 1 to 64.
    if (auto* table = dynamic_cast<TTabelle*>(&element))
        table->SetKanal(int16_t(std::clamp(Channels(), 1, 64)));
}

void TBTTabelle::NameInputs()
{
    QStringList names;
    for (int i = 1; i <= Channels(); ++i)
        names << QStringLiteral("E%1").arg(i);
    // The two control inputs follow the channels: with 3 channels the names are E1, E2, E3, |Add
    // and /RST.
    names << QStringLiteral("|Add") << QStringLiteral("/RST");
    NamePins(Inputs, names);
}

void TBTTabelle::AddRow()
{
    auto* table = ElementAs<TTabelle>();
    if (!table)
        return;
    // Element and component each keep a channel count; the smaller one keeps both the format and
    // the input index in range.
    const int k = std::min<int>(table->Kanal, Channels());
    // Row 0 is the heading, so row 1 is the oldest entry. Dropping it before appending keeps the
    // table at 30000 rows.
    if (table->RowCount() >= kMaxRows)
        table->DeleteRow(1);
    // An empty first cell in row 1 means that the first data row is still unused. In a table of 2
    // rows the first call fills row 1, and the next one appends row 2.
    if (!table->Cell(0, 1).isEmpty())
        table->AppendRow();
    const int row = table->RowCount() - 1;
    for (int c = 0; c < k; ++c) {
        const TFormat& format = table->Formats[size_t(c)];
        table->SetCell(c, row,
                       format.Options.Contains(TFormatOption::Unformatted)
                           ? format.FormatText(GetInputText(c))
                           : format.FormatValue(double(GetInputValue(c))));
    }
    const QDateTime now = Clock().LocalTime();
    // Placed by the element's own count, not by k, so time and date stay behind the last channel
    // column even if fewer values were written: with 3 channels they go to columns 3 and 4.
    table->SetCell(table->Kanal, row, LongTimeText(now.time()));
    table->SetCell(table->Kanal + 1, row, SystemDateText(now.date()));
    table->ShowLastRow();
}

void TBTTabelle::Calculate()
{
    const int k = Channels();
    // The control inputs move with the channel count: with 3 channels, add is input 3 and reset is
    // input 4.
    const bool add = GetInputDigital(k);
    const bool rst = GetInputDigital(k + 1);
    // Reset acts on the level, not on an edge: while it is low the table is cleared in every step
    // and no row is added. LastAdd is still updated, so an add edge during a reset is lost, not
    // made up later.
    if (!rst) {
        if (auto* table = ElementAs<TTabelle>())
            table->ClearRows();
    } else if (LastAdd && !add) {
        AddRow();
    }
    LastAdd = add;
}

void TBTTabelle::SimReset()
{
    if (auto* table = ElementAs<TTabelle>()) {
        table->ClearRows();
        table->OnAdd = [this] { AddRow(); };
    }
    LastAdd = false;
}

void TBTTabelle::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    const int left = Body.Left + 20;
    const int right = Body.Right - 20;
    // The table is centred 14 above the middle and is 80 lower than the body: a body height of 160
    // gives half = 40, so it runs from cy - 54 to cy + 26.
    const int half = (Body.Bottom - Body.Top) / 2 - 40;
    const int top = cy - 14 - half;
    const int bottom = cy - 14 + half;
    const int32_t colour = MarkColor();
    canvas.Pen = TCanvasPen{colour, 2, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush = TCanvasBrush{0xFFFFFF, Qt::SolidPattern};
    canvas.Rectangle(left, top, right, bottom);
    canvas.Brush.Color = colour;
    canvas.FillRect(left, top, right, top + 10);
    canvas.Pen = TCanvasPen{0xC0C0C0, 1, Qt::SolidLine, TPenMode::Copy};
    // The heading strip ends at top + 10, so the first row line comes one row height below it.
    for (int y = top + 20; y < bottom; y += 10) {
        canvas.MoveTo(left + 1, y);
        canvas.LineTo(right - 1, y);
    }
    canvas.MoveTo(cx - 9, top + 10);
    canvas.LineTo(cx - 9, bottom - 1);
    canvas.Pen = TCanvasPen{0x000000, 2, Qt::SolidLine, TPenMode::Copy};
    // The frame is drawn again over the strip and the lines, this time without a fill, which would
    // cover them.
    canvas.Brush.Style = Qt::NoBrush;
    canvas.Rectangle(left, top, right, bottom);
}

int TBTTabelle::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(GetTypeName(), 18060);
    QStringList entries;
    for (int i = 1; i <= 64; ++i)
        entries << QString::number(i);
    // The list index is one less than the channel count: 8 channels are entry 7, and the way back
    // gives k = 8 and 10 inputs with the two control inputs.
    int32_t index = std::clamp(Channels(), 1, 64) - 1;
    dlg.PropScrollbox->AddComboProp(Translate(QStringLiteral("Kanäle")), index, entries, 64);
    const int result = dlg.Execute();
    const int k = std::clamp(index + 1, 1, 64);
    if (auto* table = ElementAs<TTabelle>())
        table->SetKanal(int16_t(k));
    SetInputCount(k + 2);
    return result;
}
