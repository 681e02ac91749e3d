#include "shell/mainwindow/commands/FileCommands.h"

#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/ProjectFiles.h"

#include <QAction>
#include <QTabBar>

TFileCommands::TFileCommands(TForm1& window) : TCommandGroup(window)
{
    Add("DateiNeuBtn", QKeySequence(Qt::CTRL | Qt::Key_N));
    Add("ffnen2", QKeySequence(Qt::CTRL | Qt::Key_L));
    Add("Speichern1", QKeySequence(Qt::CTRL | Qt::Key_S));
    Add("Speichernals1");
    Add("Beispiele1", QKeySequence(Qt::CTRL | Qt::Key_B));
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "History" + QByteArray::number(i + 1);
        Add(name.constData())->setVisible(false);
    }
    Add("Beenden1");
}

void TFileCommands::Connect()
{
    TForm1& w = Window();
    auto newProject = [&w] { w.m_projects->NewCommand(); };
    auto open = [&w] { w.m_projects->OpenCommand(); };
    auto save = [&w] { w.m_projects->Save(); };
    OnItem("DateiNeuBtn", newProject);
    OnButton("ToolButton1", newProject);
    OnItem("ffnen2", open);
    OnButton("ToolButton2", open);
    OnItem("Speichern1", save);
    OnButton("ToolButton3", save);
    OnItem("Speichernals1", [&w] { w.m_projects->SaveAs(); });
    OnItem("Beispiele1", [&w] { w.m_projects->ExamplesCommand(); });
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "History" + QByteArray::number(i + 1);
        OnItem(name.constData(), [&w, i] { w.m_projects->OpenHistory(i + 1); });
    }
    OnItem("Beenden1", [&w] { w.close(); });
}

void TFileCommands::UpdateMenus()
{
    // Saving starts from the main board's tab.
    const bool mainTab = Window().TabSet->currentIndex() <= 0;
    Enable("Speichern1", mainTab);
    Enable("Speichernals1", mainTab);
}
