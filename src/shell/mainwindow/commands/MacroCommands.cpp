#include "shell/mainwindow/commands/MacroCommands.h"

#include "core/board/Platine.h"
#include "shell/mainwindow/MainWindow.h"

#include <QAction>

TMacroCommands::TMacroCommands(TForm1& window) : TCommandGroup(window)
{
    Add("Makroimportieren1", QKeySequence(Qt::CTRL | Qt::Key_J));
    Add("MakroSpeichern1", QKeySequence(Qt::CTRL | Qt::Key_M));
    Add("Makrofensterschliessen1", QKeySequence(Qt::CTRL | Qt::Key_F4))->setAutoRepeat(false);
    Add("Bearbeiten2");  // the component pop-up's
}

void TMacroCommands::Connect()
{
    TForm1& w = Window();
    OnItem("Makroimportieren1", [&w] { w.MakroimportierenClick(); });
    OnItem("MakroSpeichern1", [&w] { w.MakroSpeichernClick(); });
    OnItem("Makrofensterschliessen1", [&w] { w.CloseMacroTab(); });
    OnItem("Bearbeiten2", [&w] { w.Bearbeiten2Click(); });
}

void TMacroCommands::UpdateMenus()
{
    Enable("Makrofensterschliessen1", Window().CurrentBoard != Window().MainBoard);
}

void TMacroCommands::UpdatePopup()
{
    ShowEnabled("Bearbeiten2", Window().CurrentBoard->IsSingleMacro());
}
