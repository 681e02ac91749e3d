#include "shell/mainwindow/commands/FrontPanelCommands.h"

#include "frontpanel/FrontPanel.h"
#include "shell/mainwindow/MainWindow.h"

#include <QAction>
#include <QTabBar>

TFrontPanelCommands::TFrontPanelCommands(TForm1& window) : TCommandGroup(window)
{
    Add("Eigenschaften1", QKeySequence(Qt::CTRL | Qt::Key_F));
    Add("NeueFrontplatteerzeugen1", QKeySequence(Qt::CTRL | Qt::Key_O));
    Add("Lschen3");
    Add("FPAnzeigen", QKeySequence(Qt::Key_F12));
    Add("Drucken2");
    Add("Zwischenablage1");
}

void TFrontPanelCommands::Connect()
{
    auto showFrontPanel = [] {
        if (TFrontplatte* panel = Frontplatte())
            panel->BringToFront();
    };
    OnItem("FPAnzeigen", showFrontPanel);
    OnButton("SB_Front", showFrontPanel);
    auto onPanel = [this](const char* name, void (TFrontplatte::*command)(), bool thenShow) {
        OnItem(name, [command, thenShow] {
            TFrontplatte* panel = Frontplatte();
            if (!panel)
                return;
            (panel->*command)();
            if (thenShow)
                panel->show();
        });
    };
    onPanel("NeueFrontplatteerzeugen1", &TFrontplatte::NeueFrontplatte1Click, true);
    OnItem("Lschen3", [] {
        TFrontplatte* panel = Frontplatte();
        if (panel && panel->PageCount() > 1)
            panel->Lschen1Click();
    });
    onPanel("Eigenschaften1", &TFrontplatte::SetupBtnClick, false);
    OnButton("tb_Frontplatte", [] {
        if (TFrontplatte* panel = Frontplatte())
            panel->SetupBtnClick();
    });
    onPanel("Drucken2", &TFrontplatte::PrintBtnClick, false);
    onPanel("Zwischenablage1", &TFrontplatte::CopyBtnClick, false);
}

void TFrontPanelCommands::UpdateMenus()
{
    // Pages are made and set up on the root design only.
    TFrontplatte* panel = Frontplatte();
    const bool rootShown = !panel || panel->ActiveDesign() == panel->RootDesign();
    Enable("NeueFrontplatteerzeugen1", rootShown);
    Enable("Eigenschaften1", rootShown);
    Enable("Lschen3", panel && panel->PageCount() > 1);
}
