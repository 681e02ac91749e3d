/*
 * Records timed samples per channel and shows them as curves that follow the recording. AddSample
 * stores into Channels, FollowRecording moves the view to the newest sample, and RebuildCurves,
 * the chart's OnZoomChanged callback, picks the samples worth drawing and gives the curves
 * pointers to them. The curves own no data, so the channels and the curve points are cleared
 * together. The element does not record by itself: OnRecord, OnStop and OnPlay ask its owner, and
 * SetRunning shows the resulting state. Tool bar, menu and web page go through Command, which
 * refuses what a running recording forbids.
 */
#include "frontpanel/elements/recorders/YtRecorder.h"

#include "core/engine/HiTimer.h"
#include "core/model/FormatVersion.h"
#include "core/model/Translator.h"
#include "frontpanel/chart/GrfFile.h"
#include "frontpanel/ElementRows.h"
#include "frontpanel/elements/recorders/ChosenContent.h"
#include "frontpanel/elements/recorders/RecorderTools.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "ui/Formats.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/ShownValue.h"
#include "ui/WidgetHelpers.h"
#include "widgets/FittedText.h"
#include "widgets/PlainText.h"

#include <QComboBox>
#include <QDir>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHotkeyCount = 10;
constexpr int kToolBarHeight = 45;
constexpr int kSpeedbarWidth = 224;

// These tags are stored in the menu entries and serve as indexes into m_buttons, so a new tag with
// a button must stay below the size of that array.
enum : int {
    cmRecord = 1, cmStop = 2, cmClear = 3, cmZoomAll = 5, cmPrint = 6, cmSave = 7, cmLoad = 8,
    cmSettings = 9, cmClipboard = 10, cmZoomYIn = 11, cmZoomYOut = 12, cmPlay = 13,
    cmZoomReset = 14, cmPageBack = 15, cmPageForward = 16, cmZoomXIn = 17, cmZoomXOut = 18
};

// The position in this list is the action number a hotkey stores: 0 does nothing, 1 is REC and 13
// is TB-. HotkeyPressed handles them by number, except 5 (PRT), which HotkeyReleased handles, so
// entries must not be reordered on their own.
QStringList HotkeyActions()
{
    return {QStringLiteral(" ---"),  QStringLiteral("= REC"), QStringLiteral("= STP"),
            QStringLiteral("= PLY"), QStringLiteral("= CPY"), QStringLiteral("= PRT"),
            QStringLiteral("= ZM+"), QStringLiteral("= ZM-"), QStringLiteral("= ZMA"),
            QStringLiteral("= ZMR"), QStringLiteral("= SC+"), QStringLiteral("= SC-"),
            QStringLiteral("= TB+"), QStringLiteral("= TB-")};
}

// Rounds halves to even, so 2.5 gives 2 and 3.5 gives 4. The limit is half the int range, so that
// adding or subtracting small numbers afterwards cannot overflow.
int ClampInt(Extended v)
{
    return int(std::clamp<int64_t>(RoundHalfEven(v), INT32_MIN / 2, INT32_MAX / 2));
}

} // namespace

// Seconds between two samples. The table runs in step with TimeBaseNames and so with the entries
// of TB_Combo: index 6 is 0.1 and "100 ms", index 14 is 60 and "1 min". An insertion in one needs
// the same in the other, and it shifts the indexes already stored in files.
const double TFPGraf::kTimeBases[20] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1,  0.2, 0.5,  1,
                                        2,     5,     10,    30,   60,   120,  300,  600, 1200, 1800};

QStringList TFPGraf::TimeBaseNames()
{
    return {QStringLiteral("1 ms"),   QStringLiteral("2 ms"),   QStringLiteral("5 ms"),
            QStringLiteral("10 ms"),  QStringLiteral("20 ms"),  QStringLiteral("50 ms"),
            QStringLiteral("100 ms"), QStringLiteral("200 ms"), QStringLiteral("500 ms"),
            QStringLiteral("1 s"),    QStringLiteral("2 s"),    QStringLiteral("5 s"),
            QStringLiteral("10 s"),   QStringLiteral("30 s"),   QStringLiteral("1 min"),
            QStringLiteral("2 min"),  QStringLiteral("5 min"),  QStringLiteral("10 min"),
            QStringLiteral("20 min"), QStringLiteral("30 min")};
}

TFPGraf::TFPGraf(QWidget* owner)
    : TFP_Element(owner)
{
    BevelOuter = bvLowered;
    BevelWidth = 1;
    BackgroundFromPanel = false;
    HintergrundFarbe = 0xFFFFFF;
    Hint = Lang3Q("Y(t)-Schreiber", "Y(t)-Plotter", "Plotteur-Y(t)");

    Chart = new TGraf(this);
    Chart->SetTimeMode(tmZeit);
    Chart->BorderWidth = 0;
    Chart->Bevels = false;
    // From here on a change of zoom reported by the chart picks the points again, since how many
    // samples fall on a pixel depends on the view.
    Chart->OnZoomChanged = [this] { RebuildCurves(); };
    Chart->OnReadout = [this] { ShowReadout(); };
    Chart->SetStartZeit(DateTimeToDays(Clock().LocalTime()));
    Chart->Print.Zoom = 0.5;
    Chart->Print.ZoomPos = 120;
    Chart->Print.Centred = true;
    Chart->Print.PrinterIndex = -1;
    // RebuildCurves pairs curve i with channel i, and the properties dialog takes one curve per
    // channel for granted, so the curves are made once, here.
    for (int32_t colour : {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF})
        Chart->AddCurve().CurveColor = colour;
    Chart->Raster.YMin = YRangeLow;
    Chart->Raster.YMax = YRangeHigh;
    Chart->YUnit = Unit;

    SampleTimer = new TWLXHiTimer(this);
    SampleTimer->SetUseThread(false);
    SampleTimer->SetInterval(10);

    BuildToolBar();
    Popup = BuildRecorderMenu(this, {{cmRecord, Lang3Q("Aufnahme", "Record", "Record")},
                                     {cmPlay, Lang3Q("Wiedergabe", "Play", "Play")},
                                     {cmStop, QStringLiteral("Stop")},
                                     {0, QString()},
                                     {cmSettings, Lang3Q("Einstellungen...", "Settings...", "Setup...")},
                                     {0, QString()},
                                     {cmZoomAll, Lang3Q("Zoom alles", "Zoom all", "Zoomer tout")},
                                     {cmZoomReset, QStringLiteral("Zoom reset")},
                                     {0, QString()},
                                     {cmLoad, Lang3Q("Laden...", "Load...", "Charger...")},
                                     {cmSave, Lang3Q("Speichern...", "Save...", "Sauver...")},
                                     {cmPrint, Lang3Q("Drucken...", "Print...", "Imprimer...")},
                                     {cmClipboard, Lang3Q("Zwischenablage", "Clipboard", "Presse-papiers")}},
                              [this](int tag) { Command(tag); });
    AddActionHotkeys(*this, kHotkeyCount, [this](int32_t action) { HotkeyPressed(action); },
                     [this](int32_t action) { HotkeyReleased(action); });
    resize(320, 192);
    setMinimumSize(kSpeedbarWidth, 2 * kToolBarHeight);
    // Called directly because a hidden widget gets its resize event only when it is shown.
    // FollowRecording needs the chart's real width, which it reads from the raster, to set the
    // first view.
    Layout();
    FollowRecording(1);
}

TFPGraf::~TFPGraf()
{
    // Stops the ticks first, so that none arrives while the element is being taken apart.
    SampleTimer->SetEnabled(false);
}

// --- Tool bar --------------------------------------------------------------------------------

void TFPGraf::BuildToolBar()
{
    // Builds the buttons from a table: tag, place, picture, object name and hint. A click does no
    // more than pass the tag to Command, so a new button needs a row here and a case there.
    ToolBar = new QFrame(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setFrameShape(QFrame::Panel);
    ToolBar->setFrameShadow(QFrame::Sunken);
    ToolBar->setAutoFillBackground(true);
    struct TDef {
        int tag, row, column;
        TRecorderGlyph glyph;
        const char* name;
        QString hint;
    };
    const QString props = Translate(QStringLiteral("Eigenschaften"));
    const TDef defs[] = {
        {cmRecord, 0, 0, TRecorderGlyph::Record, "SB_Start", Lang3Q("Aufnahme", "Record", "Rec")},
        {cmStop, 0, 1, TRecorderGlyph::Stop, "SB_Stop", QStringLiteral("Stop")},
        {cmPrint, 0, 2, TRecorderGlyph::Print, "SB_Print", Lang3Q("Drucken", "Print", "Imprimer")},
        {cmLoad, 0, 3, TRecorderGlyph::Open, "SB_Load", Lang3Q("Laden", "Load", "Charger")},
        {cmSave, 0, 4, TRecorderGlyph::Save, "SB_Save", Lang3Q("Speichern", "Save", "Sauver")},
        {cmClipboard, 0, 5, TRecorderGlyph::Copy, "SB_Clipboard",
         Lang3Q("Zwischenablage", "Clipboard", "Presse-papiers")},
        {cmZoomYIn, 1, 0, TRecorderGlyph::ZoomYIn, "SB_ZoomPlus", Lang3Q("Zoom Y+", "Zoom +", "Zoomer +")},
        {cmZoomYOut, 1, 1, TRecorderGlyph::ZoomYOut, "SB_ZoomMinus", Lang3Q("Zoom Y-", "Zoom -", "Zoomer -")},
        {cmZoomXIn, 1, 2, TRecorderGlyph::ZoomXIn, "sb_ZoomXPlus", QStringLiteral("Zoom X+")},
        {cmZoomXOut, 1, 3, TRecorderGlyph::ZoomXOut, "sb_ZoomXMinus", QStringLiteral("Zoom X-")},
        {cmZoomAll, 1, 4, TRecorderGlyph::ZoomAll, "SB_ZoomAll", Lang3Q("Zoom Alles", "Zoom all", "Zoomer tout")},
        {cmZoomReset, 1, 5, TRecorderGlyph::ZoomReset, "sb_ZoomReset",
         Lang3Q("Zoom Reset", "Zoom Reset", "Zoomer reset")},
        {cmPageBack, 1, 6, TRecorderGlyph::None, "sb_PageMinus",
         Lang3Q("Vorherige Seite", "Previous page", "Page précédente")},
        {cmPageForward, 1, 7, TRecorderGlyph::None, "sb_PagePlus",
         Lang3Q("Nächste Seite", "Next page", "Page suivante")},
        {cmSettings, 1, 8, TRecorderGlyph::Settings, "SB_YRange", props},
        {cmPlay, 1, 9, TRecorderGlyph::Play, "SB_Play", Lang3Q("Wiedergabe", "Play", "Play")},
    };
    for (const TDef& d : defs) {
        auto* b = new QToolButton(ToolBar);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setAutoRaise(true);
        // Cells are 22 by 21 pixels. The last button of the lower row, column 9, runs from 2 + 9 *
        // 22 = 200 to 222 and so ends just before kSpeedbarWidth (224), where Layout places the
        // labels.
        b->setGeometry(2 + d.column * 22, 2 + d.row * 21, 22, 21);
        SetToolTipText(b, d.hint);
        if (d.glyph == TRecorderGlyph::None)
            b->setText(d.tag == cmPageBack ? QStringLiteral("<") : QStringLiteral(">"));
        else
            b->setIcon(RecorderGlyph(d.glyph));
        b->setIconSize(QSize(16, 16));
        // The tag is captured by value, because the table is local and gone by the time the button
        // is clicked.
        connect(b, &QToolButton::clicked, this, [this, tag = d.tag] { Command(tag); });
        m_buttons[size_t(d.tag)] = b;
    }
    SB_Play = m_buttons[cmPlay];
    TB_Combo = new QComboBox(ToolBar);
    TB_Combo->setObjectName(QStringLiteral("TB_Combo"));
    TB_Combo->addItems(TimeBaseNames());
    TB_Combo->setMaxVisibleItems(32);
    // Sits in the upper row to the right of its six buttons: it starts at 2 + 132 + 4 = 138 and,
    // 82 wide, ends at 220, again before the labels.
    TB_Combo->setGeometry(2 + 6 * 22 + 4, 1, 82, 20);
    SetToolTipText(TB_Combo, Translate(QStringLiteral("Abtastrate")));
    // Aqua on black through the palette: with a style sheet every paint of the box made a
    // palette of its own, under which the style rendered and cached the box afresh, and the
    // heap grew for as long as the recorder ran.
    SetControlColours(*TB_Combo, QColor(0, 255, 255), Qt::black);
    // activated is sent only for a choice made by the user, not by setCurrentIndex. ApplyTimeBase
    // can thus set the box without coming back here, while the hotkeys and WebSubmit have to call
    // TimeBaseChanged themselves.
    connect(TB_Combo, &QComboBox::activated, this, [this](int index) { TimeBaseChanged(index); });
    QFont small = font();
    small.setPixelSize(11);
    auto label = [&](const char* name) {
        auto* l = new TPlainLabel(ToolBar);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(small);
        return l;
    };
    StatusLabel = label("StatusLabel");
    StatusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    xPosLabel = label("xPosLabel");
    yPosLabel = label("yPosLabel");
    // A child of the element and not of the tool bar, since it must stay reachable to bring a
    // hidden bar back.
    ToggleButton = new QToolButton(this);
    ToggleButton->setObjectName(QStringLiteral("ToggleButton"));
    ToggleButton->setAutoRaise(true);
    ToggleButton->setFixedSize(15, 15);
    ToggleButton->setIconSize(QSize(11, 11));
    connect(ToggleButton, &QToolButton::clicked, this, [this] { SetBedienteilSichtbar(!BedienteilSichtbar); });
    // Comes last because it runs Layout, which places the chart, the bar, the labels and the
    // toggle button and needs them all to exist.
    SetBedienteilSichtbar(true);
}

// Gives null for a tag outside the array, so callers must test the result.
QToolButton* TFPGraf::Button(int tag) const
{
    return tag >= 0 && tag < int(m_buttons.size()) ? m_buttons[size_t(tag)] : nullptr;
}

// Gives the chart the inner area less the tool bar's height when the bar is shown. The bar is
// placed even while hidden, so it is in the right spot when it appears.
void TFPGraf::Layout()
{
    const int frame = FrameWidth();
    const QRect inner = rect().adjusted(frame, frame, -frame, -frame);
    const int bar = BedienteilSichtbar ? kToolBarHeight : 0;
    Chart->setGeometry(inner.left(), inner.top(), inner.width(), std::max(1, inner.height() - bar));
    // bottom() of a QRect is the last row inside it, hence the + 1. With a frame of 1 and a height
    // of 192, the inner area covers rows 1 to 190, the bar starts at 146 and the chart ends at
    // 145.
    ToolBar->setGeometry(inner.left(), inner.bottom() + 1 - kToolBarHeight, inner.width(), kToolBarHeight);
    const int statusLeft = kSpeedbarWidth;
    const int statusWidth = std::max(10, inner.width() - statusLeft - 4);
    StatusLabel->setGeometry(statusLeft, 1, statusWidth, 14);
    xPosLabel->setGeometry(statusLeft, 15, statusWidth, 14);
    yPosLabel->setGeometry(statusLeft, 29, statusWidth, 14);
    // The button is 15 pixels high, so an offset of 16 leaves one pixel to the chart's lower edge.
    // It is raised because it overlaps the chart.
    ToggleButton->move(Chart->x() + 1, Chart->y() + Chart->height() - 16);
    ToggleButton->raise();
}

void TFPGraf::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    if (Chart)
        Layout();
}

void TFPGraf::SetBedienteilSichtbar(bool visible)
{
    BedienteilSichtbar = visible;
    ToolBar->setVisible(visible);
    ToggleButton->setIcon(RecorderGlyph(visible ? TRecorderGlyph::Hide : TRecorderGlyph::Show));
    ToolBar->raise();
    Layout();
}

void TFPGraf::SetPlayVisible(bool visible)
{
    SB_Play->setVisible(visible);
    // Finds the Play entry by its place, the second in the menu built by the constructor; moving
    // entries there means changing this index too.
    if (const auto actions = Popup->actions(); actions.size() > 1)
        actions.at(1)->setVisible(visible);
}

void TFPGraf::contextMenuEvent(QContextMenuEvent* event)
{
    if (!ElementEnabled())
        return;
    // Done on each opening, as the recording may have started or stopped since the last one. An
    // entry without a tag reads as 0, which never waits.
    for (QAction* a : Popup->actions()) {
        a->setEnabled(!WaitsForRecording(a->data().toInt()));
    }
    Popup->popup(event->globalPos());
}

void TFPGraf::SetStatus(const QString& text, int32_t color)
{
    StatusLabel->setText(text);
    QPalette pal = StatusLabel->palette();
    pal.setColor(QPalette::WindowText, TColorToQColor(color));
    StatusLabel->setPalette(pal);
}

void TFPGraf::ShowReadout()
{
    xPosLabel->setText(Chart->XReadout);
    yPosLabel->setText(Chart->YReadout + u' ' + Unit);
}

void TFPGraf::Repaint()
{
    Chart->update();
}

// --- Recording -------------------------------------------------------------------------------

void TFPGraf::AddSample(int channel, double time, double value)
{
    // Stores one sample. Two limits apply only while Recording is set: a full channel takes no
    // more, and the sample that fills it ends the recording. When a file is loaded with no
    // recording running, samples pass without either.
    if (channel < 0 || channel >= kChannels)
        return;
    auto& samples = Channels[size_t(channel)];
    // A recording never grows past the limit, also when no component ends it.
    if (Recording && samples.size() >= kMaxSamples)
        return;
    samples.push_back(TChartSample{time, value});
    // Playback is left out here, so a played recording that reaches the limit does not call
    // OnStop. The status is set after OnStop, so FULL replaces whatever the handler may have
    // written there.
    if (Recording && !Playing && samples.size() >= kMaxSamples) {
        if (OnStop)
            OnStop();
        SetStatus(Lang3Q("VOLL", "FULL", "PLEIN"), 0x0000FF);
    }
}

void TFPGraf::FollowRecording(int n)
{
    // Moves the view to the end of the recording in one of three ways: auto zoom shows everything,
    // a time window shows its last seconds, and otherwise one sample is shown per pixel column.
    // The y range is left alone in the last two. The argument n is used only for the scrolling at
    // the end.
    if (Chart->AutoZoom) {
        ZoomAll();
        return;
    }
    // The longest channel decides where the recording ends, so a channel that has received fewer
    // samples does not hold the view back.
    size_t count = 0;
    for (const auto& c : Channels)
        count = std::max(count, c.size());
    const double tEnd = SampleInterval * double(count);
    const double full = SampleInterval * Chart->Raster.W;
    const TRasterMap& r = Chart->Raster;
    if (TimeWindow > 0) {
        // Ends the view at the newest time: 50 samples at 0.1 s with a window of 10 s show -5 to 5
        // s.
        Chart->SetRange(tEnd - TimeWindow, tEnd, r.YMin, r.YMax);
        const int64_t now = Clock().PerformanceCounter();
        const double elapsed = double(now - LastPaintCount) / double(Clock().PerformanceFrequency());
        // Repaints only when the curve has moved by at least a pixel. A window of 10 s on 300
        // pixels allows one paint every 0.033 s, however fast samples arrive.
        if (elapsed >= TimeWindow / std::max(1, Chart->PlotRect().width())) {
            Chart->update();
            LastPaintCount = now;
        }
        return;
    }
    // With 50 samples at 0.1 s on 300 pixels, the view is 30 s wide by this count and runs from 5
    // - 30 = -25 to 4.9 s, which is the time of sample 49 when the first lies at 0.
    Chart->SetRange(tEnd - full, tEnd - SampleInterval, r.YMin, r.YMax);
    if (count >= 2)
        Chart->ScrollBy(n);
    else
        Chart->update();
}

// Turns the left edge's time into a sample index, which holds as long as sample i lies at i *
// SampleInterval. The result may be negative, -250 for a view from -25 s at 0.1 s, or beyond the
// last sample, so RebuildCurves limits it. SampleInterval must not be 0.
int TFPGraf::FirstVisibleSample() const
{
    return ClampInt(Chart->Raster.XMin / SampleInterval);
}

int TFPGraf::LastVisibleSample() const
{
    return ClampInt(Chart->Raster.XMax / SampleInterval);
}

void TFPGraf::ApplyTimeBase()
{
    // An index outside the table changes nothing, so an interval that came from elsewhere, such as
    // the element data, stays in force.
    if (TimeBaseIndex < 0 || TimeBaseIndex > 19)
        return;
    SetSampleInterval(kTimeBases[TimeBaseIndex]);
    TB_Combo->setCurrentIndex(TimeBaseIndex);
}

// Changes the interval and starts again what was running. The old samples cannot stay beside new
// ones, because indexes are computed from times with a single interval. Going from 0.1 s to 0.01 s
// during a recording thus calls OnStop, clears the channels and calls OnRecord.
void TFPGraf::SetSampleInterval(double seconds)
{
    SampleInterval = seconds;
    if (OnIntervalChange)
        OnIntervalChange();
    // Both states are noted before OnStop, since a handler that calls SetRunning(false) resets
    // Recording and Playing, and the restart below would be lost.
    const bool running = Recording;
    const bool wasPlaying = Playing;
    // A running recording is finished (and written) before its samples go.
    if (running && OnStop)
        OnStop();
    // A playback keeps its samples; only a recording or an idle element starts empty.
    if (!wasPlaying)
        ClearRecording();
    if (running) {
        if (wasPlaying) {
            if (OnPlay)
                OnPlay();
        } else if (OnRecord) {
            OnRecord();
        }
    }
}

// Brings the whole display in line with the recording state. While it runs, the range is locked,
// the time base cannot be chosen and the readout is empty.
void TFPGraf::SetRunning(bool on)
{
    Recording = on;
    Chart->RangeLocked = on;
    Chart->Locked = on;
    Chart->XUnitVisible = !on;
    xPosLabel->clear();
    yPosLabel->clear();
    TB_Combo->setEnabled(!on);
    // The toolbar shows what Command refuses during a recording, as the menu does.
    for (const int tag : {int(cmZoomAll), int(cmSave), int(cmLoad), int(cmSettings)})
        m_buttons[size_t(tag)]->setEnabled(!WaitsForRecording(tag));
    // The end of a recording also ends playback. This has to come before the play cursor is set,
    // which is derived from Playing.
    if (!on)
        Playing = false;
    Chart->PlayCursorVisible = Playing;
    Chart->update();
}

void TFPGraf::ClearRecording()
{
    // Counts each time the content is replaced, including by a loaded file, as ApplyGrf calls this
    // too. ChosenRecording uses the count to notice that the recording is no longer the one the
    // person saw.
    ++RecordingsBegun;
    for (auto& c : Channels)
        c.clear();
    // The points refer to samples that have just been cleared, so they must go before the chart is
    // painted again.
    for (auto& curve : Chart->Curves)
        curve->Points.clear();
    Chart->ClearComments();
    // This range restores the set y limits. Unless auto zoom is on, FollowRecording then replaces
    // the x part: with no samples and a window of 10 s it becomes -10 to 0.
    const TRasterMap& r = Chart->Raster;
    if (TimeWindow > 0)
        Chart->SetRange(0, TimeWindow, YRangeLow, YRangeHigh);
    else
        Chart->SetRange(r.XMin, r.XMax, YRangeLow, YRangeHigh);
    FollowRecording(1);
    Chart->update();
}

// Picks about one sample per pixel column for each curve, so the cost of painting depends on the
// width of the chart and not on the length of the recording. The curves receive pointers into
// Channels, not copies.
void TFPGraf::RebuildCurves()
{
    const TRasterMap& r = Chart->Raster;
    for (int ch = 0; ch < kChannels && ch < int(Chart->Curves.size()); ++ch) {
        const auto& samples = Channels[size_t(ch)];
        TKurve& curve = *Chart->Curves[size_t(ch)];
        // Never left pointing into an earlier recording.
        curve.Points.clear();
        // Kept to half the int range so that the index arithmetic below stays within int.
        const int count = int(std::min<size_t>(samples.size(), INT32_MAX / 2));
        // A line needs two samples. The curve was emptied above, so skipping here leaves it blank.
        if (count <= 1)
            continue;
        const int first = std::max(0, FirstVisibleSample());
        const int last = std::min(LastVisibleSample(), count - 1);
        if (first >= last)
            continue;
        // Samples per pixel column; a view far wider than the recording gives a huge stride.
        const double d = std::max(1.0, double((r.XMax - r.XMin) / SampleInterval) / r.W);
        // Begins one sample before the view, so that the line enters from the left edge. With
        // first = 100 and a stride of 2 the samples are 99, 102, 104 and so on.
        int i = first > 0 ? first - 1 : first;
        int64_t k = 0;
        do {
            curve.Points.push_back(&samples[size_t(i)]);
            ++k;
            // Halves to even (the default rounding mode) in double precision: this runs for
            // every point of every curve whenever a recording scrolls.
            const double next = double(first) + std::nearbyint(double(k) * d);
            // Compared as a double before the conversion, because a huge stride could exceed int.
            // Past the last sample, i becomes count, which ends the loop and adds no closing
            // point.
            i = next <= double(count - 1) ? int(next) : count;
        } while (i <= last);
        // One sample beyond the view, if there is one, lets the line run out to the right edge.
        if (i <= count - 1)
            curve.Points.push_back(&samples[size_t(i)]);
    }
}

// --- Zoom and paging -------------------------------------------------------------------------

void TFPGraf::ZoomAll()
{
    // While recording, only auto zoom may get through, as FollowRecording calls this for every
    // step. The test is needed here because the ZMA hotkey does not go through Command.
    if (Recording && !Chart->AutoZoom)
        return;
    double tMin = 1e30, tMax = -1e30, vMin = 1e30, vMax = -1e30;
    for (const auto& c : Channels)
        for (const TChartSample& s : c) {
            tMin = std::min(tMin, s.X);
            tMax = std::max(tMax, s.X);
            vMin = std::min(vMin, s.Y);
            vMax = std::max(vMax, s.Y);
        }
    // A constant signal has no height to scale. A steady value of 5 is shown between -99995 and
    // 100005, so it runs through the middle.
    if (vMin == vMax) {
        vMin -= 100000;
        vMax += 100000;
    }
    Chart->SetRange(tMin, tMax, vMin, vMax);
    Chart->update();
}

// Restores the set y limits. The x range changes only when a time window is set; otherwise the
// person stays at the same place in the recording.
void TFPGraf::ZoomReset()
{
    if (TimeWindow > 0)
        Chart->SetRange(0, TimeWindow, YRangeLow, YRangeHigh);
    else
        Chart->SetRange(Chart->Raster.XMin, Chart->Raster.XMax, YRangeLow, YRangeHigh);
    Chart->update();
}

// Moves on by the width of the view, so 0 to 30 s becomes 30 to 60 s. The y range goes back to the
// set limits, which undoes a zoom in y. PageBack does the same to the left.
void TFPGraf::PageForward()
{
    const TRasterMap& r = Chart->Raster;
    const Extended w = r.XMax - r.XMin;
    Chart->SetRange(r.XMin + w, r.XMax + w, YRangeLow, YRangeHigh);
    Chart->update();
}

void TFPGraf::PageBack()
{
    const TRasterMap& r = Chart->Raster;
    const Extended w = r.XMax - r.XMin;
    Chart->SetRange(r.XMin - w, r.XMax - w, YRangeLow, YRangeHigh);
    Chart->update();
}

// --- Commands and hotkeys --------------------------------------------------------------------

bool TFPGraf::WaitsForRecording(int tag) const
{
    // The one place that says which commands a recording blocks. The menu, the tool bar, Command
    // and the check after the file dialog all ask here, so a tag added here takes effect in all of
    // them.
    return Recording && (tag == cmZoomAll || tag == cmSave || tag == cmLoad || tag == cmSettings);
}

// The recording a save or a load acts on: the circuit may begin a recording while the file is
// chosen or the question after it stands. One that runs is neither saved half-way nor thrown
// away, and one made meanwhile is saved or replaced only when the person agrees.
TChosenContent TFPGraf::ChosenRecording(int tag)
{
    // Chooses the wording for saving or loading; %1 in each text is the place for the file's name.
    const bool save = tag == cmSave;
    TChosenContent::TTexts texts;
    if (save) {
        texts.busy = Lang3Q("„%1“ wurde nicht gespeichert: eine Aufnahme läuft.",
                            "\"%1\" was not saved: a recording is running.",
                            "« %1 » n'a pas été enregistré : un enregistrement est en cours.");
        texts.changed = Lang3Q("Die Aufnahme hat sich geändert, während die Datei gewählt wurde.\n"
                               "Die jetzt gezeigte Aufnahme als „%1“ speichern?",
                               "The recording changed while the file was being chosen.\n"
                               "Save the recording shown now as \"%1\"?",
                               "L'enregistrement a changé pendant le choix du fichier.\n"
                               "Enregistrer l'enregistrement affiché maintenant sous «\u00a0%1\u00a0»\u00a0?");
        texts.changedAgain = Lang3Q("„%1“ wurde nicht gespeichert: die Aufnahme hat sich wieder "
                                    "geändert, während die Frage offen war.",
                                    "\"%1\" was not saved: the recording changed again while the "
                                    "question was open.",
                                    "« %1 » n'a pas été enregistré : l'enregistrement a de nouveau "
                                    "changé pendant que la question était ouverte.");
    } else {
        texts.busy = Lang3Q("„%1“ wurde nicht geladen: eine Aufnahme läuft.",
                            "\"%1\" was not loaded: a recording is running.",
                            "« %1 » n'a pas été chargé : un enregistrement est en cours.");
        texts.changed = Lang3Q("Die Aufnahme hat sich geändert, während die Datei gewählt wurde.\n"
                               "Die jetzt gezeigte Aufnahme durch „%1“ ersetzen?",
                               "The recording changed while the file was being chosen.\n"
                               "Replace the recording shown now by \"%1\"?",
                               "L'enregistrement a changé pendant le choix du fichier.\n"
                               "Remplacer l'enregistrement affiché maintenant par «\u00a0%1\u00a0»\u00a0?");
        texts.changedAgain = Lang3Q("„%1“ wurde nicht geladen: die Aufnahme hat sich wieder "
                                    "geändert, während die Frage offen war.",
                                    "\"%1\" was not loaded: the recording changed again while the "
                                    "question was open.",
                                    "« %1 » n'a pas été chargé : l'enregistrement a de nouveau "
                                    "changé pendant que la question était ouverte.");
    }
    // Passes functions and not values, so that the count and the state can be asked again after
    // the dialog. The tag is copied, as the object outlives this call.
    return TChosenContent([this] { return RecordingsBegun; },
                          [this, tag] { return WaitsForRecording(tag); }, std::move(texts));
}

void TFPGraf::Command(int tag)
{
    const QString filter = QStringLiteral("Graph (*.GRF)");
    // Stands before the switch so that clicks, menu entries, hotkeys and web actions arriving here
    // are all held to the same rule, even if the button was not yet disabled.
    if (WaitsForRecording(tag))
        return;
    switch (tag) {
    case cmRecord:
        // Emptied before the owner is asked to start, so no sample of the new recording can be
        // lost to the clearing.
        ClearRecording();
        if (OnRecord)
            OnRecord();
        break;
    case cmStop:
        if (OnStop)
            OnStop();
        Chart->update();
        break;
    case cmClear: ClearRecording(); break;
    case cmZoomAll: ZoomAll(); break;
    case cmPrint: Chart->PrintPreview(); break;
    case cmSave: {
        // Made before the file dialog opens, because it must know the recording as it was when the
        // person decided to save. The circuit can go on working while the dialog stands.
        const TChosenContent chosen = ChosenRecording(tag);
        const QString file = AskRecorderFile(this, true, filter, QStringLiteral("GRF"));
        if (file.isEmpty() || !chosen.MayActOn(file))
            break;
        QString error;
        if (!SaveGRF(file, &error, TLinkPolicy::FollowFixed))
            MessageDlg(error, mtError, mbOK);
        break;
    }
    case cmLoad: {
        const TChosenContent chosen = ChosenRecording(tag);
        const QString file = AskRecorderFile(this, false, filter, QStringLiteral("GRF"));
        if (file.isEmpty() || !chosen.MayActOn(file))
            break;
        QString error, notice;
        // Two kinds of message: an error means nothing was loaded, a notice means the file was
        // loaded but cut.
        if (!LoadGRF(file, &error, &notice))
            MessageDlg(error, mtError, mbOK);
        else if (!notice.isEmpty())
            MessageDlg(notice, mtWarning, mbOK);
        break;
    }
    case cmSettings: EditProperties(); break;
    case cmClipboard: Chart->CopyToClipboard(); break;
    case cmZoomYIn: Chart->ZoomYIn(); break;
    case cmZoomYOut: Chart->ZoomYOut(); break;
    case cmPlay:
        if (OnPlay)
            OnPlay();
        break;
    case cmZoomReset: ZoomReset(); break;
    case cmPageBack: PageBack(); break;
    case cmPageForward: PageForward(); break;
    case cmZoomXIn: Chart->ZoomXIn(); break;
    case cmZoomXOut: Chart->ZoomXOut(); break;
    default: break;
    }
}

void TFPGraf::TimeBaseChanged(int index)
{
    TimeBaseIndex = index;
}

void TFPGraf::HotkeyPressed(int32_t action)
{
    switch (action) {
    case 1: Command(cmRecord); break;
    case 2: Command(cmStop); break;
    case 3:
        if (OnPlay)
            OnPlay();
        break;
    case 4: Chart->CopyToClipboard(); break;
    case 6: Chart->ZoomYIn(); break;
    case 7: Chart->ZoomYOut(); break;
    case 8: ZoomAll(); break;
    case 9: ZoomReset(); break;
    case 10: PageForward(); break;
    case 11: PageBack(); break;
    case 12:
        // The box is disabled during a recording, and a hotkey must respect that too. The bounds
        // stop at the first and last entry instead of wrapping round. TimeBaseChanged is called by
        // hand, since setCurrentIndex does not send activated.
        if (TB_Combo->isEnabled() && TB_Combo->currentIndex() < TB_Combo->count() - 1) {
            TB_Combo->setCurrentIndex(TB_Combo->currentIndex() + 1);
            TimeBaseChanged(TB_Combo->currentIndex());
        }
        break;
    case 13:
        if (TB_Combo->isEnabled() && TB_Combo->currentIndex() > 0) {
            TB_Combo->setCurrentIndex(TB_Combo->currentIndex() - 1);
            TimeBaseChanged(TB_Combo->currentIndex());
        }
        break;
    default: break;
    }
}

void TFPGraf::HotkeyReleased(int32_t action)
{
    if (action == 5)
        Chart->PrintDirect();
}

// --- Files -----------------------------------------------------------------------------------

TGrfData TFPGraf::ToGrf() const
{
    // Takes a full copy of the recording and of the chart's view, units, limits and comments, so
    // what is written no longer depends on the live channels. ApplyGrf is the way back; a field
    // added here needs its line there.
    TGrfData d;
    const TRasterMap& r = Chart->Raster;
    d.TimeBaseIndex = TimeBaseIndex;
    d.XUnit = Chart->XUnit;
    d.YUnit = Chart->YUnit;
    d.ViewXMin = double(r.XMin);
    d.ViewXMax = double(r.XMax);
    d.ViewYMin = double(r.YMin);
    d.ViewYMax = double(r.YMax);
    d.XMinLimit = Chart->XMinLimit;
    d.XMaxLimit = Chart->XMaxLimit;
    d.YMinLimit = Chart->YMinLimit;
    d.YMaxLimit = Chart->YMaxLimit;
    d.Headline = Chart->Headline;
    d.TimeMode = Chart->TimeMode();
    d.StartZeit = Chart->StartZeit;
    d.CommentLines = Chart->CommentLines;
    for (size_t i = 0; i < Chart->Curves.size(); ++i) {
        const TKurve& k = *Chart->Curves[i];
        TGrfData::Curve c{k.CurveText, k.CurveName, k.CurveColor, {}};
        // A curve without a channel of its own is still written, with its name and colour but no
        // samples.
        if (i < Channels.size())
            c.Samples.assign(Channels[i].begin(), Channels[i].end());
        d.Curves.push_back(std::move(c));
    }
    for (const TKommentar* k : Chart->Comments)
        d.Comments.push_back({k->Comment(), double(k->AnchorX), double(k->AnchorY), double(k->PointX),
                              double(k->PointY)});
    return d;
}

bool TFPGraf::SaveGRF(const QString& fileName, QString* error, TLinkPolicy links, TSeenFile* seen)
{
    // The folder has to exist before the file can be written. If making it fails, the write is not
    // tried and *error tells about the folder.
    return EnsureFolderFor(fileName, error) && WriteWholeFile(fileName, WriteGrf(ToGrf()), error, links, seen);
}

bool TFPGraf::LoadGRF(const QString& fileName, QString* error, QString* notice)
{
    // Reads and parses into local data first. Only a file that parsed completely enough to be
    // accepted reaches ApplyGrf, so a bad one leaves the present recording on the screen.
    QByteArray bytes;
    TGrfData data;
    if (!ReadWholeFile(fileName, kMaxFileBytes, &bytes, error))
        return false;
    QString why;
    if (!ParseGrf(bytes, data, &why)) {
        if (error)
            *error = ShownName(QDir::toNativeSeparators(fileName)) + QStringLiteral(":\n") + why;
        return false;
    }
    ApplyGrf(data);
    if (data.Cut && notice)
        *notice = ShownName(QDir::toNativeSeparators(fileName)) + QStringLiteral(":\n") + GrfCutNotice();
    return true;
}

void TFPGraf::ApplyGrf(const TGrfData& d)
{
    // The order matters: ApplyTimeBase may clear the recording again through SetSampleInterval, so
    // the time base must be set before the first sample is added.
    ClearRecording();
    TimeBaseIndex = d.TimeBaseIndex;
    ApplyTimeBase();
    Chart->XUnit = d.XUnit;
    Chart->YUnit = d.YUnit;
    Chart->XMinLimit = d.XMinLimit;
    Chart->XMaxLimit = d.XMaxLimit;
    Chart->YMinLimit = d.YMinLimit;
    Chart->YMaxLimit = d.YMaxLimit;
    Chart->Headline = d.Headline;
    if (d.HasTimeMode()) {
        // The number comes from the file and is kept to the range 0 to 2 before it becomes a mode.
        Chart->SetTimeMode(TTimeMode(std::clamp(d.TimeMode, 0, 2)));
        Chart->SetStartZeit(d.StartZeit);
    }
    // Replaces the view that the clearing above has just set with the one stored in the file.
    Chart->SetRange(d.ViewXMin, d.ViewXMax, d.ViewYMin, d.ViewYMax);
    Chart->CommentLines = d.CommentLines;
    // Curves beyond the chart's four are read and left aside.
    for (size_t i = 0; i < d.Curves.size() && i < Chart->Curves.size(); ++i) {
        TKurve& k = *Chart->Curves[i];
        k.CurveText = d.Curves[i].Text;
        k.CurveName = d.Curves[i].Name;
        k.CurveColor = d.Curves[i].Color;
        for (const TChartSample& s : d.Curves[i].Samples)
            AddSample(int(i), s.X, s.Y);
    }
    // Placed once, below, with the view, and shown once placed.
    for (const TGrfData::Comment& c : d.Comments)
        Chart->AddStoredComment(c.Text, c.AnchorX, c.AnchorY, c.PointX, c.PointY);
    // Runs after all samples and comments are in, because the curves and the places of the
    // comments follow from them and from the view.
    Chart->RasterChanged();
    Chart->ShowComments();
}

// --- Element data ----------------------------------------------------------------------------

void TFPGraf::WriteElementData(TWriter& writer)
{
    // The order is the file format. TimeWindow stands at the end because it came with a later
    // version than the fields before it, and ReadElementData tests for each group by version.
    TFP_Element::WriteElementData(writer);
    WriteExtent(writer, width());
    WriteExtent(writer, height());
    writer.WriteRawReal48(SampleInterval);
    writer.WriteRawReal48(YRangeLow);
    writer.WriteRawReal48(YRangeHigh);
    writer.WriteRawShortString(Unit, 10);
    writer.WriteRawByte(Chart->SoftScroll ? 1 : 0);
    writer.WriteRawInt16(int16_t(TimeBaseIndex));
    writer.WriteBoolean(Chart->AutoZoom);
    for (const auto& curve : Chart->Curves)
        writer.WriteInteger(curve->CurveColor);
    writer.WriteInteger(Chart->GridColor);
    writer.WriteInteger(Chart->AxisColor);
    writer.WriteInteger(Chart->UnitColor);
    for (const auto& curve : Chart->Curves)
        writer.WriteInteger(curve->PenWidth);
    writer.WriteString(FilePrefix);
    writer.WriteString(StartFile);
    writer.WriteBoolean(FixedFileName);
    writer.WriteBoolean(BedienteilSichtbar);
    writer.WriteInteger(Chart->TimeMode());
    WriteChartPrintSettings(writer, *Chart);
    writer.WriteFloat(TimeWindow);
}

void TFPGraf::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const int w = reader.ReadRawInt16();
    const int h = reader.ReadRawInt16();
    SampleInterval = reader.ReadRawReal48();
    // Negated so that NaN is caught as well as 0 and negative values. The interval is a divisor in
    // RebuildCurves and FirstVisibleSample.
    if (!(SampleInterval > 0))
        SampleInterval = 0.1;
    YRangeLow = reader.ReadRawReal48();
    YRangeHigh = reader.ReadRawReal48();
    Unit = reader.ReadRawShortString(10);
    Chart->SoftScroll = reader.ReadRawByte() != 0;
    TimeBaseIndex = reader.ReadRawInt16();
    Chart->YUnit = Unit;
    // Data older than this version counts its time bases from 100 ms: a stored 0 becomes 6, which
    // is 0.1 s in kTimeBases.
    if (version < FormatVersion::kPanelPages)
        TimeBaseIndex += 6;
    // A valid index replaces the interval read above; with an index outside the table, that
    // interval remains. This may come before the resize, since ZoomReset at the end sets the y
    // range again.
    ApplyTimeBase();
    resize(std::max(w, minimumWidth()), std::max(h, minimumHeight()));
    Layout();
    if (version >= FormatVersion::kPrintSettings) {
        Chart->AutoZoom = reader.ReadBoolean();
        for (auto& curve : Chart->Curves)
            curve->CurveColor = reader.ReadInteger();
        Chart->GridColor = reader.ReadInteger();
        Chart->AxisColor = reader.ReadInteger();
        Chart->UnitColor = reader.ReadInteger();
        Chart->ScaleFontColor = Chart->UnitColor;
        // Limited to 0 to 10, the same range the properties dialog offers.
        for (auto& curve : Chart->Curves)
            curve->PenWidth = std::clamp(reader.ReadInteger(), 0, 10);
        FilePrefix = reader.ReadString();
        StartFile = FindDataFile(reader.ReadString());
        FixedFileName = reader.ReadBoolean();
        SetBedienteilSichtbar(reader.ReadBoolean());
        Chart->SetTimeMode(TTimeMode(std::clamp(reader.ReadInteger(), 0, 2)));
        ReadChartPrintSettings(reader, *Chart);
    }
    // Negative values become 0, which means no time window.
    if (version >= FormatVersion::kTimeWindow)
        TimeWindow = std::max(0.0, double(reader.ReadFloat()));
    ZoomReset();
}

int TFPGraf::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 0);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    // A web submit, a settings file or a recording the circuit starts may change range, unit,
    // time base and options while the dialog stands: OK takes only what the person changed.
    TShown<QString> low(FloatToText(YRangeLow)), high(FloatToText(YRangeHigh)), unit(Unit);
    sheet.AddCaptionProp(Tr("Bereich"));
    sheet.AddRangeProp(Tr("Bereich"), low.Value, high.Value);
    sheet.AddEditProp(Tr("Einheit"), unit.Value, 10, 64);
    sheet.AddCaptionProp(Tr("Zeitbasis"));
    TShown<int32_t> timeBase(TimeBaseIndex);
    sheet.AddComboProp(Tr("Abtastrate"), timeBase.Value, TimeBaseNames(), 120);
    // The list offers only modes 1 and 2, so mode 1 is entry 0. Mode 0 gives -1, which is no
    // entry; OK adds the 1 again, and only if the person made a choice.
    TShown<int32_t> display(int32_t(Chart->TimeMode()) - 1);
    sheet.AddComboProp(Tr("Anzeige"), display.Value, {Tr("Relativ"), Tr("Absolut")}, 120);
    TShown<QString> window(FloatToText(TimeWindow));
    sheet.AddEditProp(Tr("Zeitfenster") + QStringLiteral(" [s]"), window.Value, 10, 64);
    std::array<int32_t, kChannels> colours{}, pens{};
    sheet.AddCaptionProp(Tr("Farbe"));
    for (int i = 0; i < kChannels; ++i) {
        colours[size_t(i)] = Chart->Curves[size_t(i)]->CurveColor;
        sheet.AddColorProp(Tr("Kanal") + QStringLiteral(" %1").arg(i + 1), colours[size_t(i)]);
    }
    sheet.AddCaptionProp(Tr("Stiftbreite"));
    for (int i = 0; i < kChannels; ++i) {
        pens[size_t(i)] = Chart->Curves[size_t(i)]->PenWidth;
        sheet.AddSpinProp(Tr("Kanal") + QStringLiteral(" %1").arg(i + 1), pens[size_t(i)], 0, 10, 64);
    }
    int32_t background = HintergrundFarbe, grid = Chart->GridColor, axis = Chart->AxisColor,
            text = Chart->UnitColor;
    sheet.AddCaptionProp(Tr("Farbe"));
    sheet.AddColorProp(Tr("Hintergrund"), background);
    sheet.AddColorProp(Tr("Raster"), grid);
    sheet.AddColorProp(Tr("Nulllinien"), axis);
    sheet.AddColorProp(Tr("Text"), text);
    QString prefix = FilePrefix, startFile = StartFile;
    bool fixed = FixedFileName;
    sheet.AddCaptionProp(Tr("Export"));
    sheet.AddEditProp(Tr("Dateipräfix"), prefix, 0, 120);
    sheet.AddCheckProp(Tr("Datei überschreiben"), fixed);
    sheet.AddCaptionProp(Tr("Import"));
    sheet.AddFileProp(Tr("Datei"), startFile, 0, 200, QStringLiteral("Graph (*.GRF)"), QStringLiteral("GRF"));
    const QStringList actions = HotkeyActions();
    AddHotkeyRows(*this, sheet, actions);
    TShown<bool> soft(Chart->SoftScroll), autoZoom(Chart->AutoZoom);
    sheet.AddCaptionProp(Tr("Optionen"));
    sheet.AddCheckProp(QStringLiteral("Soft-Scrolling"), soft.Value);
    sheet.AddCheckProp(QStringLiteral("Auto-Zoom"), autoZoom.Value);
    sheet.AddEditProp(Tr("Hinweistext"), Hint, 0, 200);
    const int result = dlg.Execute();
    if (result == 1) {
        if (display.Changed())
            Chart->SetTimeMode(TTimeMode(std::clamp(display.Value + 1, 0, 2)));
        for (int i = 0; i < kChannels; ++i) {
            Chart->Curves[size_t(i)]->CurveColor = colours[size_t(i)];
            Chart->Curves[size_t(i)]->PenWidth = pens[size_t(i)];
        }
        SetHintergrundFarbe(background);
        Chart->GridColor = grid;
        Chart->AxisColor = axis;
        Chart->UnitColor = text;
        Chart->ScaleFontColor = text;
        FilePrefix = prefix;
        FixedFileName = fixed;
        StartFile = startFile;
        soft.TakeInto(Chart->SoftScroll);
        autoZoom.TakeInto(Chart->AutoZoom);
        if (unit.Changed())
            Unit = unit.Value.left(10);
        if (low.Changed())
            YRangeLow = double(TextToFloat(low.Value));
        if (high.Changed())
            YRangeHigh = double(TextToFloat(high.Value));
        if (window.Changed())
            TimeWindow = std::max(0.0, double(TextToFloat(window.Value)));
        Chart->YUnit = Unit;
        // Applied only for a real change, because ApplyTimeBase clears the recording. Closing the
        // dialog with OK after changing a colour must not cost the person the samples.
        if (timeBase.Changed() && timeBase.Value != TimeBaseIndex) {
            TimeBaseIndex = timeBase.Value;
            ApplyTimeBase();
        }
        // Brings the new y limits and the time window into the chart, whatever the zoom was
        // before.
        ZoomReset();
    }
    update();
    return result;
}

void TFPGraf::SetHintergrundFarbe(int32_t color)
{
    TFP_Element::SetHintergrundFarbe(color);
    Chart->PlotColor = color;
    Chart->update();
}

// --- Settings --------------------------------------------------------------------------------

void TFPGraf::SaveSettings(TIniFile& ini, const QString& path)
{
    // The section joins the path and the element's name, so two elements with the same name under
    // one path would share their values. LoadSettings lists these keys twice, in its check and in
    // its reading.
    const QString section = path + u'.' + ElementName;
    ini.WriteFloat(section, QStringLiteral("yRangeLow"), YRangeLow);
    ini.WriteFloat(section, QStringLiteral("yRangeHigh"), YRangeHigh);
    ini.WriteString(section, QStringLiteral("yRangeUnit"), Unit);
    ini.WriteInteger(section, QStringLiteral("TimebaseIndex"), TimeBaseIndex);
    ini.WriteBool(section, QStringLiteral("Softscroll"), Chart->SoftScroll);
    ini.WriteBool(section, QStringLiteral("Autozoom"), Chart->AutoZoom);
    ini.WriteBool(section, QStringLiteral("Controls"), BedienteilSichtbar);
}

bool TFPGraf::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    const QString section = path + u'.' + ElementName;
    // Only reports whether every key is there. It returns before StartFileLoaded is touched, so a
    // check does not use up that flag.
    if (checkOnly) {
        for (const char* key : {"yRangeLow", "yRangeHigh", "yRangeUnit", "TimebaseIndex", "Softscroll",
                                "Autozoom", "Controls"})
            if (!ini.ValueExists(section, QString::fromLatin1(key)))
                return false;
        return true;
    }
    // The flag works once: this call reports success and changes nothing, and the next one applies
    // the settings as usual.
    if (StartFileLoaded) {
        // A recording loaded at this run's start keeps what it brought.
        StartFileLoaded = false;
        return true;
    }
    YRangeLow = ini.ReadFloat(section, QStringLiteral("yRangeLow"), YRangeLow);
    YRangeHigh = ini.ReadFloat(section, QStringLiteral("yRangeHigh"), YRangeHigh);
    Unit = ini.ReadString(section, QStringLiteral("yRangeUnit"), Unit).left(10);
    TimeBaseIndex = ini.ReadInteger(section, QStringLiteral("TimebaseIndex"), TimeBaseIndex);
    Chart->SoftScroll = ini.ReadBool(section, QStringLiteral("Softscroll"), Chart->SoftScroll);
    Chart->AutoZoom = ini.ReadBool(section, QStringLiteral("Autozoom"), Chart->AutoZoom);
    SetBedienteilSichtbar(ini.ReadBool(section, QStringLiteral("Controls"), BedienteilSichtbar));
    // Clears the recording when the index is valid. An index outside the table is passed over,
    // which is why the y range is set once more below.
    ApplyTimeBase();
    Chart->YUnit = Unit;
    Chart->SetRange(Chart->Raster.XMin, Chart->Raster.XMax, YRangeLow, YRangeHigh);
    Chart->update();
    return true;
}

// --- Web -------------------------------------------------------------------------------------

void TFPGraf::WriteWebElement(QStringList& lines)
{
    WriteWebTitle(lines);
    lines << QStringLiteral("</BR>");
    lines << WebFormStart();
    // The letter T marks the values of this box in what the page sends back; WebSubmit looks for
    // the same letter.
    WriteWebClientSelect(lines, TB_Combo, u'T');
    lines << QStringLiteral("</BR>");
    lines << WebFormEnd();
}

void TFPGraf::WebSubmit(const QString& value)
{
    // "T6" selects entry 6, 100 ms. The value comes from a web page, so the index is checked
    // against the box before it is used.
    if (value.startsWith(u'T')) {
        const int index = value.mid(1).toInt();
        if (index >= 0 && index < TB_Combo->count()) {
            TB_Combo->setCurrentIndex(index);
            TimeBaseChanged(index);
        }
    }
    update();
}

void TFPGraf::WriteWebSnapshot(QStringList& lines)
{
    WriteWebImageMap(lines);
}

void TFPGraf::WriteWebImageMap(QStringList& lines)
{
    WriteWebImageMapHead(*this, lines);
    if (BedienteilSichtbar) {
        // Pairs of command tag and web action number. WebAction holds the same pairs the other way
        // round, and the two lists must agree, or a click on the page would start a different
        // command.
        const std::pair<int, int> areas[] = {{cmRecord, 6},    {cmStop, 7},      {cmPlay, 13},
                                             {cmZoomYIn, 4},   {cmZoomYOut, 5},  {cmZoomReset, 3},
                                             {cmZoomAll, 11},  {cmPageForward, 10}, {cmPageBack, 9},
                                             {cmZoomXIn, 14},  {cmZoomXOut, 15}};
        // The button's own flag: on a page not shown every widget reads as not visible.
        for (const auto& [tag, action] : areas)
            if (QToolButton* b = Button(tag); b && !b->isHidden())
                lines << WriteWebAreaRect(action, ControlRectInElement(b), b->toolTip());
    }
    lines << WriteWebAreaRect(16, ControlRectInElement(ToggleButton), Hint);
    // Covers the whole element and therefore comes last: where areas of an image map overlap, the
    // browser takes the first, so the buttons keep their own clicks.
    lines << WriteWebAreaRect(kWebActionRefresh, rect(), Hint);
    lines << QStringLiteral("</map>");
}

void TFPGraf::WebAction(int32_t action)
{
    static const std::pair<int, int> actions[] = {{3, cmZoomReset},   {4, cmZoomYIn},      {5, cmZoomYOut},
                                                  {6, cmRecord},      {7, cmStop},         {9, cmPageBack},
                                                  {10, cmPageForward}, {11, cmZoomAll},    {13, cmPlay},
                                                  {14, cmZoomXIn},    {15, cmZoomXOut}};
    // Goes through Command, so a page cannot get past a running recording: action 11, zoom all, is
    // refused then. Printing, files, settings and the clipboard have no number in this table.
    for (const auto& [web, tag] : actions)
        if (web == action) {
            Command(tag);
            return;
        }
    if (action == 16) {
        SetBedienteilSichtbar(!BedienteilSichtbar);
        return;
    }
    TFP_Element::WebAction(action);
}
