#include "shell/mainwindow/commands/FileCommands.h"

#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/ProjectFiles.h"

#include <QAction>
#include <QTabBar>

TFileCommands::TFileCommands(TForm1& window) : TCommandGroup(window)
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
    OnItem(TCommand::New, [&w] { w.m_projects->NewCommand(); });
    OnItem(TCommand::Open, [&w] { w.m_projects->OpenCommand(); });
    OnItem(TCommand::Save, [&w] { w.m_projects->Save(); });
    OnItem(TCommand::SaveAs, [&w] { w.m_projects->SaveAs(); });
    OnItem(TCommand::Examples, [&w] { w.m_projects->ExamplesCommand(); });
    for (int i = 0; i < 4; ++i)
        OnItem(kHistoryCommands[size_t(i)], [&w, i] { w.m_projects->OpenHistory(i + 1); });
    OnItem(TCommand::Quit, [&w] { w.close(); });
}

void TFileCommands::UpdateMenus()
{
    // Saving starts from the main board's tab.
    const bool mainTab = Window().TabSet->currentIndex() <= 0;
    Enable(TCommand::Save, mainTab);
    Enable(TCommand::SaveAs, mainTab);
}
