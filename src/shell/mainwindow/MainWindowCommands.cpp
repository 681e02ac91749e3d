// The main window's commands composed from their groups (shell/mainwindow/commands): the
// groups are made before the menus, wired once the controls exist, and asked for their states.
// The window's handler names forward to the group that owns the command.

#include "shell/mainwindow/MainWindow.h"

#include "core/board/Platine.h"
#include "shell/boardview/BoardView.h"
#include "shell/palette/Bibo.h"
#include "widgets/BrowseEdit.h"
#include "shell/mainwindow/commands/EditCommands.h"
#include "shell/mainwindow/commands/FileCommands.h"
#include "shell/mainwindow/commands/FrontPanelCommands.h"
#include "shell/mainwindow/commands/HelpCommands.h"
#include "shell/mainwindow/commands/MacroCommands.h"
#include "shell/mainwindow/commands/PaletteCommands.h"
#include "shell/mainwindow/commands/RunControlCommands.h"
#include "shell/mainwindow/commands/ToolCommands.h"
#include "shell/mainwindow/commands/ViewCommands.h"
#include "shell/mainwindow/commands/WindowParts.h"

#include <QAction>
#include <QMenu>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <utility>

void TForm1::ComposeCommands()
{
    for (size_t i = 0; i < kCommandCount; ++i) {
        auto* action = new QAction(this);
        action->setObjectName(CommandName(TCommand(i)));
        m_commandActions[i] = action;
    }
    m_parts = std::make_unique<TWindowParts>(TWindowParts{
        .PlatineScrollbox = PlatineScrollbox, .TabSet = TabSet, .StandardBtn = StandardBtn,
        .LineBtn = LineBtn, .ZoomBtn = ZoomBtn, .SB_Start = SB_Start, .SB_Stop = SB_Stop,
        .SB_HILO = SB_HILO, .SB_Status = SB_Status, .HintBtn = HintBtn, .SB_Raster = SB_Raster,
        .cbSpeed = cbSpeed, .P_Bibo = P_Bibo, .Bibo = Bibo, .BiboButton = BiboButton,
        .BiboMenu = BiboMenu, .SB_Bibliothek = SB_Bibliothek,
        .ProgressBar1 = ProgressBar1, .MakroPathEdit = MakroPathEdit, .SearchPanel = SearchPanel,
        .SearchResultListbox = SearchResultListbox, .SearchEdit = SearchEdit,
        .SearchBtn = SearchBtn, .cb_NurText = cb_NurText, .CloseBibo = CloseBibo,
        .OpenBoards = m_openBoards, .Editors = m_editors, .MacroFolder = m_macroFolder,
        .GridVisible = GridVisible, .ShowHints = m_showHints, .UpdateInfo = m_updateInfo,
        .HardwareLinks = HardwareLinks, .AskMacroFileName = m_askMacroFileName,
        .Macros = m_macros, .Palette = m_palette});
    auto add = [this](auto group) {
        auto* raw = group.get();
        m_commandGroups.push_back(std::move(group));
        return raw;
    };
    TWindowParts& parts = *m_parts;
    add(std::make_unique<TFileCommands>(*this, parts));
    add(std::make_unique<TEditCommands>(*this, parts));
    m_view = add(std::make_unique<TViewCommands>(*this, parts));
    m_run = add(std::make_unique<TRunControlCommands>(*this, parts));
    m_macros = add(std::make_unique<TMacroCommands>(*this, parts));
    m_tools = add(std::make_unique<TToolCommands>(*this, parts));
    add(std::make_unique<TFrontPanelCommands>(*this, parts));
    m_help = add(std::make_unique<THelpCommands>(*this, parts));
    m_palette = add(std::make_unique<TPaletteCommands>(*this, parts));
}

void TForm1::ConnectCommands()
{
    for (const auto& group : m_commandGroups)
        group->Connect();
    for (QMenu* menu : {Datei1, Bearbeiten1, Frontplatte1, Option, Fenster1})
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateMenuStates(); });
}

void TForm1::PlatineModeChange(TPlatine* board) { m_view->FollowMode(board); }
void TForm1::StartSimulationKey() { m_run->StartKey(); }
void TForm1::StopSimulationKey() { m_run->StopKey(); }
const std::vector<std::vector<int>>& TForm1::PaletteMenuShown() const
{
    return m_palette->MenuShown();
}
void TForm1::LoadPaletteCategory(int row) { m_palette->LoadCategory(row); }
int TForm1::ShownPaletteRow() const { return m_palette->ShownRow(); }
TMakro* TForm1::ImportMacroFile(const QString& fileName, bool paste, TPlatine* board)
{
    return m_macros->ImportMacroFile(fileName, paste, board);
}
void TForm1::OpenMacroWindow(TMakro* macro) { m_macros->OpenMacroWindow(macro); }
void TForm1::FrontPanelHardwareConfig() { m_tools->HardwareDuringRun(); }
void TForm1::FrontPanelAppConfig() { m_tools->ConfigurationDuringRun(); }

void TForm1::UpdateTools()
{
    if (!m_currentBoard)
        return;
    for (const auto& group : m_commandGroups)
        group->UpdateButtons();
    // The menu items carry the shortcuts (Del, Ctrl+C ...): a disabled item takes no key, so
    // their states follow the selection at once, not only when a menu opens.
    UpdateMenuStates();
}

void TForm1::UpdateMenuStates()
{
    for (const auto& group : m_commandGroups)
        group->UpdateMenus();
    // The groups compute the editing states; a run keeps them off.
    if (m_editingLocked)
        ApplyEditingLock();
}

void TForm1::LockEditing(bool lock)
{
    if (lock == m_editingLocked)
        return;
    m_editingLocked = lock;
    PlatineScrollbox->SetInputLocked(lock);
    if (lock) {
        ApplyEditingLock();
    } else {
        for (const QPointer<QAction>& action : std::exchange(m_lockedActions, {}))
            if (action)
                action->setEnabled(true);
        for (const QPointer<QWidget>& widget : std::exchange(m_lockedWidgets, {}))
            if (widget)
                widget->setEnabled(true);
        // What depends on the selection and the board follows them again.
        UpdateTools();
    }
    if (Bibo)
        Bibo->update();
}

void TForm1::ApplyEditingLock()
{
    // Applied again after each update of the states while locked: what an update enabled
    // again is noted only once.
    auto note = [](auto& list, auto* object) {
        if (std::find(list.begin(), list.end(), object) == list.end())
            list.emplace_back(object);
    };
    auto lockAction = [this, &note](QAction* action) {
        if (!action->isEnabled())
            return;
        action->setEnabled(false);
        note(m_lockedActions, action);
    };
    auto lockWidget = [this, &note](QWidget* widget) {
        if (!widget || widget->testAttribute(Qt::WA_ForceDisabled))
            return;
        widget->setEnabled(false);
        note(m_lockedWidgets, widget);
    };
    // Every item of the main menu, down to the items, so that their keys are off too (a
    // disabled menu alone still lets its items' shortcuts through). The keys that work during
    // a run (F1, F9, Esc, F12) are shortcuts of the window, not menu items.
    std::vector<QMenu*> menus;
    for (QAction* top : menuBar()->actions()) {
        lockAction(top);
        if (top->menu())
            menus.push_back(top->menu());
    }
    while (!menus.empty()) {
        QMenu* menu = menus.back();
        menus.pop_back();
        for (QAction* item : menu->actions()) {
            lockAction(item);
            if (item->menu())
                menus.push_back(item->menu());
        }
    }
    // The tool bar, but the speed box and the step rate, which belong to the run.
    for (QWidget* child : ToolBar1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != cbSpeed && child != Status && !child->inherits("QToolBarExtension"))
            lockWidget(child);
    // The palette area and the mode buttons.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{Bibo, P_Bibo, SB_Bibliothek, BiboButton, cb_NurText,
                                         SearchBtn, ButtonByName(QStringLiteral("sb_BiboPlus")),
                                         ButtonByName(QStringLiteral("sb_BiboMinus")),
                                         MakroPathEdit, StandardBtn, LineBtn, ZoomBtn})
        lockWidget(widget);
}

void TForm1::PlatinePopupRequest()
{
    for (const auto& group : m_commandGroups)
        group->UpdatePopup();
}
