/*
 * Builds the tool panel of a two-channel scope and paints its traces, on the display and on a
 * printed page. AddSample stores a value, moves WritePos and asks for a repaint of a narrow strip;
 * DrawScreen and PaintPrintPage later read the same arrays through DrawTrace, which leaves a gap
 * at WritePos. BuildControls has to run before the setters, because they write straight to the
 * widgets. User input goes from Qt signals to the handlers and on to the setters; code that moves
 * a combo itself has to call the handler or setter too.
 */
#include "frontpanel/scope/Oscillograph.h"

#include "core/model/Translator.h"
#include "frontpanel/elements/PanelRepaint.h"
#include "frontpanel/elements/recorders/RecorderTools.h"
#include "frontpanel/elements/recorders/YtRecorder.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Types.h"
#include "platform/ValueText.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/ShownValue.h"
#include "widgets/PlainText.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <cmath>

namespace {

// Runs draw at once on a transparent 16 x 16 pixmap, so the lambda may hold references to the
// caller's locals. Strokes outside 0 to 15 are cut off.
QPixmap Glyph(const std::function<void(QPainter&)>& draw)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    draw(p);
    return pm;
}

// A step of the trigger edge: rising or falling.
QIcon EdgeGlyph(bool rising)
{
    return QIcon(Glyph([rising](QPainter& p) {
        p.setPen(QPen(Qt::black, 1.5));
        // Pixel rows grow downwards, so low is the larger number. A rising edge runs along row 12
        // to column 8 and goes on along row 4; a falling edge swaps the two.
        const int low = 12, high = 4;
        const int a = rising ? low : high, b = rising ? high : low;
        p.drawLine(2, a, 8, a);
        p.drawLine(8, a, 8, b);
        p.drawLine(8, b, 14, b);
        p.setPen(QPen(QColor(200, 0, 0), 1));
        // The arrow head sits on the vertical stroke: rising has its tip at row 6 above the base
        // at row 9, falling has its tip at row 10 below the base at row 7.
        const int tip = rising ? 6 : 10, base = rising ? 9 : 7;
        p.drawLine(6, base, 8, tip);
        p.drawLine(10, base, 8, tip);
    }));
}

// The trigger level: a dashed threshold crossing a slope.
QIcon LevelGlyph()
{
    return QIcon(Glyph([](QPainter& p) {
        p.setPen(QPen(QColor(0, 0, 160), 1.5));
        p.drawLine(2, 14, 14, 2);
        p.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
        p.drawLine(1, 8, 15, 8);
    }));
}

// A single pulse: the manual trigger.
QIcon PulseGlyph()
{
    return QIcon(Glyph([](QPainter& p) {
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawLine(1, 13, 5, 13);
        p.drawLine(5, 13, 5, 3);
        p.drawLine(5, 3, 11, 3);
        p.drawLine(11, 3, 11, 13);
        p.drawLine(11, 13, 15, 13);
    }));
}

// The drawing surface keeps no picture: a paint event redraws from the owner's state, so a change
// of that state shows once a repaint has been asked for.
class TScopeDisplay : public QWidget {
public:
    explicit TScopeDisplay(TOscillograph& owner)
        : QWidget(&owner)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("PB_Display"));
        // Qt then skips clearing the widget before a paint event. This holds as long as DrawScreen
        // fills the entire rect.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The full rect is passed even when just a strip is due, so the geometry stays the same;
        // Qt clips the output to the region being updated.
        m_owner.DrawScreen(painter, rect(), true);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (m_owner.OnDisplayDblClick)
            m_owner.OnDisplayDblClick();
        else
            QWidget::mouseDoubleClickEvent(event);
    }

private:
    TOscillograph& m_owner;
};

// The recording lamp: red during a sweep, silver otherwise.
class TLamp : public QWidget {
public:
    // Keeps a reference to the owner's flag, not a copy. The lamp therefore shows the value at
    // paint time, but a change of the flag needs a repaint request, which SetAufnahme makes.
    explicit TLamp(QWidget* parent, const bool& on)
        : QWidget(parent)
        , m_on(on)
    {
        setObjectName(QStringLiteral("P_Color"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // These colour numbers hold red in the lowest byte, so 0x0000FF is red, not blue.
        painter.fillRect(rect(), TColorToQColor(m_on ? 0x0000FF : 0xC0C0C0));
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    const bool& m_on;
};

// Limits both the entries of CB_TimeBase and the index check in TimeBaseMsOf. The two have to stay
// equal, since a combo position is used directly as an index into kTimeBases.
constexpr int kTimeBaseCount = 13;


} // namespace

// Numbers are in 0xBBGGRR order: the default is a dark blue screen with a cyan trace, and pure
// blue for the trace on paper. A style other than green or yellow ends there as well.
TScopeColors ScopeColors(TScopeFarbStil style)
{
    switch (style) {
    case fsGreen: return {0x646400, 0x00FF00, 0x008000};
    case fsYellow: return {0x006262, 0x00FFFF, 0x008080};
    default: return {0x800000, 0xFFFF00, 0xFF0000};
    }
}

// The table is in seconds, so an entry of 0.005 would give 5. A combo without a selection passes
// -1 and gets 1 rather than reading before the table.
int32_t TOscillograph::TimeBaseMsOf(int index)
{
    if (index < 0 || index >= kTimeBaseCount)
        return 1;
    return int32_t(RoundHalfEven(TFPGraf::kTimeBases[index] * 1000));
}

// Indices climb in 1-2-5 steps from 1 µV: 21 gives 1 x 10^(7 - 6) = 10 V, 22 gives 20 V. There is
// no upper check; the list from RangeNames ends at index 33, which is 100 kV.
double TOscillograph::VoltsPerDivision(int index)
{
    if (index < 0)
        return 5.0;
    static const double mantissa[3] = {1, 2, 5};
    return mantissa[index % 3] * std::pow(10.0, index / 3 - 6);
}

// The order has to match VoltsPerDivision, since one index serves both. Three decades share a
// unit: index 21 is decade 7, so the number is 1 x 10^1 and the unit is units[2], giving "10 V".
QStringList TOscillograph::RangeNames()
{
    static const char* const units[4] = {"µV", "mV", "V", "kV"};
    static const int mantissa[3] = {1, 2, 5};
    QStringList names;
    for (int i = 0; i < 34; ++i) {
        const int decade = i / 3;
        const int value = mantissa[i % 3] * int(std::pow(10, decade % 3));
        names << QStringLiteral("%1 %2").arg(value).arg(QString::fromUtf8(units[decade / 3]));
    }
    return names;
}

// NaN needs its own test, because both comparisons are false for it and it would reach RoundInt.
// Values far outside end one pixel beyond the edge, which keeps the conversion to int in range and
// lets the trace leave on the correct side.
int TOscillograph::ClampY(double y, int height)
{
    if (std::isnan(y) || y < 0)
        return -1;
    if (y > height)
        return height + 1;
    return RoundInt(y);
}

TOscillograph::TOscillograph(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TOscillograph"));
    setWindowTitle(Lang3Q("Oszillogramm", "Oscillograph", "Oscillogramme"));
    // Comes before the setters below, which use PB_Display, TriggerBtn, TriggerCombo, SB_Start and
    // the groups without a null check.
    BuildControls();
    resize(470, 310);
    setMinimumSize(kFloatingMinWidth, kFloatingMinHeight);
    Print.Zoom = 1.0;
    SetFarbStil(fsBlue);
    SetTriggerPositiv(true);
    SetTriggerIndex(0);
    // Ends in LayoutControls, so the controls have their places at once; Qt holds back the resize
    // event of a widget that is not shown yet.
    SetToolsVisible(true);
}

TOscillograph::~TOscillograph() = default;

void TOscillograph::BuildControls()
{
    PB_Display = new TScopeDisplay(*this);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
    QFont small = Panel2->font();
    small.setPixelSize(11);
    Panel2->setFont(small);

    auto button = [this](const char* name, const QString& hint, const QIcon& icon) {
        auto* b = new QToolButton(Panel2);
        b->setObjectName(QString::fromLatin1(name));
        SetToolTipText(b, hint);
        b->setIcon(icon);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    // These three sit on Panel2 itself and not in a group, so SetToolsVisible(false) does not hide
    // them with the groups, and ToolBtn stays there to bring the tools back.
    ToolBtn = button("ToolBtn", QString(), RecorderGlyph(TRecorderGlyph::Hide));
    PrintBtn = button("PrintBtn", QStringLiteral("Print"), RecorderGlyph(TRecorderGlyph::Print));
    SB_Start = button("SB_Start", QStringLiteral("Trigger"), PulseGlyph());
    connect(ToolBtn, &QToolButton::clicked, this, [this] { ToolBtnClick(); });
    connect(PrintBtn, &QToolButton::clicked, this, [this] { PrintBtnClick(); });
    connect(SB_Start, &QToolButton::clicked, this, [this] { SB_StartClick(); });

    auto group = [this](const char* name, const QString& caption) {
        auto* g = new QGroupBox(caption, Panel2);
        g->setObjectName(QString::fromLatin1(name));
        return g;
    };
    auto combo = [](QWidget* parent, const char* name, const QString& hint, const QStringList& items) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        SetToolTipText(c, hint);
        c->addItems(items);
        c->setFocusPolicy(Qt::NoFocus);
        return c;
    };

    TriggerGroup = group("TriggerGroup", QStringLiteral("Trigger"));
    P_Color = new TLamp(TriggerGroup, Aufnahme);
    SchwelleBtn = new QToolButton(TriggerGroup);
    SchwelleBtn->setObjectName(QStringLiteral("SchwelleBtn"));
    SetToolTipText(SchwelleBtn, QStringLiteral("Trigger Volt"));
    SchwelleBtn->setIcon(LevelGlyph());
    SchwelleBtn->setFocusPolicy(Qt::NoFocus);
    TriggerBtn = new QToolButton(TriggerGroup);
    TriggerBtn->setObjectName(QStringLiteral("TriggerBtn"));
    SetToolTipText(TriggerBtn, QStringLiteral("Trigger pos./neg."));
    TriggerBtn->setFocusPolicy(Qt::NoFocus);
    // The position of an entry has meaning: SetTriggerIndex shows SB_Start at position 1, MAN.
    // Reordering the list would move that condition to another entry.
    TriggerCombo = combo(TriggerGroup, "TriggerCombo", QString(),
                         {QStringLiteral("OFF"), QStringLiteral("MAN"), QStringLiteral("A"),
                          QStringLiteral("B"), QStringLiteral("TRG")});
    TriggerCombo->setStyleSheet(QStringLiteral("QComboBox { color: #00FFFF; background: black; }"));
    connect(SchwelleBtn, &QToolButton::clicked, this, [this] { SchwelleBtnClick(); });
    connect(TriggerBtn, &QToolButton::clicked, this, [this] { TriggerBtnClick(); });
    // QComboBox::activated fires when the user picks an entry, not on setCurrentIndex. A handler
    // can therefore set the combo without being called again, while code that moves the combo has
    // to run the handler itself.
    connect(TriggerCombo, &QComboBox::activated, this, [this] { TriggerComboChange(); });

    TimebaseGroup = group("TimebaseGroup", QStringLiteral("Time/Div"));
    CB_TimeBase = combo(TimebaseGroup, "CB_TimeBase", QStringLiteral("Timebase"),
                        TFPGraf::TimeBaseNames().mid(0, kTimeBaseCount));
    connect(CB_TimeBase, &QComboBox::activated, this, [this] { CB_TimeBaseChange(); });

    RangeGroup = group("RangeGroup", QStringLiteral("V/Div"));
    RangeACombo = combo(RangeGroup, "RangeACombo", QStringLiteral("Channel A"), RangeNames());
    RangeBCombo = combo(RangeGroup, "RangeBCombo", QStringLiteral("Channel B"), RangeNames());
    connect(RangeACombo, &QComboBox::activated, this, [this] { RangeAComboChange(); });
    connect(RangeBCombo, &QComboBox::activated, this, [this] { RangeBComboChange(); });

    CB_TimeBase->setCurrentIndex(0);
    TriggerCombo->setCurrentIndex(0);
    // Entry 21 is "10 V" and matches the initial 10.0 of RangeA and RangeB. No handler runs here,
    // so a change of one needs a change of the other.
    RangeACombo->setCurrentIndex(21);
    RangeBCombo->setCurrentIndex(21);
}

void TOscillograph::LayoutControls()
{
    // At a window width of 470 the full panel of 112 leaves 358 pixels for the display, the narrow
    // one of 27 leaves 443.
    const int panelWidth = ToolsVisible ? kToolWidth : kToolWidthHidden;
    const int w = width(), h = height();
    Panel2->setGeometry(w - panelWidth, 0, panelWidth, h);
    PB_Display->setGeometry(0, 0, std::max(0, w - panelWidth), h);
    // The speed buttons keep their distance to the panel's right edge.
    const int bx = panelWidth - 25;
    ToolBtn->setGeometry(bx, 2, 23, 23);
    PrintBtn->setGeometry(bx, 27, 23, 23);
    SB_Start->setGeometry(bx, 52, 23, 23);
    // With the full panel this is 84, so the groups cover columns 2 to 85 and the buttons start at
    // 87. With the narrow panel the groups are hidden.
    const int gw = panelWidth - 28;
    TriggerGroup->setGeometry(2, 0, gw, 68);
    P_Color->setGeometry(6, 20, 14, 14);
    SchwelleBtn->setGeometry(24, 16, 23, 22);
    TriggerBtn->setGeometry(50, 16, 23, 22);
    TriggerCombo->setGeometry(4, 41, gw - 8, 22);
    TimebaseGroup->setGeometry(2, 70, gw, 46);
    CB_TimeBase->setGeometry(4, 18, gw - 8, 22);
    RangeGroup->setGeometry(2, 118, gw, 72);
    RangeACombo->setGeometry(4, 18, gw - 8, 22);
    RangeBCombo->setGeometry(4, 44, gw - 8, 22);
}

void TOscillograph::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

// --- Traces ------------------------------------------------------------------------------------

void TOscillograph::AddSample(int p, int channel, bool draw, float value)
{
    // A call that stores nothing still moves WritePos. With p = -1 the gap in DrawTrace would fall
    // on j = 0, which its loop does not visit, so the trace is drawn without a gap.
    if (channel < 0 || channel > 1 || p < 0) {
        WritePos = p;
        return;
    }
    // Without draw all 101 points can be stored, point 100 included, and no repaint is requested.
    if (!draw) {
        if (p < kPoints)
            Samples[size_t(channel)][size_t(p)] = value;
        WritePos = p;
        return;
    }
    WritePos = p;
    // With draw, point 99 is the last one stored. Position 100 puts the gap at j = 101, past the
    // last segment, so the next repaint shows a closed trace.
    if (p >= kPoints - 1)
        return;
    Samples[size_t(channel)][size_t(p)] = value;
    // The strip of the new segment and of the old one just ahead of it.
    const float step = float(PB_Display->width()) / 100.0f;
    // The strip spans the segments on both sides of p: the one before it appears, the one after it
    // becomes the gap. At width 300 and p = 40 the step is 3, so it runs from 117 to 123, with one
    // more pixel on either side.
    const int xPrev = RoundInt(double(float(std::max(0, p - 1)) * step));
    const int xNext = RoundInt(double(float(p + 1) * step));
    RequestRepaint(*PB_Display, QRect(QPoint(xPrev - 1, 0), QPoint(xNext + 1, PB_Display->height())));
}

void TOscillograph::RepaintDisplay()
{
    RequestRepaint(*PB_Display);
}

void TOscillograph::DrawGridStrip(QPainter& painter, const QRect& rect, int xa, int xb, int32_t centre,
                                  int32_t other) const
{
    // xa and xb count from the left edge of rect. Nine lines in either direction make ten
    // divisions: a height of 200 puts them at rows 20 to 180, with i = 5 in the centre.
    const int W = rect.width(), H = rect.height();
    for (int i = 1; i <= 9; ++i) {
        // Width 0 is Qt's cosmetic pen, one device pixel wide however the painter is scaled, which
        // keeps the lines thin in print.
        painter.setPen(QPen(TColorToQColor(i == 5 ? centre : other), 0));
        const int y = rect.top() + RoundInt(double(i) * H / 10);
        painter.drawLine(rect.left() + xa - 1, y, rect.left() + xb + 1, y);
        const int x = RoundInt(double(i) * W / 10);
        if (xa < x && x <= xb)
            painter.drawLine(rect.left() + x, rect.top(), rect.left() + x, rect.bottom());
    }
}

void TOscillograph::DrawTrace(QPainter& painter, const QRect& rect, int channel, int lastPoint) const
{
    const int H = rect.height();
    const double range = channel == 0 ? RangeA : RangeB;
    // Pixels per volt. At 200 rows and 10 V/div this is 2, so a sample of 25 lands on row 100 - 50
    // = 50. Samples are stored unscaled, so a new range also rescales what is already recorded.
    const double scale = (double(H) / 10) / range;
    const int centre = H / 2;
    const float step = float(rect.width()) / 100.0f;
    // Neither the channel nor the point index is checked: the channel has to be 0 or 1 and
    // lastPoint at most kPoints - 1.
    const auto& points = Samples[size_t(channel)];
    auto yOf = [&](int j) { return ClampY(centre - double(points[size_t(j)]) * scale, H) + rect.top(); };
    QPoint last(rect.left(), yOf(0));
    for (int j = 1; j <= lastPoint; ++j) {
        const QPoint next(RoundInt(double(float(j) * step)) + rect.left(), yOf(j));
        // A gap between the newest point and the oldest of the previous sweep.
        if (j != WritePos + 1)
            painter.drawLine(last, next);
        // Moves on across the gap too: with WritePos 40 the segment from 40 to 41 is left out, and
        // the next one still starts at 41.
        last = next;
    }
}

void TOscillograph::DrawScreen(QPainter& painter, const QRect& rect, bool withGrid) const
{
    painter.save();
    // Intersecting narrows the caller's clip instead of replacing it. It also cuts off the rows
    // just outside the screen that ClampY returns, and restore() gives the old clip back.
    painter.setClipRect(rect, Qt::IntersectClip);
    const TScopeColors colours = ScopeColors(FarbStil);
    painter.fillRect(rect, TColorToQColor(colours.Background));
    if (withGrid)
        DrawGridStrip(painter, rect, 0, rect.width(), 0xC0C0C0, 0x808080);
    painter.setPen(QPen(TColorToQColor(colours.Trace), 0));
    for (int c = 0; c < 2; ++c)
        if (ChannelShown[size_t(c)])
            DrawTrace(painter, rect, c, kPoints - 1);
    painter.restore();
}

// --- Properties --------------------------------------------------------------------------------

int32_t TOscillograph::TimeBaseMs() const
{
    return TimeBaseMsOf(CB_TimeBase->currentIndex());
}

void TOscillograph::SetAufnahme(bool on)
{
    if (on == Aufnahme)
        return;
    Aufnahme = on;
    RequestRepaint(*P_Color);
}

void TOscillograph::SetTriggerPositiv(bool positive)
{
    TriggerPositiv = positive;
    TriggerBtn->setIcon(EdgeGlyph(positive));
}

void TOscillograph::SetTriggerIndex(int index)
{
    // A position outside the list becomes -1, no selection, and so hides SB_Start as every
    // position but 1 does.
    TriggerCombo->setCurrentIndex(index >= 0 && index < TriggerCombo->count() ? index : -1);
    SB_Start->setVisible(TriggerCombo->currentIndex() == 1);
}

int TOscillograph::GetTriggerIndex() const
{
    return TriggerCombo->currentIndex();
}

void TOscillograph::SetRangeA(double volts)
{
    // Sets the scale alone. InfoLine takes its text from RangeACombo, so a caller has to keep
    // combo and value in step.
    RangeA = volts;
    RepaintDisplay();
}

void TOscillograph::SetRangeB(double volts)
{
    RangeB = volts;
    RepaintDisplay();
}

void TOscillograph::SetFarbStil(TScopeFarbStil style)
{
    // The enum is based on int32_t, so a cast number such as 7 can arrive here; it turns into
    // fsBlue.
    FarbStil = style >= fsBlue && style <= fsYellow ? style : fsBlue;
    PB_Display->update();
}

void TOscillograph::SetToolsVisible(bool visible)
{
    ToolsVisible = visible;
    TriggerGroup->setVisible(visible);
    TimebaseGroup->setVisible(visible);
    RangeGroup->setVisible(visible);
    ToolBtn->setIcon(RecorderGlyph(visible ? TRecorderGlyph::Hide : TRecorderGlyph::Show));
    // The window's own size does not change here, so no resize event would apply the new panel
    // width.
    LayoutControls();
}

// --- Handlers ----------------------------------------------------------------------------------

void TOscillograph::SB_StartClick()
{
    // Raises a flag and nothing else; the component that feeds the samples starts the sweep.
    StartRequest = true;
}

void TOscillograph::ToolBtnClick()
{
    SetToolsVisible(!ToolsVisible);
}

void TOscillograph::TriggerBtnClick()
{
    SetTriggerPositiv(!TriggerPositiv);
}

void TOscillograph::TriggerComboChange()
{
    // Sends the combo's own position through the setter so that SB_Start appears or disappears
    // with it.
    SetTriggerIndex(TriggerCombo->currentIndex());
}

void TOscillograph::CB_TimeBaseChange()
{
    // Switches the lamp off but keeps Samples and WritePos, so the old trace stays on the display.
    SetAufnahme(false);
    RepaintDisplay();
}

void TOscillograph::RangeAComboChange()
{
    SetRangeA(VoltsPerDivision(RangeACombo->currentIndex()));
}

void TOscillograph::RangeBComboChange()
{
    SetRangeB(VoltsPerDivision(RangeBCombo->currentIndex()));
}

void TOscillograph::SchwelleBtnClick()
{
    TDefault_Dlg& dlg = Default_Dlg(QStringLiteral("Trigger"), 18075);
    // A browser's submit or a settings file may set the threshold while the dialog stands: OK
    // takes the text only when the person changed it.
    TShown<QString> text(ValueToText(TriggerVoltage));
    dlg.PropScrollbox->AddEditProp(Translate(QStringLiteral("Schwelle")), text.Value, 0, 64);
    // The order matters: the dialog has to run before Changed() can tell whether the text was
    // edited.
    if (dlg.Execute() == 1 && text.Changed())
        TriggerVoltage = double(TextToValue(text.Value));
}

QString TOscillograph::InfoLine() const
{
    const QString gap = QStringLiteral("/div    ");
    return QStringLiteral("T: ") + CB_TimeBase->currentText() + gap + QStringLiteral("A: ") +
           RangeACombo->currentText() + gap + QStringLiteral("B: ") + RangeBCombo->currentText() + gap;
}

// --- Printing ----------------------------------------------------------------------------------

TPrintJob TOscillograph::PrintJob()
{
    TPrintJob job{Print, Headline, CommentLines, {}, OnSetupPrinter};
    // The callback captures this, so the job must not outlive the window; both callers keep it as
    // a local.
    job.PaintPage = [this](QPainter& painter, const TPageOptions& options) { PaintPrintPage(painter, options); };
    job.DocName = QStringLiteral("OSC");
    return job;
}

void TOscillograph::PrintBtnClick()
{
    TPrintJob job = PrintJob();
    RunPrintPreview(this, job);
}

bool TOscillograph::PrintNow()
{
    TPrintJob job = PrintJob();
    return PrintPageDirect(job);
}

void TOscillograph::PaintPrintPage(QPainter& painter, const TPageOptions& o)
{
    // Scaled by the whole window, centred on the display.
    if (!BeginInstrumentPage(painter, o, size(), Print.Origin, PB_Display->size()))
        return;
    // The origin is now the display's top left corner, in window pixels: the headline lies at
    // negative rows, the text lines below dh.
    const int dw = PB_Display->width(), dh = PB_Display->height();
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::black);
    QFontMetrics fm(font);
    // drawText expects a baseline, so the ascent is added to a top edge, here 18 rows above the
    // display.
    painter.drawText(QPoint((dw - fm.horizontalAdvance(o.Headline)) / 2, -RoundInt(12 * 1.5) + fm.ascent()),
                     o.Headline);
    font.setBold(false);
    font.setPixelSize(10);
    painter.setFont(font);
    // QFontMetrics does not follow later changes of the font, so it is made anew for the smaller
    // size.
    fm = QFontMetrics(font);
    painter.drawText(QPoint(0, 10 + dh + fm.ascent()), InfoLine());
    // The info line starts at dh + 10 and the comments at dh + 30, dh + 40 and so on, which leaves
    // one line free between them.
    for (int i = 0; i < int(o.Comments.size()); ++i)
        painter.drawText(QPoint(0, 10 * (i + 3) + dh + fm.ascent()), o.Comments[i]);

    const TScopeColors colours = ScopeColors(FarbStil);
    const QRect screen(0, 0, dw, dh);
    if (o.Background)
        painter.fillRect(screen, TColorToQColor(o.BlackWhite ? 0xC0C0C0 : colours.Background));
    // The limits 1 and dw - 1 make the horizontal lines run from 0 to dw. In colour the centre
    // lines are the darker ones, the reverse of DrawScreen.
    if (o.BlackWhite)
        DrawGridStrip(painter, screen, 1, dw - 1, 0x000000, 0x000000);
    else
        DrawGridStrip(painter, screen, 1, dw - 1, 0x808080, 0xC0C0C0);
    // Black and white wins over the other choices. The bright screen colour is used on a printed
    // background, the darker PaperTrace on bare paper.
    const int32_t trace = o.BlackWhite ? 0x000000 : o.Background ? colours.Trace : colours.PaperTrace;
    painter.setPen(QPen(TColorToQColor(trace), 0));
    // Ends at point 99, the last one AddSample stores while drawing, whereas DrawScreen goes on to
    // point 100.
    for (int c = 0; c < 2; ++c)
        if (ChannelShown[size_t(c)])
            DrawTrace(painter, screen, c, kPoints - 2);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(screen.adjusted(0, 0, -1, -1));
    // This method calls no save() of its own: the restore relies on the state saved by
    // BeginInstrumentPage.
    painter.restore();
}
