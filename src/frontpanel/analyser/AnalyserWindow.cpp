/*
 * Draws and controls the logic analyser: a display with a trace and a label per channel on the
 * left, and a tool panel with trigger, clock and print controls on the right. The constructor
 * builds the widgets and ties their signals to the setters, which keep a state field and the
 * widget showing it in step. Relayout places everything from the window's size and the tool
 * panel's width. Mouse events from the display and from the traces move one shared measuring
 * cursor. Printing draws the same samples through the same trace routine as the screen.
 */
#include "frontpanel/analyser/AnalyserWindow.h"

#include "frontpanel/elements/PanelRepaint.h"
#include "frontpanel/elements/recorders/RecorderTools.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Types.h"
#include "widgets/PlainText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>

namespace {

// Open, the panel holds groups 118 wide with 2 free on either side; closed, it holds one column of
// buttons 23 wide, again with 2 on either side.
constexpr int kToolsWidth = 122;
constexpr int kToolsHiddenWidth = 27;
constexpr int32_t kLampRecording = 0x0000FF;
constexpr int32_t kLampIdle = 0xC0C0C0;


// A small 16 x 16 picture drawn with a painter.
QIcon DrawnIcon(const std::function<void(QPainter&)>& draw)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // The painter has to let go of the pixmap before it is copied into the icon.
    p.end();
    return QIcon(pm);
}

// A clock edge: low, up (or down), high (or low) with an arrow on the edge.
QIcon EdgeIcon(bool rising)
{
    return DrawnIcon([rising](QPainter& p) {
        p.setPen(QPen(QColor(0, 0, 0), 1.6));
        // y grows downwards, so a rising edge runs from 13 to 3. Its arrow has the tip at 6 and
        // the barbs at 9.5, which points it up; for a falling edge the tip at 10 lies below the
        // barbs at 6.5.
        const double yFrom = rising ? 13 : 3, yTo = rising ? 3 : 13;
        p.drawLine(QPointF(1, yFrom), QPointF(8, yFrom));
        p.drawLine(QPointF(8, yFrom), QPointF(8, yTo));
        p.drawLine(QPointF(8, yTo), QPointF(15, yTo));
        p.setPen(QPen(QColor(200, 0, 0), 1.6));
        const double tip = rising ? 6 : 10, back = rising ? 9.5 : 6.5;
        p.drawLine(QPointF(8, tip), QPointF(5.5, back));
        p.drawLine(QPointF(8, tip), QPointF(10.5, back));
    });
}

// Manual trigger: a pulse with a start arrow.
QIcon StartIcon()
{
    return DrawnIcon([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 150, 0));
        const QPointF arrow[3] = {QPointF(4, 2), QPointF(13, 8), QPointF(4, 14)};
        p.drawPolygon(arrow, 3);
    });
}

// A plain coloured panel (the lamp).
class TColorPanel : public QWidget {
public:
    explicit TColorPanel(QWidget* parent) : QWidget(parent) {}
    int32_t Colour = kLampIdle;
    void SetColour(int32_t c)
    {
        if (c != Colour) {
            Colour = c;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), TColorToQColor(Colour));
        p.setPen(QColor(128, 128, 128));
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's size, so the
        // border is pulled in to stay inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The progress bar of the running recording.
class TProgressBox : public QWidget {
public:
    // Keeps a reference to the window and reads Progress while painting, so a moving recording
    // needs no more than a repaint.
    TProgressBox(QWidget* parent, const TMyAnalyser& window) : QWidget(parent), m_window(window) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        if (m_window.Progress < 0)
            return;
        // The bar grows with the share of samples taken: in a box 60 wide with half of them in,
        // right is 29 and columns 0 to 28 are filled.
        const int right = RoundInt(double(width()) * (m_window.Progress + 1) / kAnalyserSamples) - 1;
        if (right >= 0)
            p.fillRect(QRect(QPoint(0, 3), QPoint(right - 1, height() - 2)), TColorToQColor(0x0000FF));
    }

private:
    const TMyAnalyser& m_window;
};

// The display's mouse area (cursor events).
class TDisplayBox : public QWidget {
public:
    explicit TDisplayBox(QWidget* parent) : QWidget(parent) {}
    // Called without a test for an empty function, so it has to be set before the box gets mouse
    // events; the window's constructor does so right after creating the box.
    std::function<void(QMouseEvent*)> OnMouse;

protected:
    void mousePressEvent(QMouseEvent* e) override { OnMouse(e); }
    void mouseMoveEvent(QMouseEvent* e) override { OnMouse(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { OnMouse(e); }
};

// The measuring cursor: a one-pixel line that inverts what lies beneath it. A transparent
// child paints over its siblings in the same buffer, so a black line in NOT-XOR mode turns
// each pixel under it into its complement (black to white, a red trace to cyan).
class TCursorLine : public QWidget {
public:
    explicit TCursorLine(QWidget* parent) : QWidget(parent)
    {
        // The line lies on top of the display and the traces; this lets mouse events through to
        // them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.fillRect(rect(), Qt::black);
    }
};

void SetPanelColour(QWidget* w, int32_t colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, TColorToQColor(colour));
    w->setPalette(pal);
    // The palette alone would not show, since a child widget fills itself with its Window colour
    // only when this is on.
    w->setAutoFillBackground(true);
}

} // namespace

// --- Channel trace ---------------------------------------------------------------------------

TKanalDisplay::TKanalDisplay(QWidget* parent)
    : QWidget(parent)
{
    resize(200, 20);
}

void TKanalDisplay::SetFill(bool fill)
{
    Fill = fill;
    RequestRepaint(*this);
}

// Walks the samples from left to right, drawing a level line to each position and a vertical line
// where the level changes. It takes samples, size and colour as parameters and uses no widget
// state, so the widget and the printed page can share it.
void TKanalDisplay::PaintTrace(QPainter& painter, const std::array<bool, kAnalyserSamples>& samples, int w, int h,
                               const QColor& colour, bool fill)
{
    // High is the top row 0, low the bottom row h - 1.
    const auto y = [h](bool high) { return high ? 0 : h - 1; };
    // Width 0 makes a cosmetic pen, which stays one pixel wide even on a scaled painter.
    painter.setPen(QPen(colour, 0));
    QPoint pos(0, y(samples[0]));
    // Preset for a trace that begins high, as it has no rising edge to set the start.
    QPoint fillStart(1, 1);
    // Fill areas end short of the right and bottom edge, as a rectangle fill does.
    const auto fillTo = [&](int right) {
        // A pulse without inner columns is not filled: edges at 20 and 21 give a start of 21 and a
        // right of 21.
        if (right > fillStart.x())
            painter.fillRect(QRect(fillStart, QPoint(right - 1, h - 1)), Qt::white);
    };
    for (int i = 1; i < kAnalyserSamples; ++i) {
        // With w = 202, sample 10 lies at 20 and sample 20 at 40. If the level rises at the one
        // and falls at the other, columns 21 to 39 are filled and the vertical lines stay clear.
        const int x = RoundInt(double(i) * w / 101);
        const bool now = samples[size_t(i)];
        if (now != samples[size_t(i - 1)]) {
            if (fill) {
                if (now)
                    fillStart = QPoint(x + 1, 1);
                else
                    fillTo(x);
            }
            const QPoint corner(x, pos.y());
            painter.drawLine(pos, corner);
            pos = QPoint(x, y(now));
            painter.drawLine(corner, pos);
        } else {
            const QPoint next(x, pos.y());
            painter.drawLine(pos, next);
            pos = next;
        }
    }
    // A trace that ends high has no falling edge to close its last area, so that is done here.
    if (fill && samples[kAnalyserSamples - 1])
        fillTo(RoundInt(99.0 * w / 101));
}

void TKanalDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintTrace(p, Samples, width(), height(), TColorToQColor(TraceColor), Fill);
}

// The event is passed on unchanged, with x counted from the trace's own left edge; the handler set
// by the window converts it.
void TKanalDisplay::mousePressEvent(QMouseEvent* e)
{
    if (OnMouse)
        OnMouse(e, this);
}

void TKanalDisplay::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMouse)
        OnMouse(e, this);
}

void TKanalDisplay::mouseReleaseEvent(QMouseEvent* e)
{
    if (OnMouse)
        OnMouse(e, this);
}

TLabel_D::TLabel_D(QWidget* parent)
    : TPlainLabel(parent)
{
}

void TLabel_D::SetFontColor(int32_t colour)
{
    // Kept besides the palette because PaintPrintPage takes the label's colour from this field.
    FontColor = colour;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, TColorToQColor(colour));
    setPalette(pal);
}

// --- Window ----------------------------------------------------------------------------------

TMyAnalyser::TMyAnalyser(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(Lang3Q("Logikanalyser", "Logic analyser", "Analyseur logique"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(470, 310);

    P_Display = new QWidget(this);
    SetPanelColour(P_Display, DisplayColor);
    auto* display = new TDisplayBox(P_Display);
    // The box covers the display from its left edge, so x is already a display coordinate here.
    display->OnMouse = [this](QMouseEvent* e) {
        if (e->type() == QEvent::MouseButtonPress)
            CursorPress(e->button(), int(e->position().x()));
        else if (e->type() == QEvent::MouseMove)
            CursorMove(int(e->position().x()));
        else
            CursorRelease(e->button());
    };
    PB_Display = display;
    // The filter catches double clicks on the display, and further down on the labels, for
    // OnDisplayDoubleClick.
    PB_Display->installEventFilter(this);

    Panel2 = new QWidget(this);
    // The tool panel is a plain form panel, whatever colour the element around it has.
    Panel2->setPalette(QApplication::palette());
    Panel2->setAutoFillBackground(true);
    QFont small = Panel2->font();
    small.setPointSize(8);
    Panel2->setFont(small);
    const auto toolButton = [this](const QIcon& icon, const QString& hint) {
        auto* b = new QToolButton(Panel2);
        b->setIcon(icon);
        SetToolTipText(b, hint);
        b->setAutoRaise(true);
        b->resize(23, 22);
        return b;
    };
    ToolBtn = toolButton(RecorderGlyph(TRecorderGlyph::Hide),
                         Lang3Q("Werkzeuge ein/aus", "Show or hide tools", "Outils oui/non"));
    PrintBtn = toolButton(RecorderGlyph(TRecorderGlyph::Print), Lang3Q("Drucken", "Print", "Imprimer"));
    SB_Start = toolButton(StartIcon(), Lang3Q("Start", "Start", "Démarrer"));
    connect(ToolBtn, &QToolButton::clicked, this, [this] { ToolBtnClick(); });
    connect(PrintBtn, &QToolButton::clicked, this, [this] { PrintPreview(); });
    connect(SB_Start, &QToolButton::clicked, this, [this] { SB_StartClick(); });
    cb_Fill = new QCheckBox(QStringLiteral("Flächen &füllen"), Panel2);
    cb_Fill->hide();
    connect(cb_Fill, &QCheckBox::toggled, this, [this] { ApplyFill(); });

    TriggerGroup = new QGroupBox(QStringLiteral("Trigger"), Panel2);
    auto* lamp = new TColorPanel(TriggerGroup);
    P_Color = lamp;
    TriggerBtn = new QToolButton(TriggerGroup);
    SetToolTipText(TriggerBtn, QStringLiteral("Trigger pos./neg."));
    TriggerBtn->setAutoRaise(true);
    connect(TriggerBtn, &QToolButton::clicked, this, [this] { TriggerBtnClick(); });
    PaintBox1 = new TProgressBox(TriggerGroup, *this);
    TriggerCombo = new QComboBox(TriggerGroup);
    SetToolTipText(TriggerCombo, QStringLiteral("Trigger"));
    // activated reports only a choice by the user. With currentIndexChanged, the clearing and
    // refilling in FillTriggerList would change the trigger.
    connect(TriggerCombo, &QComboBox::activated, this, [this](int index) { SetTriggerIndex(index); });

    TimebaseGroup = new QGroupBox(QStringLiteral("Timebase"), Panel2);
    RB_System = new QRadioButton(QStringLiteral("Sys"), TimebaseGroup);
    RB_Time = new QRadioButton(QStringLiteral("Time"), TimebaseGroup);
    RB_Ext = new QRadioButton(QStringLiteral("Ext"), TimebaseGroup);
    // Checked before the signals are connected, because RB_SystemClick uses the two clock lists,
    // which are created only further down.
    RB_System->setChecked(true);
    // toggled also fires for the button that goes out, so only the one switched on may act.
    connect(RB_System, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RB_SystemClick();
    });
    connect(RB_Time, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RB_TimeClick();
    });
    connect(RB_Ext, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RB_ExtClick();
    });
    CB_Systemtakt = new QComboBox(TimebaseGroup);
    SetToolTipText(CB_Systemtakt, QStringLiteral("System clock"));
    // StepDivider looks its table up by the index of these entries, and TickDivider does the same
    // for the timer clock, so list and table have to keep the same order.
    CB_Systemtakt->addItems({QStringLiteral("Max"), QStringLiteral("1/2 "), QStringLiteral("1/4"),
                             QStringLiteral("1/10"), QStringLiteral("1/20"), QStringLiteral("1/40"),
                             QStringLiteral("1/100"), QStringLiteral("1/200"), QStringLiteral("1/400"),
                             QStringLiteral("1/1000")});
    CB_TimeBase = new QComboBox(TimebaseGroup);
    SetToolTipText(CB_TimeBase, QStringLiteral("Timer clock"));
    CB_TimeBase->addItems({QStringLiteral("0.05 s"), QStringLiteral("0.1 s"), QStringLiteral("0.2 s"),
                           QStringLiteral("0.5 s"), QStringLiteral("1 s"), QStringLiteral("2 s"),
                           QStringLiteral("5 s")});
    // Set by hand to match the checked Sys button, as its handler has not run.
    CB_TimeBase->setEnabled(false);

    // Created before the traces and therefore beneath them at first; Relayout and CursorPress
    // raise it.
    m_cursorLine = new TCursorLine(P_Display);
    m_cursorLine->hide();

    for (int i = 0; i < kAnalyserChannels; ++i) {
        auto* channel = new TKanalDisplay(P_Display);
        channel->setGeometry(60, 36 * i + 12, 200, 20);
        channel->OnMouse = [this](QMouseEvent* e, TKanalDisplay* sender) {
            // Adding the trace's left edge turns x into a display coordinate, as the display box
            // delivers it. The traces share one left edge, so channel 0 serves for all.
            const int x = int(e->position().x()) + Channels[0]->x();
            (void)sender;
            if (e->type() == QEvent::MouseButtonPress)
                CursorPress(e->button(), x);
            else if (e->type() == QEvent::MouseMove)
                CursorMove(x);
            else
                CursorRelease(e->button());
        };
        Channels[size_t(i)] = channel;
        auto* label = new TLabel_D(P_Display);
        label->FontChange = false;
        label->setGeometry(2, channel->y(), 50, 20);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setText(QStringLiteral("Data ") + QString::number(i));
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(9);
        label->setFont(font);
        label->SetFontColor(channel->TraceColor);
        label->installEventFilter(this);
        Labels[size_t(i)] = label;
    }
    CB_TimeBase->setCurrentIndex(0);
    CB_Systemtakt->setCurrentIndex(0);
    // On this first fill the list has no choice to keep and ends at -1, so index 0 is set right
    // after.
    FillTriggerList();
    SetTriggerIndex(0);
    Print.Zoom = 0.5;
    Print.ZoomPos = 120;
    Print.Centred = true;
    Print.PrinterIndex = -1;
    SetTriggerPositiv(true);
    // This lays out the window, so the panels, channels, labels and cursor line must exist by now.
    SetToolsVisible(true);
    SetAufnahme(false);
}

TMyAnalyser::~TMyAnalyser() = default;

// The table holds one less than the divisor shown in the list: 1/10 at index 3 gives 9, and Max
// gives 0. An index outside the table, such as -1 for no entry, also gives 0.
int TMyAnalyser::StepDivider() const
{
    static constexpr int kDividers[] = {0, 1, 3, 9, 19, 39, 99, 199, 399, 999};
    const int i = CB_Systemtakt->currentIndex();
    return i >= 0 && i < int(std::size(kDividers)) ? kDividers[i] : 0;
}

// Counts in units of 0.05 s: 0.5 s at index 3 gives 10, and 5 s gives 100. An index outside the
// table gives 1, the shortest time.
int TMyAnalyser::TickDivider() const
{
    static constexpr int kDividers[] = {1, 2, 4, 10, 20, 40, 100};
    const int i = CB_TimeBase->currentIndex();
    return i >= 0 && i < int(std::size(kDividers)) ? kDividers[i] : 1;
}

// Three fixed sources come first, so channel n stands at index n + 3. A changed label text shows
// in the list only after this has run.
void TMyAnalyser::FillTriggerList()
{
    // clear() drops the selection, so the index is saved and set again. The number and order of
    // the entries stay the same, so it still means the same source.
    const int keep = TriggerCombo->currentIndex();
    TriggerCombo->clear();
    TriggerCombo->addItem(Lang3Q("Manuell", "Manual", "Manuel"));
    TriggerCombo->addItem(Lang3Q("Schleife", "Loop", "Boucle"));
    TriggerCombo->addItem(Lang3Q("Extern", "External", "Externe"));
    for (const TLabel_D* label : Labels)
        TriggerCombo->addItem(label->text());
    TriggerCombo->setCurrentIndex(keep);
}

void TMyAnalyser::SetAufnahme(bool recording)
{
    Aufnahme = recording;
    // The cast is not checked at run time, so P_Color has to remain the TColorPanel made in the
    // constructor.
    static_cast<TColorPanel*>(P_Color)->SetColour(recording ? kLampRecording : kLampIdle);
    // Stopping empties the bar at once; starting leaves Progress untouched.
    if (!recording) {
        Progress = -1;
        ProgressChanged();
    }
}

// Rounds the length as TProgressBox does, so a step of Progress that does not lengthen the drawn
// bar costs nothing.
void TMyAnalyser::ProgressChanged()
{
    // Only a change of the bar's length is worth a repaint.
    const int shown = Progress < 0 ? -1 : RoundInt(double(PaintBox1->width()) * (Progress + 1) / kAnalyserSamples);
    if (shown != m_progressShown) {
        m_progressShown = shown;
        RequestRepaint(*PaintBox1);
    }
}

void TMyAnalyser::RefreshChannels()
{
    for (TKanalDisplay* channel : Channels)
        RequestRepaint(*channel);
}

void TMyAnalyser::SetTriggerPositiv(bool rising)
{
    TriggerPositiv = rising;
    TriggerBtn->setIcon(EdgeIcon(rising));
}

// Moves the field, the list and the Start button together; Start is there only for index 0, the
// manual source. Setting the list from here does not lead back into this method.
void TMyAnalyser::SetTriggerIndex(int index)
{
    TriggerIndex = index;
    if (TriggerCombo->currentIndex() != index)
        TriggerCombo->setCurrentIndex(index);
    SB_Start->setVisible(index == 0);
}

void TMyAnalyser::SetToolsVisible(bool visible)
{
    ToolsVisible = visible;
    TimebaseGroup->setVisible(visible);
    TriggerGroup->setVisible(visible);
    ToolBtn->setIcon(RecorderGlyph(visible ? TRecorderGlyph::Hide : TRecorderGlyph::Show));
    // The panel has a new width, and the display takes or gives up the difference.
    Relayout();
}

void TMyAnalyser::SetDisplayColor(int32_t colour)
{
    DisplayColor = colour;
    SetPanelColour(P_Display, colour);
}

// Gives the trace and its label the same colour. The channel is used as an index, so it has to lie
// between 0 and kAnalyserChannels - 1.
void TMyAnalyser::SetChannelColor(int channel, int32_t colour)
{
    Channels[size_t(channel)]->TraceColor = colour;
    Labels[size_t(channel)]->SetFontColor(colour);
    Channels[size_t(channel)]->update();
}

void TMyAnalyser::ApplyFill()
{
    for (TKanalDisplay* channel : Channels)
        channel->SetFill(cb_Fill->isChecked());
}

// Each of the three mode handlers leaves enabled only the list of its own mode, and Ext has none.
// Each also ends the recording, which resets the lamp and the bar.
void TMyAnalyser::RB_SystemClick()
{
    CB_Systemtakt->setEnabled(true);
    CB_TimeBase->setEnabled(false);
    SetAufnahme(false);
}

void TMyAnalyser::RB_TimeClick()
{
    CB_Systemtakt->setEnabled(false);
    CB_TimeBase->setEnabled(true);
    SetAufnahme(false);
}

void TMyAnalyser::RB_ExtClick()
{
    CB_Systemtakt->setEnabled(false);
    CB_TimeBase->setEnabled(false);
    SetAufnahme(false);
}

void TMyAnalyser::LayoutPanel()
{
    const int w = ToolsVisible ? kToolsWidth : kToolsHiddenWidth;
    // Sits at the right edge over the full height: in a window 470 wide the open panel starts at
    // 348, the closed one at 443.
    Panel2->setGeometry(width() - w, 0, w, height());
    // The closed panel has no room for a row, so the buttons stand below each other, 24 apart.
    if (ToolsVisible) {
        ToolBtn->move(2, 2);
        PrintBtn->move(26, 2);
        SB_Start->move(50, 2);
    } else {
        ToolBtn->move(2, 2);
        PrintBtn->move(2, 26);
        SB_Start->move(2, 50);
    }
    TriggerGroup->setGeometry(2, 27, 118, 72);
    P_Color->setGeometry(8, 21, 12, 12);
    TriggerBtn->setGeometry(26, 16, 23, 22);
    PaintBox1->setGeometry(54, 23, 60, 7);
    TriggerCombo->setGeometry(6, 43, 106, 22);
    TimebaseGroup->setGeometry(2, 101, 118, 88);
    // Each clock mode beside the list it enables.
    RB_System->setGeometry(4, 18, 48, 20);
    CB_Systemtakt->setGeometry(52, 17, 62, 22);
    RB_Time->setGeometry(4, 42, 48, 20);
    CB_TimeBase->setGeometry(52, 41, 62, 22);
    RB_Ext->setGeometry(4, 66, 48, 20);
}

void TMyAnalyser::Relayout()
{
    // Has to come first, since the display gets the width that the panel leaves.
    LayoutPanel();
    P_Display->setGeometry(0, 0, std::max(0, width() - Panel2->width()), height());
    PB_Display->setGeometry(P_Display->rect());
    // A height of 310 gives (310 - 12) / 12 = 24 for a trace, with the remainder dropped. Traces
    // then stand 24 * 1.5 = 36 apart and start at 12, 48, 84 and so on.
    const int h = (PB_Display->height() - 12) / 12;
    const int w = PB_Display->width() - 60;
    ChannelHeight = h;
    ChannelWidth = w;
    for (int i = 0; i < kAnalyserChannels; ++i) {
        TKanalDisplay* channel = Channels[size_t(i)];
        // A very small window can make w or h negative, so both are held at 0 or more for the
        // widget.
        channel->setGeometry(60, i * RoundInt(h * 15.0 / 10) + 12, std::max(0, w), std::max(0, h));
        // The label starts 4 above the middle of its trace: for a trace at 12 with a height of 24
        // that is 20.
        Labels[size_t(i)]->setGeometry(2, channel->y() + h / 2 - 4, 50, 20);
    }
    m_cursorLine->raise();
}

void TMyAnalyser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // While the window is hidden the layout can wait, because showEvent does it in any case.
    if (isVisible())
        Relayout();
}

void TMyAnalyser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Relayout();
}

bool TMyAnalyser::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the double click from the widget, whose default handling would treat it
    // as another press. Without a callback the event takes its normal way.
    if (event->type() == QEvent::MouseButtonDblClick && OnDisplayDoubleClick) {
        OnDisplayDoubleClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Cursor ----------------------------------------------------------------------------------

void TMyAnalyser::CursorPress(Qt::MouseButton button, int x)
{
    // The left button brings up no cursor, and CursorRelease ignores it as well, so letting it go
    // does not hide a cursor held with another button.
    if (button != Qt::RightButton && button != Qt::MiddleButton)
        return;
    raise();
    // The cursor stays out of the label column: with the traces at 60, a press at 20 puts it at
    // 60.
    CursorX = std::max(x, Channels[0]->x());
    m_cursorLine->setGeometry(CursorX, 0, 1, P_Display->height());
    m_cursorLine->raise();
    m_cursorLine->show();
    CursorShown = true;
}

void TMyAnalyser::CursorMove(int x)
{
    // Moves arrive for the left button too; without a shown cursor they change nothing.
    if (!CursorShown)
        return;
    CursorX = std::max(x, Channels[0]->x());
    m_cursorLine->move(CursorX, 0);
}

void TMyAnalyser::CursorRelease(Qt::MouseButton button)
{
    if (button == Qt::LeftButton || !CursorShown)
        return;
    m_cursorLine->hide();
    CursorShown = false;
}

// --- Printing --------------------------------------------------------------------------------

TPrintJob TMyAnalyser::PrintJob()
{
    // The page callback captures this window, so a job must not outlive it; PrintPreview and
    // PrintNow keep theirs in a local variable.
    TPrintJob job{Print, Headline, Comments, {}, {}};
    job.OnSetupPrinter = OnSetupPrinter;
    job.PaintPage = [this](QPainter& painter, const TPageOptions& o) { PaintPrintPage(painter, o); };
    return job;
}

void TMyAnalyser::PrintPreview()
{
    TPrintJob job = PrintJob();
    RunPrintPreview(this, job);
}

// Builds the same job as the preview, so both paint the page through PaintPrintPage.
bool TMyAnalyser::PrintNow()
{
    TPrintJob job = PrintJob();
    return PrintPageDirect(job);
}

void TMyAnalyser::PaintPrintPage(QPainter& painter, const TPageOptions& o)
{
    // Scaled by the whole window, centred on the display.
    if (!BeginInstrumentPage(painter, o, size(), Print.Origin, P_Display->size()))
        return;
    // From here (0, 0) is the display's top-left corner: the headline goes above it at negative y,
    // the comments below dh.
    const int dw = P_Display->width(), dh = P_Display->height();
    // Headline, narrowed to the display's width.
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    int fontHeight = 12;
    font.setPixelSize(fontHeight);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int headWidth = painter.fontMetrics().horizontalAdvance(o.Headline);
    if (headWidth > dw && headWidth > 0) {
        // Shrinks in proportion: a headline 400 wide over a display of 300 goes from 12 to 12 *
        // 300 / 400 = 9 pixels, and never below 1.
        fontHeight = std::max(1, fontHeight * dw / headWidth);
        font.setPixelSize(fontHeight);
        painter.setFont(font);
    }
    // One and a half font heights above the display, so -18 at the full size of 12. drawText wants
    // the baseline, hence the ascent added below.
    const int headY = -RoundInt(fontHeight * 1.5);
    painter.drawText(QPoint((dw - painter.fontMetrics().horizontalAdvance(o.Headline)) / 2,
                            headY + painter.fontMetrics().ascent()),
                     o.Headline);
    font.setBold(false);
    fontHeight = 10;
    font.setPixelSize(fontHeight);
    painter.setFont(font);
    for (const QString& line : o.Comments) {
        const int lw = painter.fontMetrics().horizontalAdvance(line);
        if (lw > dw && lw > 0) {
            fontHeight = std::max(1, fontHeight * dw / lw);
            font.setPixelSize(fontHeight);
            painter.setFont(font);
        }
    }
    // A loop of its own, because the final size is known only once the last line is measured.
    for (int i = 0; i < o.Comments.size(); ++i)
        painter.drawText(QPoint(0, fontHeight * (i + 1) + dh), o.Comments.at(i));
    // The display frame and its ground.
    const QColor ground = !o.Background ? QColor(Qt::white)
                          : o.BlackWhite ? TColorToQColor(0xC0C0C0)
                                         : TColorToQColor(DisplayColor);
    painter.setPen(Qt::black);
    painter.setBrush(ground);
    // Painted before the channels, as its filled ground would otherwise cover them.
    painter.drawRect(QRect(0, 0, dw, dh));
    painter.setBrush(Qt::NoBrush);
    // The comments may have shrunk the font; the channel labels get 12 pixels regardless.
    font.setPixelSize(12);
    painter.setFont(font);
    for (int i = 0; i < kAnalyserChannels; ++i) {
        const TKanalDisplay* channel = Channels[size_t(i)];
        painter.save();
        // Puts the origin at the trace's corner, so PaintTrace draws from (0, 0) as it does in the
        // widget. The positions are those of the window's last layout.
        painter.translate(channel->pos());
        painter.setPen(o.BlackWhite ? QColor(Qt::black) : TColorToQColor(0xC0C0C0));
        painter.drawRect(QRect(QPoint(-1, -2), QPoint(channel->width() - 3, channel->height())));
        // The last argument prints the traces unfilled, whatever Fill says.
        TKanalDisplay::PaintTrace(painter, channel->Samples, channel->width(), channel->height(),
                                  o.BlackWhite ? QColor(Qt::black) : TColorToQColor(channel->TraceColor), false);
        const TLabel_D* label = Labels[size_t(i)];
        // The label's own colour is used only on the display's ground; on white or in black and
        // white the text is black.
        painter.setPen(o.Background && !o.BlackWhite ? TColorToQColor(label->FontColor) : QColor(Qt::black));
        const int tw = painter.fontMetrics().horizontalAdvance(label->text());
        // Right-aligned, ending 10 before the trace: a text 40 wide starts at -50.
        painter.drawText(QPoint(-tw - 10, painter.fontMetrics().ascent()), label->text());
        painter.restore();
    }
    // The save in the loop is already balanced. This restore has no save of its own in this
    // method, and every path past the BeginInstrumentPage check has to reach it.
    painter.restore();
}
