#include "shell/mainwindow/commands/ToolCommands.h"

#include "core/board/Platine.h"
#include "core/model/Iobt.h"
#include "hardware/framework/HardwareDlg.h"
#include "hardware/framework/HerstellerDlg.h"
#include "shell/mainwindow/MainWindow.h"

#include <QAction>

namespace {

// The one selected component (nullptr for none or more).
TIOBauteil* SingleComponent(const TPlatine& board)
{
    return dynamic_cast<TIOBauteil*>(board.SingleSelected());
}

} // namespace

TToolCommands::TToolCommands(TForm1& window) : TCommandGroup(window)
{
    Add("Drucken1", QKeySequence(Qt::CTRL | Qt::Key_P));
    // The compile command shows in the editor only (from the first show on).
    Add("Compilieren")->setVisible(false);
    Add("Anwendung1", QKeySequence(Qt::CTRL | Qt::Key_I));
    Add("Hardware2", QKeySequence(Qt::CTRL | Qt::Key_H));
    Add("Stueckliste");
    Add("HerstellerDatenblattVertrieb1");  // the component pop-up's
}

void TToolCommands::Connect()
{
    TForm1& w = Window();
    // The devices' connections of every board, edited in one dialog.
    auto editHardware = [&w] {
        if (w.MainBoard)
            EditHardwareConnections(*w.MainBoard);
    };
    OnItem("Hardware2", editHardware);
    OnButton("tb_ConfigHW", editHardware);
    OnItem("HerstellerDatenblattVertrieb1", [&w] {
        if (TIOBauteil* component = SingleComponent(*w.CurrentBoard))
            ShowManufacturerLinksOf(*component, w.HardwareLinks.get(), &w);
    });
    struct TBinding {
        const char* MenuItem;
        const char* Button;
        void (TForm1::*Command)();
    };
    static const TBinding kBindings[] = {
        {"Stueckliste", "ToolButton17", &TForm1::SB_SListClick},
        {"Drucken1", "ToolButton4", &TForm1::Drucken1Click},
        {"Compilieren", "tb_Compile", &TForm1::CompilierenClick},
        {"Anwendung1", "tb_Config", &TForm1::Bauteileinstellungenbersicht1Click},
    };
    for (const TBinding& b : kBindings) {
        auto command = [&w, c = b.Command] { (w.*c)(); };
        OnItem(b.MenuItem, command);
        OnButton(b.Button, command);
    }
}

void TToolCommands::UpdateMenus()
{
    Enable("Drucken1", !Window().CurrentBoard->Items.empty());
}

void TToolCommands::UpdatePopup()
{
    const TIOBauteil* component = SingleComponent(*Window().CurrentBoard);
    Item("HerstellerDatenblattVertrieb1")->setVisible(component && component->IsHardware());
}
