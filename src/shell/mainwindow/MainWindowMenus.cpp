// The main window's controls: main menu (laid out from the command groups' items), tool bar
// with its drawn tool buttons, mode and run buttons, palette area, board area with its tabs.

#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/commands/EditCommands.h"
#include "shell/mainwindow/commands/PaletteCommands.h"

#include "core/circuit/Makro.h"
#include "core/board/Platine.h"
#include "core/editing/BoardEditor.h"
#include "shell/boardview/BoardView.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/mainwindow/SimulationControl.h"
#include "frontpanel/FrontPanel.h"
#include "platform/Colors.h"
#include "ui/WidgetHelpers.h"
#include "widgets/PlainText.h"
#include "widgets/SpeedButton.h"
#include "widgets/BrowseEdit.h"
#include "widgets/ImageListBox.h"
#include "widgets/ToolGlyphs.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* NewButton(QWidget* parent, const char* name, bool checkable)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(32, 28);
    return button;
}

} // namespace

QAction* TForm1::ActionByName(const QString& name) const
{
    const std::optional<TCommand> command = CommandNamed(name);
    return command ? Action(*command) : nullptr;
}

QToolButton* TForm1::ButtonByName(const QString& name) const
{
    return m_buttons.value(name);
}

void TForm1::BuildMenus()
{
    using C = TCommand;
    // The command groups set up the items; the menus lay them out.
    auto items = [this](QMenu* menu, std::initializer_list<TCommand> commands) {
        for (TCommand command : commands)
            menu->addAction(Action(command));
    };
    auto menu = [this](const char* name) {
        QMenu* m = menuBar()->addMenu(QString());
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    Datei1 = menu("Datei1");
    items(Datei1, {C::New, C::Open, C::Save, C::SaveAs});
    Datei1->addSeparator();
    items(Datei1, {C::Examples});
    Datei1->addSeparator();
    items(Datei1, {C::ImportMacro, C::SaveAsMacro});
    Datei1->addSeparator();
    items(Datei1, {C::Print});
    N3 = Datei1->addSeparator();
    N3->setObjectName(QStringLiteral("N3"));
    items(Datei1, {C::Compile});
    HistoryTrenner = Datei1->addSeparator();
    HistoryTrenner->setObjectName(QStringLiteral("HistoryTrenner"));
    for (TCommand history : kHistoryCommands)
        Datei1->addAction(Action(history));
    HistoryTrenner->setVisible(false);
    Datei1->addSeparator();
    items(Datei1, {C::Quit});
    N3->setVisible(false);

    Bearbeiten1 = menu("Bearbeiten1");
    items(Bearbeiten1, {C::Cut, C::Copy, C::Paste, C::Duplicate});
    Bearbeiten1->addSeparator();
    items(Bearbeiten1, {C::SelectAll, C::CleanUp, C::Delete});
    Bearbeiten1->addSeparator();
    items(Bearbeiten1, {C::ToFront, C::ToBack});

    Frontplatte1 = menu("Frontplatte1");
    items(Frontplatte1, {C::PanelProperties, C::NewPanel, C::DeletePanel});
    Frontplatte1->addSeparator();
    items(Frontplatte1, {C::ShowPanel});
    Frontplatte1->addSeparator();
    items(Frontplatte1, {C::PrintPanel, C::CopyPanel});

    items(menu("Konfiguration1"), {C::AppConfig, C::HardwareConfig, C::ComPorts});

    Option = menu("Option");
    items(Option, {C::Grid, C::Hints});
    Option->addSeparator();
    items(Option, {C::PartsList});

    Fenster1 = menu("Fenster1");
    items(Fenster1, {C::NextTab, C::CloseMacroTab});

    Hilfe1 = menu("Hilfe1");
    Hilfe1->setTitle(QStringLiteral("&?"));
    items(Hilfe1, {C::HelpIndex, C::SupportedHardware});
    Hilfe1->addSeparator();
    items(Hilfe1, {C::InternetUpdate, C::InternetForum});
    Hilfe1->addSeparator();
    items(Hilfe1, {C::About});

    // Palette categories (filled by the palette) and the quick find's and macro palette's
    // pop-up items.
    BiboMenu = Named(new QMenu(this), "BiboMenu");
    for (TCommand command : {C::PaletteControls, C::PaletteLogic, C::PaletteAnalog,
                             C::PaletteMisc, C::PaletteHardware}) {
        QAction* action = Action(command);
        auto* group = new QMenu(BiboMenu);
        group->setObjectName(action->objectName());
        action->setMenu(group);
        BiboMenu->addAction(action);
    }
    BiboMenu->addSeparator();
    items(BiboMenu, {C::MacroPalette});
    BiboMenu->addSeparator();
    items(BiboMenu, {C::DeleteMacro});
    auto* searchMenu = Named(new QMenu(this), "SearchMenu");
    items(searchMenu, {C::SearchAdd});

    // The component pop-up shares the edit menu's items.
    BauteilMenu = Named(new QMenu(this), "BauteilMenu");
    items(BauteilMenu, {C::Properties, C::ComponentHelp, C::MakerInfo});
    BauteilMenu->addSeparator();
    items(BauteilMenu, {C::Cut, C::Copy, C::Paste, C::Duplicate, C::Delete});
    BauteilMenu->addSeparator();
    items(BauteilMenu, {C::ToFront, C::ToBack, C::Mirror, C::EditMacro});
    // The pop-up lists its items without their keys, which the edit menu shows.
    for (QAction* action : BauteilMenu->actions())
        action->setShortcutVisibleInContextMenu(false);
}

void TForm1::BuildToolBar()
{
    ToolBar1 = Named(new QToolBar(this), "ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(20, 20));
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    using G = TToolGlyph;
    using C = TCommand;
    struct TToolDef {
        const char* Name;
        TToolGlyph Glyph;
        bool Separator;  // a gap before the button
        bool Checkable;
        std::optional<TCommand> Command;  // the item whose command, hint and state it takes
    };
    static const TToolDef kTools[] = {
        {"ToolButton1", G::New, false, false, C::New},
        {"ToolButton2", G::Open, false, false, C::Open},
        {"ToolButton3", G::Save, false, false, C::Save},
        {"ToolButton4", G::Print, false, false, {}},
        {"ToolButton6", G::Cut, true, false, C::Cut},
        {"ToolButton7", G::Copy, false, false, C::Copy},
        {"ToolButton8", G::Paste, false, false, C::Paste},
        {"ToolButton12", G::Duplicate, false, false, C::Duplicate},
        {"ToolButton9", G::Delete, false, false, C::Delete},
        {"ToolButton15", G::Text, true, false, {}},
        {"SB_Raster", G::Grid, false, true, {}},
        {"ToolButton17", G::PartsList, false, false, C::PartsList},
        {"tb_ZoomPlus", G::ZoomIn, true, false, {}},
        {"tb_ZoomMinus", G::ZoomOut, false, false, {}},
        {"tb_ZoomAll", G::ZoomPage, false, false, {}},
        {"tb_ZoomObjects", G::ZoomObjects, false, false, {}},
        {"tb_ZoomMarked", G::ZoomMarked, false, false, {}},
        {"tb_Frontplatte", G::FrontPanel, true, false, {}},
        {"tb_Config", G::AppSettings, false, false, C::AppConfig},
        {"tb_ConfigHW", G::Hardware, false, false, C::HardwareConfig},
        {"tb_Compile", G::Compile, true, false, {}},
    };
    int toggleGroup = 100;   // each toggle is a group of its own whose button may be released
    for (const TToolDef& def : kTools) {
        if (def.Separator)
            ToolBar1->addSeparator();
        auto* button = Named(new TWLXSpeedButton(ToolBar1), def.Name);
        button->SetButtonStyle(TWLXUserButtonStyle::ubsFlat);
        button->SetColor(QColorToTColor(ToolBar1->palette().color(QPalette::Window)));
        button->SetGlyph(ToolGlyph(def.Glyph, 20));
        button->setFixedSize(28, 27);
        if (def.Checkable) {
            button->SetGroupIndex(++toggleGroup);
            button->SetAllowAllUp(true);
        }
        if (def.Command) {
            // The item's text stays off the button, which shows its own picture only.
            button->SetUseCaption(false);
            button->ImageLocked = true;
            button->SetAction(Action(*def.Command));
        }
        QAction* holder = ToolBar1->addWidget(button);
        if (button->objectName() == QStringLiteral("tb_Compile"))
            m_compileTool = holder;
        m_buttons.insert(button->objectName(), button);
    }
    // Hints that no language changes.
    SetToolTipText(m_buttons.value(QStringLiteral("tb_ZoomPlus")), QStringLiteral("Zoom (plus)"));
    SetToolTipText(m_buttons.value(QStringLiteral("tb_ZoomMinus")), QStringLiteral("Zoom (minus)"));
    SB_Raster = m_buttons.value(QStringLiteral("SB_Raster"));
    m_compileTool->setVisible(false);

    // Right end of the strip: speed box and step-rate label.
    auto* spacer = new QWidget(ToolBar1);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar1->addWidget(spacer);
    cbSpeed = Named(new QComboBox(ToolBar1), "cbSpeed");
    cbSpeed->addItems({QStringLiteral("Fast"), QStringLiteral("Slow")});
    SetToolTipText(cbSpeed, QStringLiteral("Speed"));
    ToolBar1->addWidget(cbSpeed);
    Status = Named(new TPlainLabel(QStringLiteral("---"), ToolBar1), "Status");
    SetToolTipText(Status, QStringLiteral("Freq."));
    Status->setMinimumWidth(80);
    Status->setAlignment(Qt::AlignCenter);
    ToolBar1->addWidget(Status);
}

void TForm1::BuildModePanel()
{
    Panel7 = Named(new QWidget(this), "Panel7");
    Panel7->setFixedWidth(40);
    auto* layout = new QVBoxLayout(Panel7);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    // group: 0 a plain button; a latching group shares its index; a toggle (allUp) has its own.
    auto add = [this, layout](const char* name, TToolGlyph glyph, int group, bool allUp) {
        auto* button = Named(new TWLXSpeedButton(Panel7), name);
        button->SetButtonStyle(TWLXUserButtonStyle::ubsFlat);
        button->SetColor(QColorToTColor(Panel7->palette().color(QPalette::Window)));
        button->SetGlyph(ToolGlyph(glyph, 20));
        button->setFixedSize(32, 28);
        button->SetGroupIndex(group);
        button->SetAllowAllUp(allUp);
        layout->addWidget(button);
        m_buttons.insert(button->objectName(), button);
        return button;
    };
    StandardBtn = add("StandardBtn", TToolGlyph::Pointer, 1, false);
    StandardBtn->setProperty("Tag", 1);
    LineBtn = add("LineBtn", TToolGlyph::Wire, 1, false);
    LineBtn->setProperty("Tag", 3);
    ZoomBtn = add("ZoomBtn", TToolGlyph::Zoom, 1, false);
    ZoomBtn->setProperty("Tag", 2);
    layout->addSpacing(8);
    SB_Start = add("SB_Start", TToolGlyph::Start, 22, false);
    SB_Stop = add("SB_Stop", TToolGlyph::Stop, 22, false);
    layout->addSpacing(8);
    SB_HILO = add("SB_HILO", TToolGlyph::WireStatus, 23, true);
    SB_Status = add("SB_Status", TToolGlyph::PinStatus, 24, true);
    layout->addSpacing(8);
    add("SB_Front", TToolGlyph::FrontPanel, 0, false);
    HintBtn = add("HintBtn", TToolGlyph::Hints, 25, true);
    layout->addStretch(1);
    CloseBibo = add("CloseBibo", TToolGlyph::Library, 26, true);
    static_cast<TWLXSpeedButton*>(CloseBibo)->SetGlyph(QImage());  // its caption "<<<" / ">>>" says where the palette goes
}

void TForm1::BuildPalettePanel()
{
    P_Bibo = Named(new QWidget(this), "P_Bibo");
    P_Bibo->setMinimumSize(100, 100);
    auto* layout = new QVBoxLayout(P_Bibo);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    BiboButton = Named(new QToolButton(P_Bibo), "BiboButton");
    BiboButton->setFixedHeight(30);
    BiboButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    BiboButton->setPopupMode(QToolButton::InstantPopup);
    BiboButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BiboButton->setMenu(BiboMenu);
    layout->addWidget(BiboButton);

    ProgressBar1 = Named(new QProgressBar(P_Bibo), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(16);
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);

    SB_Bibliothek = Named(new QScrollArea(P_Bibo), "SB_Bibliothek");
    SB_Bibliothek->setWidgetResizable(true);
    SB_Bibliothek->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_palette->SetUp();
    MakroPathEdit = Named(new TWLXBrowseEdit(P_Bibo), "MakroPathEdit");
    MakroPathEdit->Options = doReturnFileSysDirs;
    MakroPathEdit->StartWithLast = true;
    MakroPathEdit->hide();
    layout->addWidget(MakroPathEdit);
    layout->addWidget(SB_Bibliothek, 1);

    SearchPanel = Named(new QWidget(P_Bibo), "SearchPanel");
    SearchPanel->setFixedHeight(218);
    auto* searchLayout = new QVBoxLayout(SearchPanel);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    SearchResultListbox = Named(new TWLXImageListBox(SearchPanel), "SearchResultListbox");
    SearchResultListbox->SetSorted(true);
    // Long names break onto a second line instead of running out of the narrow palette.
    SearchResultListbox->SetMultiLine(true);
    SearchResultListbox->SetOptions(lboCheckImageNr | lboCalcHeight);
    SearchResultListbox->setResizeMode(QListView::Adjust);
    SearchEdit = Named(new QLineEdit(SearchPanel), "SearchEdit");
    searchLayout->addWidget(SearchResultListbox, 1);
    searchLayout->addWidget(SearchEdit);
    SearchPanel->hide();
    layout->addWidget(SearchPanel);

    auto* strip = Named(new QWidget(P_Bibo), "P_NurText");
    strip->setFixedHeight(25);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(1);
    auto add = [this, strip, stripLayout](const char* name, bool checkable, const QString& text) {
        QToolButton* button = NewButton(strip, name, checkable);
        button->setFixedSize(24, 22);
        button->setText(text);
        stripLayout->addWidget(button);
        m_buttons.insert(button->objectName(), button);
        return button;
    };
    cb_NurText = add("cb_NurText", true, QString());
    cb_NurText->setIcon(ToolGlyphIcon(TToolGlyph::Text, 16));
    SearchBtn = add("SearchBtn", true, QString());
    SearchBtn->setIcon(ToolGlyphIcon(TToolGlyph::Zoom, 16));
    stripLayout->addStretch(1);
    add("sb_BiboMinus", false, QStringLiteral("<"));
    add("sb_BiboPlus", false, QStringLiteral(">"));
    layout->addWidget(strip);
}

void TForm1::BuildBoardArea()
{
    Panel4 = Named(new QWidget(this), "Panel4");
    auto* layout = new QVBoxLayout(Panel4);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PlatineScrollbox = Named(new TBoardView(Panel4), "PlatineScrollbox");
    layout->addWidget(PlatineScrollbox, 1);
    TabSet = Named(new QTabBar(Panel4), "TabSet");
    TabSet->setShape(QTabBar::RoundedSouth);
    TabSet->setFixedHeight(18 + 4);
    TabSet->addTab(QString());
    layout->addWidget(TabSet);

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(Panel7);
    Splitter1 = Named(new QSplitter(Qt::Horizontal, central), "Splitter1");
    Splitter1->addWidget(P_Bibo);
    Splitter1->addWidget(Panel4);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({140, 800});
    row->addWidget(Splitter1, 1);
    setCentralWidget(central);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == BiboButton && event->type() == QEvent::Resize)
        m_palette->FitButtonText();
    if ((watched == SearchEdit || watched == MakroPathEdit) &&
        event->type() == QEvent::ShortcutOverride &&
        TEditCommands::KeepsBoardKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return false;
    }
    // The wheel over the palette steps the category while the middle button is held.
    if (SB_Bibliothek && watched == SB_Bibliothek->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->buttons() & Qt::MiddleButton) {
            if (wheel->angleDelta().y() > 0)
                m_palette->PreviousCategory();
            else if (wheel->angleDelta().y() < 0)
                m_palette->NextCategory();
            return true;
        }
    }
    // A double click in the search results places the component once the button is released.
    if (SearchResultListbox && watched == SearchResultListbox->viewport() &&
        event->type() == QEvent::MouseButtonRelease && m_palette->TakeSearchDoubleClick()) {
        m_palette->PlaceSearchResult();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::StartSimulation()
{
    m_simulation->StartSimulation();
}

void TForm1::PlatineChange(TPlatine* board)
{
    if (board == PlatineScrollbox->Board())
        PlatineScrollbox->SyncScrollBars();
}

int TForm1::AddBoardTab(TPlatine* board, const QString& caption)
{
    m_openBoards.push_back(board);
    TabSet->addTab(caption);
    return int(m_openBoards.size()) - 1;
}

void TForm1::ShowBoardTab(int index)
{
    if (index < 0 || index >= int(m_openBoards.size()))
        return;
    // Each tab's editor keeps its own zoom and scroll position.
    m_currentBoard = m_openBoards[size_t(index)];
    PlatineScrollbox->SetEditor(&EditorOf(m_currentBoard));
    if (TabSet->currentIndex() != index) {
        // The tab bar's own signal would run this switch a second time.
        const QSignalBlocker quiet(TabSet);
        TabSet->setCurrentIndex(index);
    }
    if (m_projects)
        m_projects->CurrentBoard = m_currentBoard;
    // The front panel shows the group of the macro whose board this is (the root design for
    // the main board); new elements go there.
    TMakro* owner = m_currentBoard->OwnerMacro();
    TDesign* design = owner && owner->Design ? owner->Design : m_rootDesign;
    m_currentDesign = design;
    if (m_projects)
        m_projects->CurrentDesign = design == m_rootDesign ? nullptr : design;
    if (TFrontplatte* panel = Frontplatte(); panel && design) {
        panel->ActivateDesign(design);
        panel->ShowToolStrip(design == m_rootDesign);
        if (m_simulation && m_simulation->Running())
            panel->SetDesignEditing(false, m_rootDesign);
    }
    // The file commands' states follow the tab: saving starts from the main circuit.
    UpdateTools();
}
