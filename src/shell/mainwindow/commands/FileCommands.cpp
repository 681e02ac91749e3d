#include "shell/mainwindow/commands/FileCommands.h"

#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/commands/WindowParts.h"
#include "shell/mainwindow/ProjectFiles.h"

#include <QAction>
#include <QTabBar>

TFileCommands::TFileCommands(TForm1& window, TWindowParts& parts)
    : TCommandGroup(window, parts)
{
    Add(TCommand::New, QKeySequence(Qt::CTRL | Qt::Key_N));
    Add(TCommand::Open, QKeySequence(Qt::CTRL | Qt::Key_L));
    Add(TCommand::Save, QKeySequence(Qt::CTRL | Qt::Key_S));
    Add(TCommand::SaveAs);
    Add(TCommand::Examples, QKeySequence(Qt::CTRL | Qt::Key_B));
    for (TCommand history : kHistoryCommands)
        Add(history)->setVisible(false);
    Add(TCommand::Quit);
}

void TFileCommands::Connect()
{
    TForm1& w = Window();
    OnItem(TCommand::New, [&w] { w.Projects()->NewCommand(); });
    OnItem(TCommand::Open, [&w] { w.Projects()->OpenCommand(); });
    OnItem(TCommand::Save, [&w] { w.Projects()->Save(); });
    OnItem(TCommand::SaveAs, [&w] { w.Projects()->SaveAs(); });
    OnItem(TCommand::Examples, [&w] { w.Projects()->ExamplesCommand(); });
    for (int i = 0; i < 4; ++i)
        OnItem(kHistoryCommands[size_t(i)], [&w, i] { w.Projects()->OpenHistory(i + 1); });
    OnItem(TCommand::Quit, [&w] { w.close(); });
}

void TFileCommands::UpdateMenus()
{
    // Saving starts from the main board's tab.
    const bool mainTab = Parts().TabSet->currentIndex() <= 0;
    Enable(TCommand::Save, mainTab);
    Enable(TCommand::SaveAs, mainTab);
}
