#include "shell/mainwindow/commands/ToolCommands.h"

#include "core/board/Platine.h"
#include "core/model/Iobt.h"
#include "frontpanel/FrontPanel.h"
#include "hardware/framework/HardwareDlg.h"
#include "hardware/framework/HerstellerDlg.h"
#include "platform/ModalDialogs.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/SimulationControl.h"
#include "shell/mainwindow/commands/PaletteCommands.h"
#include "shell/palette/PaletteCategories.h"
#include "shell/tools/BoardPrint.h"
#include "shell/tools/CompileCommand.h"
#include "shell/tools/ConfigTree.h"
#include "shell/tools/PartsList.h"
#include "ui/ComPortsDlg.h"
#include "ui/CompileWindow.h"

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

TToolCommands::TToolCommands(TForm1& window) : TCommandGroup(window)
{
    Add("Drucken1", QKeySequence(Qt::CTRL | Qt::Key_P));
    // The compile command shows in the editor only (from the first show on).
    Add("Compilieren")->setVisible(false);
    Add("Anwendung1", QKeySequence(Qt::CTRL | Qt::Key_I));
    Add("Hardware2", QKeySequence(Qt::CTRL | Qt::Key_H));
    Add("ComPorts1");
    Add("Stueckliste");
    Add("HerstellerDatenblattVertrieb1");  // the component pop-up's
}

void TToolCommands::Connect()
{
    TForm1& w = Window();
    // The devices' connections of every board, edited in one dialog.
    auto editHardware = [&w] {
        if (w.m_mainBoard)
            EditHardwareConnections(*w.m_mainBoard);
    };
    OnItem("Hardware2", editHardware);
    OnItem("ComPorts1", [&w] { EditComPorts(&w); });
    OnButton("tb_ConfigHW", editHardware);
    OnItem("HerstellerDatenblattVertrieb1", [&w] {
        if (TIOBauteil* component = SingleComponent(*w.m_currentBoard))
            ShowManufacturerLinksOf(*component, w.HardwareLinks.get(), &w);
    });
    struct TBinding {
        const char* MenuItem;
        const char* Button;
        void (TToolCommands::*Command)();
    };
    static const TBinding kBindings[] = {
        {"Stueckliste", "ToolButton17", &TToolCommands::PartsList},
        {"Drucken1", "ToolButton4", &TToolCommands::Print},
        {"Compilieren", "tb_Compile", &TToolCommands::Compile},
        {"Anwendung1", "tb_Config", &TToolCommands::ConfigurationTree},
    };
    for (const TBinding& b : kBindings) {
        auto command = [this, c = b.Command] { (this->*c)(); };
        OnItem(b.MenuItem, command);
        OnButton(b.Button, command);
    }
}

void TToolCommands::UpdateMenus()
{
    Enable("Drucken1", !Window().m_currentBoard->CircuitItems().empty());
}

void TToolCommands::UpdatePopup()
{
    const TIOBauteil* component = SingleComponent(*Window().m_currentBoard);
    Item("HerstellerDatenblattVertrieb1")->setVisible(component && component->IsHardware());
}

// --- Parts list -------------------------------------------------------------------------------

void TToolCommands::PartsList()
{
    TForm1& w = Window();
    if (!m_partsWindow) {
        m_partsWindow = new TSList(&w);
        m_partsWindow->setWindowFlag(Qt::Window);
        m_partsWindow->OnChange = [this] { PartsList(); };
    }
    if (!m_partsLister) {
        m_partsLister = std::make_unique<TPartsLister>();
        m_partsLister->Library = [&w](int row) { return w.m_palette->CategoryLibrary(row); };
        m_partsLister->LibraryName = [](int row) {
            return QString::fromLatin1(PaletteCategoryInfo(row).FileName);
        };
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_partsLister->Groups = m_partsWindow->CB_Gruppen->isChecked();
    m_partsLister->Macros = m_partsWindow->CB_Makros->isChecked();
    m_partsWindow->Memo->setPlainText(PartsListText(*m_partsLister, *w.m_currentBoard).join(u'\n'));
    m_partsWindow->show();
    m_partsWindow->raise();
}

// --- Print ------------------------------------------------------------------------------------

void TToolCommands::Print()
{
    TForm1& w = Window();
    PrintBoard(*w.m_currentBoard, &w);
    w.m_currentBoard->Repaint();
}

// --- Compile ----------------------------------------------------------------------------------

void TToolCommands::Compile()
{
    TForm1& w = Window();
    if (!m_compiler)
        m_compiler = new TCompiler(&w);
    TCompileCommand command(*m_compiler, *w.m_projects, *w.m_mainBoard);
    command.FrontPanel = Frontplatte();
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
    m_configTree->Fill(w.m_currentBoard);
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
    OutsideTheRun(*w.m_simulation, [&w] { EditHardwareConnections(*w.m_mainBoard); });
}

void TToolCommands::ConfigurationDuringRun()
{
    TForm1& w = Window();
    OutsideTheRun(*w.m_simulation, [this] { ConfigurationTree(); });
}


