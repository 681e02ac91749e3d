#include "shell/mainwindow/commands/HelpCommands.h"

#include "core/board/Platine.h"
#include "core/model/Iobt.h"
#include "platform/Context.h"
#include "platform/Help.h"
#include "ui/Formats.h"
#include "shell/mainwindow/MainWindow.h"

#include <QAction>
#include <QShortcut>

THelpCommands::THelpCommands(TForm1& window) : TCommandGroup(window)
{
    Add("Index", QKeySequence(Qt::CTRL | Qt::Key_F1));
    Add("UntersttzeHardware1");
    Add("InternetUpdate1");
    Add("InternetForum1")->setText(QStringLiteral("Internet &Forum..."));
    Add("Info")->setText(QStringLiteral("I&nfo..."));
    Add("Hilfe2");  // the component pop-up's
}

void THelpCommands::Connect()
{
    TForm1& w = Window();
    OnItem("Hilfe2", [this] { Help(); });
    OnItem("Index", [this] { Help(); });
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), &w);
    QObject::connect(helpKey, &QShortcut::activated, &w, [this] { Help(); });
    OnItem("UntersttzeHardware1", [] { OpenHelpPage(QStringLiteral("hardware")); });
    OnItem("InternetForum1", [&w] { w.InternetForum1Click(); });
    OnItem("Info", [&w] { w.InfoClick(); });
    OnItem("InternetUpdate1", [&w] { w.InternetUpdate1Click(); });
}

void THelpCommands::Help()
{
    const TPlatine* board = Window().CurrentBoard;
    TBauteil* single = board ? board->SingleSelected() : nullptr;
    if (auto* component = dynamic_cast<TIOBauteil*>(single))
        ShowHelp(component->HelpContext);
    else
        OpenHelpContents();
}

void THelpCommands::UpdatePopup()
{
    const TPlatine* board = Window().CurrentBoard;
    auto* component = dynamic_cast<TIOBauteil*>(board->SingleSelected());
    QAction* help = Item("Hilfe2");
    help->setVisible(component != nullptr);
    if (component) {
        QString name = component->GetTypeName();
        name.replace(QChar(13), u' ');
        name.remove(QChar(10));
        help->setText(Lang3Q("Hilfe zu ´", "Help for ´", "Aide pour ´") + name + QStringLiteral("´"));
    }
}
