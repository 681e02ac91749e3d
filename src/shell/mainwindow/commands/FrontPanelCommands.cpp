#include "shell/mainwindow/commands/FrontPanelCommands.h"

#include "frontpanel/FrontPanel.h"
#include "shell/mainwindow/MainWindow.h"

#include <QAction>
#include <QShortcut>
#include <QTabBar>

TFrontPanelCommands::TFrontPanelCommands(TForm1& window, TWindowParts& parts)
    : TCommandGroup(window, parts)
{
    Add(TCommand::PanelProperties, QKeySequence(Qt::CTRL | Qt::Key_F));
    Add(TCommand::NewPanel, QKeySequence(Qt::CTRL | Qt::Key_O));
    Add(TCommand::DeletePanel);
    // The item shows F12, but the key is the window's (Connect): a run locks the items.
    Add(TCommand::ShowPanel, QKeySequence(Qt::Key_F12))->setShortcutContext(Qt::WidgetShortcut);
    Add(TCommand::PrintPanel);
    Add(TCommand::CopyPanel);
}

void TFrontPanelCommands::Connect()
{
    auto showFrontPanel = [] {
        if (TFrontplatte* panel = Frontplatte())
            panel->BringToFront();
    };
    OnItem(TCommand::ShowPanel, showFrontPanel);
    OnButton("SB_Front", showFrontPanel);
    // Like F9 and Esc, F12 works in the main window during a run too, as the button does: a
    // panel minimised by its own button is hidden then, and this brings it back.
    auto* showKey = new QShortcut(QKeySequence(Qt::Key_F12), &Window());
    QObject::connect(showKey, &QShortcut::activated, &Window(), showFrontPanel);
    // The items give the front panel's own commands.
    auto onPanel = [this](TCommand item, TPanelCommand command, bool thenShow) {
        OnItem(item, [command, thenShow] {
            TFrontplatte* panel = Frontplatte();
            if (!panel)
                return;
            panel->Command(command)->trigger();
            if (thenShow)
                panel->show();
        });
    };
    onPanel(TCommand::NewPanel, TPanelCommand::NewPage, true);
    OnItem(TCommand::DeletePanel, [] {
        TFrontplatte* panel = Frontplatte();
        if (panel && panel->PageCount() > 1)
            panel->Command(TPanelCommand::DeletePage)->trigger();
    });
    onPanel(TCommand::PanelProperties, TPanelCommand::Properties, false);
    OnButton("tb_Frontplatte", [] {
        if (TFrontplatte* panel = Frontplatte())
            panel->Command(TPanelCommand::Properties)->trigger();
    });
    onPanel(TCommand::PrintPanel, TPanelCommand::Print, false);
    onPanel(TCommand::CopyPanel, TPanelCommand::Copy, false);
}

void TFrontPanelCommands::UpdateMenus()
{
    // Pages are made and set up on the root design only.
    TFrontplatte* panel = Frontplatte();
    const bool rootShown = !panel || panel->ActiveDesign() == panel->RootDesign();
    Enable(TCommand::NewPanel, rootShown);
    Enable(TCommand::PanelProperties, rootShown);
    Enable(TCommand::DeletePanel, panel && panel->PageCount() > 1);
}
