// The front-panel window: creation, the two modes and their layout, the hint box, grid and
// nudging buttons, the other tool buttons and the window's events. Pages and tabs are in
// FrontPanelPages.cpp, keys and the tool strip in FrontPanelInput.cpp.

#include "frontpanel/FrontPanel.h"

#include "core/board/BoardHooks.h"
#include "core/model/Translator.h"
#include "frontpanel/Design.h"
#include "frontpanel/Sizer.h"
#include "frontpanel/web/WebLink.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/CodeGate.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/NotShownNotice.h"
#include "platform/Paths.h"
#include "platform/Picture.h"
#include "platform/PictureStore.h"
#include "platform/ScreenFit.h"
#include "ui/ColorPicker.h"
#include "ui/Formats.h"
#include "ui/ScrollBoxEx.h"
#include "widgets/FittedText.h"
#include "widgets/PlainText.h"
#include "widgets/SpeedButton.h"
#include "widgets/ToolGlyphs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QTabBar>
#include <QGuiApplication>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

TFrontplatte* g_window = nullptr;

// A button of the edit-mode strip: a flat speed button with a caption, as wide as the widest of
// its captions needs.
TWLXSpeedButton* NewStripButton(QWidget* parent, QLayout* layout, const char* name,
                                std::initializer_list<QString> captions)
{
    auto* button = new TWLXSpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->SetButtonStyle(TWLXUserButtonStyle::ubsFlat);
    button->setText(*captions.begin());
    int width = 0;
    for (const QString& caption : captions)
        width = std::max(width, button->fontMetrics().horizontalAdvance(caption));
    button->setFixedSize(std::max(23, width + 10), 22);
    layout->addWidget(button);
    return button;
}

// A flat tool button of the tool strip with a drawn picture; its hint names it.
TWLXSpeedButton* NewToolButton(QWidget* parent, QLayout* layout, const char* name, TToolGlyph glyph)
{
    auto* button = new TWLXSpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->SetButtonStyle(TWLXUserButtonStyle::ubsFlat);
    button->SetGlyph(ToolGlyph(glyph, 16));
    button->setFixedSize(24, 23);
    layout->addWidget(button);
    return button;
}

// How much of the line, from its start, fills no more than the width: the words that fit, at
// least the first (which the line then cuts); measured word by word, up to the width.
qsizetype WordsThatFit(QStringView line, const QFontMetrics& metrics, int width)
{
    qsizetype fits = 0;
    int used = 0;
    for (qsizetype at = 0; at < line.size();) {
        qsizetype next = line.indexOf(u' ', at + 1);
        if (next < 0)
            next = line.size();
        used += metrics.horizontalAdvance(line.mid(at, next - at).toString());
        if (used > width)
            return fits > 0 ? fits : next;
        fits = next;
        at = next;
    }
    return line.size();
}

} // namespace

// --- Hint box -------------------------------------------------------------------------------------

THintBox::THintBox(QWidget* owner)
    : QWidget(owner)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    setFont(f);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    setEnabled(false);
}

QStringList THintBox::Lines() const
{
    return m_lines;
}

void THintBox::ShowText(const QString& text)
{
    if (text == Text)
        return;
    Text = text;
    // The box shows what its window (the screen, without one) holds of the text: as many lines
    // as its height takes, each as far as its width takes, so that a long hint costs no more
    // than a short one.
    const QFontMetrics metrics(font());
    const QSize room =
        parentWidget() ? parentWidget()->size() - QSize(20, 10) : AvailableScreenArea().size();
    const int most = std::max(1, room.height() / std::max(1, metrics.height()));
    const int width = std::max(1, room.width());
    QStringView rest(text);
    if (rest.indexOf(u'\r') == rest.size() - 1 && !rest.isEmpty())
        rest.chop(1);
    m_lines.clear();
    int w = 0;
    for (bool full = false; !full;) {
        const qsizetype end = rest.indexOf(u'\r');
        QStringView line = rest.left(end < 0 ? rest.size() : end);
        // A line wider than the room goes on in the next, broken between words.
        do {
            const qsizetype taken = WordsThatFit(line, metrics, width);
            const QStringView shown = line.left(taken);
            line = line.mid(taken).trimmed();
            full = m_lines.size() == most - 1 && (!line.isEmpty() || end >= 0);
            m_lines << (full ? QString(QChar(kTextGoesOn)) : FittedLine(shown, metrics, width));
            w = std::max(w, metrics.horizontalAdvance(m_lines.back()));
        } while (!line.isEmpty() && !full);
        if (end < 0)
            break;
        rest = rest.mid(end + 1);
    }
    resize(w + 7, 5 + int(m_lines.size()) * metrics.height());
    update();
}

void THintBox::ShowNear(const QString& text, QPoint cursor)
{
    if (text.isEmpty()) {
        hide();
        return;
    }
    if (Text != text) {
        hide();
        ShowText(text);
        update();
    }
    const int ownerWidth = parentWidget() ? parentWidget()->width() : 0;
    int x = cursor.x();
    if (x + width() > ownerWidth - 10)
        x = ownerWidth - width() - 10;
    move(x, cursor.y() - height() - 5);
    show();
    raise();
}

void THintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(TColorToQColor(clGray));
    painter.setBrush(TColorToQColor(ColorToRGB(clInfoBk)));
    painter.drawRect(0, 0, width() - 2, height() - 2);
    painter.setPen(Qt::black);
    painter.drawLine(2, height() - 1, width() - 1, height() - 1);
    painter.drawLine(width() - 1, height() - 1, width() - 1, 2);
    const QFontMetrics metrics(font());
    int y = 2;
    for (const QString& line : m_lines) {
        painter.drawText(QRect(3, y, width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop, line);
        y += metrics.height();
    }
}

// --- Creation -------------------------------------------------------------------------------------

TFrontplatte::TFrontplatte(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TFrontplatte"));
    TFrontPanelState& state = FPState();

    // The hidden panel lies outside the visible area and never shows.
    Panel1 = new QWidget(this);
    Panel1->setGeometry(-100, -100, 10, 10);
    Panel1->hide();
    HiddenPanel = new QWidget(Panel1);
    HiddenPanel->setObjectName(QStringLiteral("HiddenPanel"));
    state.HiddenPanel = HiddenPanel;
    m_print = TPanelPrintSettings();

    state.FPGrid = 16;
    state.FPGridVisible = false;
    state.FPGridColor = clGray;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildCommands();
    BuildToolStrip();
    layout->addWidget(NewToolPanel);
    ScrollBox = new TScrollBoxEx(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(true);
    layout->addWidget(ScrollBox, 1);
    BuildStatusbar();
    layout->addWidget(Statusbar);
    BuildTabMenu();

    ApplyLanguage();
    m_options = TFrontPanelOptions();
    m_showHints = true;
    m_webServerPath = DefaultWebServerPath();

    state.DesignPanelColor = 14215660;
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, TColorToQColor(state.DesignPanelColor));
    setPalette(pal);

    m_rootDesign = new TDesign(ScrollBox);
    m_rootDesign->OwnerDesign = nullptr;
    m_rootDesign->SetisEditing(true);
    m_rootDesign->CanMoveToOtherPage = true;
    m_rootDesign->PageTabs = TabControl1;
    m_rootDesign->ElementName = m_title;
    state.RootDesignName = m_title;
    m_activeDesign = m_rootDesign;

    ResetPageTabs();

    m_shownDesign = nullptr;
    HintBox = new THintBox(this);
    HintBox->setObjectName(QStringLiteral("HintBox"));

    // A new panel stands at the right, clear of the main window's menu, tools and palette.
    resize(600, 400);
    const QRect area = AvailableScreenArea();
    move(std::max(area.left(), area.right() - 640), area.top() + 120);
    m_savedBounds = WindowBounds();
    m_runMode = true;
    SetRunMode(false);
    ActivateDesign(m_rootDesign);

    EstLoadHook() = [this](const QString& fileName) { LoadEstFile(fileName); };
    m_toolbarMode = 0;
    // Which window the user worked in last, to tell this window's own minimise from its owner's.
    m_appSignals.Connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (focused)
            m_lastFocused = focused;
    });

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, [this] { FollowPointer(); });
    Timer1->start();
    qApp->installEventFilter(this);
    g_window = this;
}

TFrontplatte* Frontplatte()
{
    return g_window;
}

TFrontplatte::~TFrontplatte()
{
    qApp->removeEventFilter(this);
    delete m_webLink;
    m_webLink = nullptr;
    if (g_window == this)
        g_window = nullptr;
    EstLoadHook() = nullptr;
    RestoreShownPage();
    ScrollBox->takeWidget();
    delete m_rootDesign;
    m_rootDesign = nullptr;
    m_activeDesign = nullptr;
    if (FPState().HiddenPanel == HiddenPanel)
        FPState().HiddenPanel = nullptr;
}

void TFrontplatte::BuildCommands()
{
    for (size_t i = 0; i < kPanelCommandCount; ++i) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(kPanelCommandNames[i]));
        m_commands[i] = action;
    }
    using C = TPanelCommand;
    OnCommand(C::LoadSettings, [this] { LoadSettingsFile(); });
    OnCommand(C::SaveSettings, [this] { SaveSettingsFile(); });
    OnCommand(C::Print, [this] { PrintPicture(); });
    OnCommand(C::Copy, [this] { CopyPicture(); });
    OnCommand(C::AppConfig, [this] {
        if (m_events.AppConfigHook)
            m_events.AppConfigHook();
    });
    OnCommand(C::HardwareConfig, [this] {
        if (m_events.HardwareHook)
            m_events.HardwareHook();
    });
    OnCommand(C::Properties, [this] { EditProperties(); });
    OnCommand(C::Hints, [this] { TakeHintSwitch(); });
    OnCommand(C::Help, [this] { ShowHelp(); });
    OnCommand(C::Snap, [this] { ApplySnapping(); });
    const std::pair<C, int> gridSteps[] = {{C::Grid4, 4}, {C::Grid8, 8}, {C::Grid16, 16}, {C::Grid32, 32}};
    for (const auto& [command, step] : gridSteps)
        OnCommand(command, [this, grid = step] { SetGridStep(grid); });
    OnCommand(C::ShowGrid, [this] { ApplyGridShown(); });
    OnCommand(C::GridColor, [this] { PickGridColor(); });
    OnCommand(C::NudgeLeft, [this] { NudgeSelection(-1, 0); });
    OnCommand(C::NudgeUp, [this] { NudgeSelection(0, -1); });
    OnCommand(C::NudgeDown, [this] { NudgeSelection(0, 1); });
    OnCommand(C::NudgeRight, [this] { NudgeSelection(1, 0); });
    const C aligns[] = {C::AlignLeft, C::AlignRight, C::AlignTop, C::AlignBottom,
                        C::AlignHCentres, C::AlignVCentres};
    for (int how = 0; how < 6; ++how)
        OnCommand(aligns[how], [this, how] { AlignSelection(how); });
    OnCommand(C::MovePageLeft, [this] { MoveSelectedPage(-1); });
    OnCommand(C::MovePageRight, [this] { MoveSelectedPage(1); });
    OnCommand(C::NewPage, [this] { AddPage(); });
    OnCommand(C::DeletePage, [this] { DeleteSelectedPage(); });
}

void TFrontplatte::OnCommand(TPanelCommand command, const std::function<void()>& handler)
{
    connect(Command(command), &QAction::triggered, this, handler);
}

void TFrontplatte::LinkButton(QToolButton* button, TPanelCommand command)
{
    QAction* action = Command(command);
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
}

void TFrontplatte::Trigger(TPanelCommand command) const
{
    Command(command)->trigger();
}

void TFrontplatte::BuildToolStrip()
{
    NewToolPanel = new QWidget(this);
    NewToolPanel->setObjectName(QStringLiteral("NewToolPanel"));
    NewToolPanel->setFixedHeight(25);
    NewToolPanel->setMouseTracking(true);
    auto* row = new QHBoxLayout(NewToolPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    TabControl1 = new TPageTabBar(NewToolPanel);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setDrawBase(false);
    TabControl1->setFocusPolicy(Qt::NoFocus);
    TabControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    row->addWidget(TabControl1);
    row->addStretch(1);
    WebAddress = new TPlainLabel(NewToolPanel);
    WebAddress->setObjectName(QStringLiteral("WebAddress"));
    WebAddress->setOpenExternalLinks(true);
    WebAddress->hide();
    row->addWidget(WebAddress);
    row->addSpacing(6);
    ToolBar1 = new QWidget(NewToolPanel);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(0);
    OpenBtn = NewToolButton(ToolBar1, tools, "OpenBtn", TToolGlyph::Open);
    SaveBtn = NewToolButton(ToolBar1, tools, "SaveBtn", TToolGlyph::Save);
    PrintBtn = NewToolButton(ToolBar1, tools, "PrintBtn", TToolGlyph::Print);
    CopyBtn = NewToolButton(ToolBar1, tools, "CopyBtn", TToolGlyph::Copy);
    InternalBtn = NewToolButton(ToolBar1, tools, "InternalBtn", TToolGlyph::AppSettings);
    HWBtn = NewToolButton(ToolBar1, tools, "HWBtn", TToolGlyph::Hardware);
    DlgBtn = NewToolButton(ToolBar1, tools, "DlgBtn", TToolGlyph::PanelSettings);
    TWLXSpeedButton* hints = NewToolButton(ToolBar1, tools, "HintBtn", TToolGlyph::Hints);
    // A toggle: a group of its own whose button may be released.
    hints->SetGroupIndex(1);
    hints->SetAllowAllUp(true);
    hints->SetPressed(true);
    HintBtn = hints;
    HelpBtn = NewToolButton(ToolBar1, tools, "HelpBtn", TToolGlyph::Help);
    row->addWidget(ToolBar1);

    connect(TabControl1, &QTabBar::currentChanged, this, [this](int) { ShowSelectedTab(); });
    connect(TabControl1, &QTabBar::customContextMenuRequested, this, [this](const QPoint& p) {
        if (!m_tabMenuAttached)
            return;
        FPopup->exec(TabControl1->mapToGlobal(p));
    });
    using C = TPanelCommand;
    const std::pair<QToolButton*, C> links[] = {
        {OpenBtn, C::LoadSettings}, {SaveBtn, C::SaveSettings}, {PrintBtn, C::Print},
        {CopyBtn, C::Copy}, {InternalBtn, C::AppConfig}, {HWBtn, C::HardwareConfig},
        {DlgBtn, C::Properties}, {HintBtn, C::Hints}, {HelpBtn, C::Help}};
    for (const auto& [button, command] : links)
        LinkButton(button, command);
}

void TFrontplatte::BuildStatusbar()
{
    Statusbar = new QWidget(this);
    Statusbar->setObjectName(QStringLiteral("Statusbar"));
    Statusbar->setFixedHeight(24);
    Statusbar->setMouseTracking(true);
    auto* row = new QHBoxLayout(Statusbar);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(1);
    auto add = [this, row](const char* name, std::initializer_list<QString> captions) {
        return NewStripButton(Statusbar, row, name, captions);
    };
    // Snapping and grid shown are toggles (groups of their own whose button may be released);
    // the four sizes latch in one group.
    enum { kSnapGroup = 1, kSizeGroup = 2, kShowGroup = 3 };
    TWLXSpeedButton* snap = add("SB_Raster", {QStringLiteral("Raster"), QStringLiteral("Grid"),
                                              QStringLiteral("Grille")});
    snap->SetGroupIndex(kSnapGroup);
    snap->SetAllowAllUp(true);
    snap->SetPressed(true);
    SB_Raster = snap;
    const std::pair<QToolButton**, int> gridButtons[] = {{&SB_R4, 4}, {&SB_R8, 8}, {&SB_R16, 16}, {&SB_R32, 32}};
    for (const auto& [field, tag] : gridButtons) {
        const QByteArray name = "SB_R" + QByteArray::number(tag);
        TWLXSpeedButton* button = add(name.constData(), {QString::number(tag)});
        button->SetGroupIndex(kSizeGroup);
        *field = button;
    }
    SB_R16->setChecked(true);
    TWLXSpeedButton* show = add("SB_ZeichneRaster", {QStringLiteral("V")});
    show->SetGroupIndex(kShowGroup);
    show->SetAllowAllUp(true);
    SB_ZeichneRaster = show;
    row->addSpacing(8);
    SB_Left = add("SB_Left", {QStringLiteral("←")});
    SB_Up = add("SB_Up", {QStringLiteral("↑")});
    SB_Down = add("SB_Down", {QStringLiteral("↓")});
    SB_Right = add("SB_Right", {QStringLiteral("→")});
    row->addSpacing(8);
    ar_Links_Btn = add("ar_Links_Btn", {QStringLiteral("|◂")});
    ar_Rechts_Btn = add("ar_Rechts_Btn", {QStringLiteral("▸|")});
    ar_Oben_Btn = add("ar_Oben_Btn", {QStringLiteral("▴")});
    ar_Unten_Btn = add("ar_Unten_Btn", {QStringLiteral("▾")});
    SpeedButton3 = add("SpeedButton3", {QStringLiteral("↔")});
    SpeedButton4 = add("SpeedButton4", {QStringLiteral("↕")});
    row->addSpacing(8);
    // Its face shows the grid colour; the raised frame sets it off from the strip.
    GridColorBtn = new TWLXSpeedButton(Statusbar);
    GridColorBtn->setObjectName(QStringLiteral("GridColorBtn"));
    GridColorBtn->setFixedSize(23, 22);
    row->addWidget(GridColorBtn);
    ShowGridColor(clGray);
    row->addStretch(1);

    using C = TPanelCommand;
    const std::pair<QToolButton*, C> links[] = {
        {SB_Raster, C::Snap}, {SB_R4, C::Grid4}, {SB_R8, C::Grid8}, {SB_R16, C::Grid16},
        {SB_R32, C::Grid32}, {SB_ZeichneRaster, C::ShowGrid}, {GridColorBtn, C::GridColor},
        {SB_Left, C::NudgeLeft}, {SB_Up, C::NudgeUp}, {SB_Down, C::NudgeDown},
        {SB_Right, C::NudgeRight}, {ar_Links_Btn, C::AlignLeft}, {ar_Rechts_Btn, C::AlignRight},
        {ar_Oben_Btn, C::AlignTop}, {ar_Unten_Btn, C::AlignBottom},
        {SpeedButton3, C::AlignHCentres}, {SpeedButton4, C::AlignVCentres}};
    for (const auto& [button, command] : links)
        LinkButton(button, command);
}

void TFrontplatte::BuildTabMenu()
{
    // The items' texts come with the language.
    FPopup = new QMenu(this);
    FPopup->setObjectName(QStringLiteral("FPopup"));
    connect(FPopup, &QMenu::aboutToShow, this, [this] { UpdateTabMenu(); });
    FPopup->addAction(Command(TPanelCommand::Properties));
    FPopup->addSeparator();
    FPopup->addAction(Command(TPanelCommand::MovePageLeft));
    FPopup->addAction(Command(TPanelCommand::MovePageRight));
    FPopup->addSeparator();
    FPopup->addAction(Command(TPanelCommand::NewPage));
    FPopup->addSeparator();
    FPopup->addAction(Command(TPanelCommand::DeletePage));
}

// --- Modes ----------------------------------------------------------------------------------------

bool TFrontplatte::EditLayout() const
{
    return !m_runMode && !Ctx().RuntimeMode;
}

void TFrontplatte::SetRunMode(bool run)
{
    HintMessage(QString());
    if (!run)
        TDesign::RepaintAfterRunMode = true;
    // A run gives back the window state of edit mode: a window maximised at the start comes
    // back maximised.
    if (run && !m_runMode)
        m_maximizedBeforeRun = isMaximized();
    const bool backFromRun = !run && m_runMode;
    m_runMode = run;
    // The elements' tips show whenever the pointer rests on one, not only while the panel is
    // the active window (the hint option still decides, see eventFilter).
    setAttribute(Qt::WA_AlwaysShowToolTips, !EditLayout());
    ApplyModeLayout(backFromRun && m_maximizedBeforeRun);
    if (m_activeDesign)
        m_activeDesign->RefreshTransparency(this);
    m_tabMenuAttached = !run && !Ctx().RuntimeMode;
    m_tokenMisses = 25;
    RaiseRunNotices();  // the new frame may have come up over them
}

TBorderStyle TFrontplatte::BorderStyleForMode() const
{
    const bool edit = EditLayout();
    const bool runtime = Ctx().RuntimeMode;
    TBorderStyle b;
    b.Style = (edit || (m_runMode && m_options.Skalierbar)) ? bsSizeable : bsSingle;
    if (m_options.ToolTitel && (m_options.Skalierbar || edit))
        b.Style = bsSizeToolWin;
    if (m_options.ToolTitel && !m_options.Skalierbar && (m_runMode || runtime))
        b.Style = bsToolWindow;
    if (m_options.FullScreen && (runtime || m_runMode))
        b.Style = bsNone;
    b.MinMaxButtons = (m_options.Skalierbar && !m_options.FullScreen) || edit;
    return b;
}

void TFrontplatte::ApplyBorderStyle(const TBorderStyle& border)
{
    m_border = border;
    if (!isWindow())
        return;  // embedded (tests may place the window inside another widget)
    // A tool window of its owner stays above it; otherwise only a small caption makes one.
    const bool tool = border.Style == bsToolWindow || border.Style == bsSizeToolWin || m_owner;
    Qt::WindowFlags flags = (tool ? Qt::Tool : Qt::Window) | Qt::CustomizeWindowHint
                            | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                            | Qt::WindowCloseButtonHint;
    if (border.Style == bsNone)
        flags = (tool ? Qt::Tool : Qt::Window) | Qt::FramelessWindowHint;
    if (border.MinMaxButtons && border.Style != bsNone)
        flags |= Qt::WindowMinMaxButtonsHint;
    if (flags != windowFlags()) {
        if (QWindow* window = windowHandle()) {
            // Changed on the window as it is: a window made anew is placed again by the window
            // manager, which puts its client area where its frame was, a title bar higher at
            // each run start.
            overrideWindowFlags(flags);
            window->setFlags(flags);
        } else {
            setWindowFlags(flags);
        }
    }
    const bool sizeable = border.Style == bsSizeable || border.Style == bsSizeToolWin
                          || border.Style == bsNone;
    if (sizeable) {
        ReleaseFixedSize();
        KeepLayoutLeastSize();
    }
}

void TFrontplatte::KeepLayoutLeastSize()
{
    // Released to 0 x 0, a shown window keeps no least size until its layout next changes (the
    // settings dialog's OK changes none), and a drag by the frame shrinks it to a line. A
    // hidden one gets it as it is shown.
    if (QLayout* rows = layout(); rows && isVisible()) {
        rows->invalidate();
        rows->activate();
    }
}

void TFrontplatte::ReleaseFixedSize()
{
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TFrontplatte::SetWindowBounds(const QRect& bounds)
{
    const bool fixed = minimumSize() == maximumSize();
    ReleaseFixedSize();
    // Left and top place the window with its frame, so that the title bar stays on the
    // screen; the size is the client area's. A shown window is placed through its frame as
    // the window system knows it: the widget's own idea of the frame is stale for a while
    // after the border style changed, and the window would land a title bar off each time.
    resize(bounds.size());
    if (QWindow* window = windowHandle(); window && isVisible() && isWindow()) {
        window->setFramePosition(bounds.topLeft());
    } else {
        move(bounds.topLeft());
        // Under X11 a window manager adds the frame only as a window is shown: a hidden window
        // placed by the widget alone gets its client area where the frame belongs, a title
        // bar lower at each program start, and the place read back with the frame creeps up
        // by that much. There the window system is told to place the frame.
        if (isWindow() && QGuiApplication::platformName() == QLatin1String("xcb")) {
            winId();
            windowHandle()->setFramePosition(bounds.topLeft());
        }
    }
    if (fixed)
        setFixedSize(size());
    m_placedFrame = bounds.topLeft();
    m_placedFromClient = geometry().topLeft();
}

QRect TFrontplatte::WindowBounds() const
{
    if (const QWindow* window = windowHandle(); window && isVisible() && isWindow()) {
        // Until the window system has moved a shown window, its frame is reported where the
        // window was, less the frame's width: a save or an on-screen check right after an open
        // took that for the window's place.
        if (m_placedFrame && geometry().topLeft() == m_placedFromClient)
            return QRect(*m_placedFrame, size());
        return QRect(window->framePosition(), size());
    }
    return QRect(pos(), size());
}

void TFrontplatte::BringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    RaiseRunNotices();  // a box of the run that waits stays in sight
}

void TFrontplatte::SetToolWindowOf(QWidget* owner)
{
    m_owner = owner;
    ApplyBorderStyle(m_border);
    if (!owner || !isWindow())
        return;
    // The relation reaches the window system as the window is shown: both must exist by then.
    owner->winId();
    winId();
    if (windowHandle() && owner->windowHandle())
        windowHandle()->setTransientParent(owner->windowHandle());
}

void TFrontplatte::ApplyModeLayout(bool maximized)
{
    const bool edit = EditLayout();
    const TBorderStyle border = BorderStyleForMode();
    if ((!m_options.FullScreen && m_border.Style == bsNone) || edit) {
        ApplyBorderStyle(border);
        // A maximised window keeps its normal place for later: the bounds saved at the run's
        // start are the maximised ones.
        const bool keepMaximized = maximized && edit;
        setWindowState(keepMaximized ? Qt::WindowMaximized : Qt::WindowNoState);
        if (!keepMaximized && !m_options.AutoSave && m_savedBounds.isValid())
            SetWindowBounds(m_savedBounds);
    }
    ApplyBorderStyle(border);
    if (border.Style == bsNone)
        setWindowState(Qt::WindowMaximized);
    else if (isMaximized()) {
        ReleaseFixedSize();  // a fixed size makes the window manager drop the maximised state
        KeepLayoutLeastSize();
    }
    else if (border.Style != bsSizeable && border.Style != bsSizeToolWin)
        setFixedSize(size());

    NewToolPanel->show();
    OpenBtn->setVisible(m_options.OpenBtn && m_runMode);
    SaveBtn->setVisible(m_options.SaveBtn && m_runMode);
    HintBtn->setVisible(m_options.HintBtn && m_runMode);
    DlgBtn->setVisible(m_options.DlgBtn || edit);
    HelpBtn->setVisible(m_options.HelpBtn || edit);
    HWBtn->setVisible(m_options.HWBtn || edit);
    PrintBtn->setVisible(m_options.PrintBtn || edit);
    CopyBtn->setVisible(m_options.CopyBtn || edit);
    InternalBtn->setVisible(m_options.InternalBtn || edit);
    Statusbar->setVisible(edit);
    SetDesignEditing(edit, m_rootDesign);
    if (m_rootDesign && m_rootDesign != m_shownDesign)
        m_rootDesign->move(m_rootDesign->x(), 0);
}

bool TFrontplatte::ToolbarHasButtons() const
{
    const QToolButton* buttons[] = {OpenBtn, SaveBtn, PrintBtn, CopyBtn, InternalBtn,
                                    HWBtn,   DlgBtn,  HintBtn,  HelpBtn};
    const bool any = std::any_of(std::begin(buttons), std::end(buttons),
                                 [](const QToolButton* b) { return !b->isHidden(); });
    return (any || !TabControl1->isHidden()) && m_shownDesign == m_rootDesign && m_runMode;
}

void TFrontplatte::SetDesignEditing(bool edit, TDesign* page)
{
    if (!page)
        return;
    for (TFP_Element* e : page->Elements)
        if (auto* nested = dynamic_cast<TDesign*>(e)) {
            nested->SetElementEnabled(!edit);
            SetDesignEditing(edit, nested);
        }
    page->SetisEditing(edit);
    // Pages other than the shown one take no input of their own in edit mode: a click on them
    // reaches the page beneath, which selects them.
    page->SetElementEnabled(!edit || page == m_shownDesign);
}

// --- Hint box -------------------------------------------------------------------------------------

void TFrontplatte::HintMessage(const QString& text)
{
    HintMessage(text, mapFromGlobal(QCursor::pos()));
}

void TFrontplatte::HintMessage(const QString& text, QPoint cursor)
{
    HintBox->ShowNear(text, cursor);
}

// --- Grid and nudging -----------------------------------------------------------------------------

void TFrontplatte::SetGridStep(int grid)
{
    FPState().FPGrid = grid;
    if (m_activeDesign) {
        m_activeDesign->update();
        m_activeDesign->RefreshTransparency(this);
    }
}

int TFrontplatte::PageCount() const
{
    return TabControl1->count();
}

void TFrontplatte::ResetPageTabs()
{
    const QSignalBlocker block(TabControl1);
    TabControl1->SetTabs({TDesign::PageCaption(0)});
    TabControl1->setCurrentIndex(0);
}

void TFrontplatte::ShowToolStrip(bool show)
{
    NewToolPanel->setVisible(show);
}

void TFrontplatte::ShowGrid(bool visible)
{
    SB_ZeichneRaster->setChecked(visible);
}

std::array<std::pair<QToolButton*, int>, 4> TFrontplatte::GridStepButtons() const
{
    return {{{SB_R4, 4}, {SB_R8, 8}, {SB_R16, 16}, {SB_R32, 32}}};
}

void TFrontplatte::ApplyGridStep(int32_t grid)
{
    for (const auto& [button, step] : GridStepButtons()) {
        if (step == grid) {
            button->setChecked(true);
            SetGridStep(grid);
            return;
        }
    }
    SB_Raster->setChecked(false);
    ApplySnapping();
}

void TFrontplatte::ApplySnapping()
{
    const bool on = SB_Raster->isChecked();
    for (TPanelCommand step : {TPanelCommand::Grid4, TPanelCommand::Grid8, TPanelCommand::Grid16,
                               TPanelCommand::Grid32, TPanelCommand::ShowGrid})
        Command(step)->setEnabled(on);
    if (!on) {
        FPState().FPGrid = 1;
        return;
    }
    for (const auto& [button, step] : GridStepButtons())
        if (button->isChecked())
            SetGridStep(step);
}

void TFrontplatte::ApplyGridShown()
{
    FPState().FPGridVisible = SB_ZeichneRaster->isChecked();
    if (m_activeDesign) {
        m_activeDesign->update();
        m_activeDesign->RefreshTransparency(this);
    }
}

void TFrontplatte::PickGridColor()
{
    const int32_t color = PickColor(GridColorBtn->Color());
    ShowGridColor(color);
    FPState().FPGridColor = color;
    if (m_activeDesign) {
        m_activeDesign->update();
        m_activeDesign->RefreshTransparency(this);
    }
}

void TFrontplatte::ShowGridColor(int32_t color)
{
    GridColorBtn->SetColor(color);
}

void TFrontplatte::NudgeSelection(int dx, int dy)
{
    if (!m_activeDesign || m_activeDesign->Sizers.empty())
        return;
    const int g = FPState().FPGrid;
    m_activeDesign->MoveSelectionBy(dx * g, dy * g);
}

void TFrontplatte::AlignSelection(int how)
{
    if (m_activeDesign)
        m_activeDesign->AlignSelection(how);
}

// --- Other tool buttons ---------------------------------------------------------------------------

void TFrontplatte::ShowHelp()
{
    if (!m_runMode) {
        OpenHelpTopic(5000);
        return;
    }
    if (!m_helpFile.isEmpty()) {
        QString name = m_helpFile;
        name.replace(u'\\', u'/');
        const QString local = ProgramPath(QFileInfo(name).fileName());
        if (QFileInfo::exists(local))
            m_helpFile = local;
    }
    if (!m_helpFile.isEmpty())
        OpenWithDesktop(QUrl::fromLocalFile(ResolvePath(m_helpFile)));
}

void TFrontplatte::TakeHintSwitch()
{
    m_showHints = HintBtn->isChecked();
}

void TFrontplatte::SetIcon(const QString& file, bool chosen)
{
    m_iconFile = file;
    m_iconAsked = file;
    ShowIcon(chosen ? file : QString());
}

void TFrontplatte::ShowIcon(const QString& chosenName)
{
    const QString name = m_iconAsked;
    if (!name.isEmpty()) {
        // Found and decoded away from the window (a file of its name in the program's folder
        // first, else the file as named), each size an icon file brings, so that title bar and
        // task bar take their own; the icon shown so far stays until it comes.
        TPictureSource source(name, TPictureUse::Icon);
        source.Where = Ctx().ProgramFolder;
        source.Locate = [program = source.Where](const QString& stored) {
            const QString asStored = ResolvePath(stored);
            return TPlaces{{ResolvePath(StoredFileName(stored), program), asStored}, asStored};
        };
        const TFilePicture found = PictureStore().Find(source, this, [this, name, chosenName] {
            if (m_iconAsked == name)
                ShowIcon(chosenName);
        });
        if (found.State == TPictureState::Coming)
            return;
        if (found.State == TPictureState::Shown) {
            setWindowIcon(found.Icon);
            m_iconFile = found.File;
            return;
        }
        // Where the icon was just chosen, told in a box of its own, with the name as given.
        if (!chosenName.isEmpty()) {
            MessageDlg(PictureNotShownText(QDir::toNativeSeparators(chosenName), found.Why), mtWarning, mbOK);
        } else {
            const QString text = PictureNotShownText(QDir::toNativeSeparators(found.File), found.Why);
            TellNotShownOnce(text, text);
        }
    }
    setWindowIcon(QApplication::windowIcon());
    m_iconFile.clear();
}

// --- Web link -------------------------------------------------------------------------------------

QString TFrontplatte::DefaultWebServerPath()
{
    return Ctx().ProgramFolder + QStringLiteral("TvWebServer\\TvWebServer10.exe");
}

void TFrontplatte::StartWebServer()
{
    if (m_publishMode == 0)
        return;
    // Only this program's own server beside it, in the editor as in a compiled program. The
    // path a project stores is never started: opening a project from elsewhere would start
    // whatever program it names.
    const QString local = Ctx().ProgramFolder + QStringLiteral("tvwebserver");
    const QString program = QFileInfo(local).isFile() ? local : QString();
    StopWebServer();
    m_webLink = new TWebLink(this, program);
    m_webLink->Start();
}

void TFrontplatte::ShowWebAddress(const QString& url)
{
    WebAddress->setVisible(!url.isEmpty());
    if (url.isEmpty())
        return;
    SetRichText(WebAddress, QStringLiteral("%1 <a href=\"%2\">%2</a>"),
                {Lang3Q("Im Browser:", "In the browser:", "Dans le navigateur :"), url});
    SetToolTipText(WebAddress, Lang3Q("Die veröffentlichte Frontplatte im Browser öffnen",
                                      "Open the published front panel in the browser",
                                      "Ouvrir le panneau publié dans le navigateur"));
}

void TFrontplatte::StopWebServer()
{
    ShowWebAddress(QString());
    if (!m_webLink)
        return;
    m_webLink->Close();
    m_webLink->deleteLater();
    m_webLink = nullptr;
}

void TFrontplatte::CheckToken(const QString& line)
{
    if (line == QLatin1String(kWebPageToken))
        return;
    if (m_tokenMisses > 0)
        --m_tokenMisses;
    else
        StopWebServer();
}

void TFrontplatte::SetPublishMode(int32_t mode)
{
    m_publishMode = mode;
    if (mode == 2 || (mode == 1 && m_runMode))
        StartWebServer();
    else
        StopWebServer();
}

// --- Window events --------------------------------------------------------------------------------

void TFrontplatte::closeEvent(QCloseEvent* event)
{
    if (Ctx().RuntimeMode) {
        event->ignore();
        if (m_events.CloseHook)
            m_events.CloseHook();
        return;
    }
    if (m_runMode) {
        event->ignore();
        if (m_events.StopHook)
            m_events.StopHook();
        return;
    }
    event->accept();
}

void TFrontplatte::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_activeDesign == m_rootDesign)
        ShowSelectedTab();
    m_justShown = true;
}

void TFrontplatte::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_activeDesign)
        return;
    if (Ctx().RuntimeMode && m_justShown) {
        m_justShown = false;
        m_activeDesign->RefreshTransparency(this);
    }
    m_activeDesign->TransparencyPending = true;
}

bool TFrontplatte::event(QEvent* event)
{
    // Without an icon of its own the window shows the program's, also one that comes later.
    if (event->type() == QEvent::ApplicationWindowIconChange && m_iconFile.isEmpty())
        setWindowIcon(QApplication::windowIcon());
    return QWidget::event(event);
}

void TFrontplatte::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_activeDesign)
        m_activeDesign->RefreshTransparency(this);
    if (event->type() == QEvent::WindowStateChange && m_owner && isMinimized() &&
        m_lastFocused && m_lastFocused == windowHandle())
        QTimer::singleShot(0, this, &TFrontplatte::MinimiseIntoOwner);
}

void TFrontplatte::MinimiseIntoOwner()
{
    // A window manager may minimise a tool window's owner with it (openbox minimises the whole
    // group), and where no task bar shows the owner nothing brings either back: every window
    // of the program is gone while a run goes on. Minimised on its own, the front panel goes
    // into the main window instead: it hides (the main window's front-panel button and command
    // bring it back) and the main window stays. Minimised with its owner, it comes back with it.
    if (!m_owner || !isMinimized() || !isVisible())
        return;
    hide();
    if (m_owner->isMinimized())
        m_owner->setWindowState(m_owner->windowState() & ~Qt::WindowMinimized);
}
