#include "shell/mainwindow/commands/ToolCommands.h"

#include "core/board/Platine.h"
#include "core/model/Iobt.h"
#include "frontpanel/FrontPanel.h"
#include "hardware/framework/device/HardwareDlg.h"
#include "hardware/framework/device/HerstellerDlg.h"
#include "platform/ModalDialogs.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/commands/WindowParts.h"
#include "shell/mainwindow/SimulationControl.h"
#include "shell/mainwindow/commands/PaletteCommands.h"
#include "shell/palette/PaletteCategories.h"
#include "shell/tools/BoardPrint.h"
#include "shell/tools/CompileCommand.h"
#include "shell/tools/ConfigTree.h"
#include "shell/tools/PartsList.h"
#include "ui/ComPortsDlg.h"
#include "ui/CompileWindow.h"
#include "widgets/HintSwitch.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// The one selected component (nullptr for none or more).
TIOBauteil* SingleComponent(const TPlatine& board)
{
    return dynamic_cast<TIOBauteil*>(board.SingleSelected());
}

} // namespace

TToolCommands::~TToolCommands() = default;

TToolCommands::TToolCommands(TForm1& window, TWindowParts& parts)
    : TCommandGroup(window, parts)
{
    Add(TCommand::Print, QKeySequence(Qt::CTRL | Qt::Key_P));
    // The compile command shows in the editor only (from the first show on).
    Add(TCommand::Compile)->setVisible(false);
    Add(TCommand::AppConfig, QKeySequence(Qt::CTRL | Qt::Key_I));
    Add(TCommand::HardwareConfig, QKeySequence(Qt::CTRL | Qt::Key_H));
    Add(TCommand::ComPorts);
    Add(TCommand::PartsList);
    Add(TCommand::MakerInfo);  // the component pop-up's
}

void TToolCommands::Connect()
{
    TForm1& w = Window();
    // The devices' connections of every board, edited in one dialog.
    auto editHardware = [&w] {
        if (w.MainBoard())
            EditHardwareConnections(*w.MainBoard());
    };
    OnItem(TCommand::HardwareConfig, editHardware);
    OnItem(TCommand::ComPorts, [&w] { EditComPorts(&w); });
    OnItem(TCommand::MakerInfo, [this, &w] {
        if (TIOBauteil* component = SingleComponent(*w.CurrentBoard()))
            ShowManufacturerLinksOf(*component, Parts().HardwareLinks.get(), &w);
    });
    OnItem(TCommand::PartsList, [this] { PartsList(); });
    OnItem(TCommand::AppConfig, [this] { ConfigurationTree(); });
    // Printing and compiling have buttons of their own: the print button stays enabled on an
    // empty board, the compile button shows with its place in the tool bar.
    struct TBinding {
        TCommand Command;
        const char* Button;
        void (TToolCommands::*Handler)();
    };
    static const TBinding kBindings[] = {
        {TCommand::Print, "ToolButton4", &TToolCommands::Print},
        {TCommand::Compile, "tb_Compile", &TToolCommands::Compile},
    };
    for (const TBinding& b : kBindings) {
        auto handler = [this, h = b.Handler] { (this->*h)(); };
        OnItem(b.Command, handler);
        OnButton(b.Button, handler);
    }
}

void TToolCommands::UpdateMenus()
{
    Enable(TCommand::Print, !Window().CurrentBoard()->CircuitItems().empty());
}

void TToolCommands::UpdatePopup()
{
    const TIOBauteil* component = SingleComponent(*Window().CurrentBoard());
    Item(TCommand::MakerInfo)->setVisible(component && component->IsHardware());
}

// --- Parts list -------------------------------------------------------------------------------

void TToolCommands::PartsList()
{
    TForm1& w = Window();
    if (!m_partsWindow) {
        m_partsWindow = new TSList(&w);
        m_partsWindow->setWindowFlag(Qt::Window);
        m_partsWindow->OnChange = [this] { PartsList(); };
        // Its tool tips follow the main window's.
        new THintSwitch(*m_partsWindow, [this] { return Parts().ShowHints; });
    }
    if (!m_partsLister) {
        m_partsLister = std::make_unique<TPartsLister>();
        m_partsLister->Library = [this](int row) { return Parts().Palette->CategoryLibrary(row); };
        m_partsLister->LibraryName = [](int row) {
            return QString::fromLatin1(PaletteCategoryInfo(row).FileName);
        };
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_partsLister->Groups = m_partsWindow->CB_Gruppen->isChecked();
    m_partsLister->Macros = m_partsWindow->CB_Makros->isChecked();
    m_partsWindow->SetLines(PartsListText(*m_partsLister, *w.CurrentBoard()));
    m_partsWindow->show();
    m_partsWindow->raise();
}

// --- Print ------------------------------------------------------------------------------------

void TToolCommands::Print()
{
    TForm1& w = Window();
    PrintBoard(*w.CurrentBoard(), &w);
    w.CurrentBoard()->Repaint();
}

// --- Compile ----------------------------------------------------------------------------------

void TToolCommands::Compile()
{
    TForm1& w = Window();
    if (!m_compiler)
        m_compiler = new TCompiler(&w);
    TCompileCommand command(*m_compiler, *w.Projects(), *w.MainBoard());
    command.FrontPanel = Frontplatte();
    command.OnStatusText = w.Simulation()->OnStatusText;
    command.Prepare();
    // The window's buttons act through this command while it is shown.
    const auto compile = QObject::connect(m_compiler->CompileBtn, &QPushButton::clicked, m_compiler,
                                          [&command] { command.CompileButtonClick(false); });
    const auto start = QObject::connect(m_compiler->StartBtn, &QPushButton::clicked, m_compiler,
                                        [&command] { command.CompileButtonClick(true); });
    const auto unbind = qScopeGuard([&] {
        QObject::disconnect(compile);
        QObject::disconnect(start);
    });
    ShowModal(*m_compiler);
}

// --- Configuration tree and the front panel's requests ----------------------------------------

void TToolCommands::ConfigurationTree()
{
    TForm1& w = Window();
    if (!m_configTree)
        m_configTree = new TObjektliste(&w);
    m_configTree->Fill(w.CurrentBoard());
    ShowModal(*m_configTree);
    m_configTree->Fill(nullptr);
}

namespace {

// A run is stopped around a dialog that changes devices or settings and started again after
// it, so that every device is prepared anew with what the dialog set.
template <class F>
void OutsideTheRun(TSimulationControl& simulation, F dialog)
{
    const bool running = simulation.Running();
    if (running)
        simulation.StopSimulation();
    dialog();
    if (running)
        simulation.StartSimulation();
}

} // namespace

void TToolCommands::HardwareDuringRun()
{
    TForm1& w = Window();
    OutsideTheRun(*w.Simulation(), [&w] { EditHardwareConnections(*w.MainBoard()); });
}

void TToolCommands::ConfigurationDuringRun()
{
    TForm1& w = Window();
    OutsideTheRun(*w.Simulation(), [this] { ConfigurationTree(); });
}


