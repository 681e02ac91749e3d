#include "shell/mainwindow/commands/HelpCommands.h"

#include "core/board/Platine.h"
#include "core/model/Iobt.h"
#include "core/model/Translator.h"
#include "platform/CodeGate.h"
#include "platform/Context.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/Paths.h"
#include "platform/ShellLaunch.h"
#include "ui/Formats.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/commands/WindowParts.h"
#include "shell/tools/InfoDlg.h"
#include "shell/tools/Updater.h"

#include <QAction>
#include <QCheckBox>
#include <QShortcut>
#include <QUrl>

THelpCommands::THelpCommands(TForm1& window, TWindowParts& parts)
    : TCommandGroup(window, parts)
{
    Add(TCommand::HelpIndex, QKeySequence(Qt::CTRL | Qt::Key_F1));
    Add(TCommand::SupportedHardware);
    Add(TCommand::InternetUpdate);
    Add(TCommand::InternetForum)->setText(QStringLiteral("Internet &Forum..."));
    Add(TCommand::About)->setText(QStringLiteral("I&nfo..."));
    Add(TCommand::ComponentHelp);  // the component pop-up's
}

void THelpCommands::Connect()
{
    TForm1& w = Window();
    OnItem(TCommand::ComponentHelp, [this] { Help(); });
    OnItem(TCommand::HelpIndex, [this] { Help(); });
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), &w);
    QObject::connect(helpKey, &QShortcut::activated, &w, [this] { Help(); });
    OnItem(TCommand::SupportedHardware, [] { OpenHelpPage(QStringLiteral("hardware")); });
    OnItem(TCommand::InternetForum, [this] { Forum(); });
    OnItem(TCommand::About, [this] { About(); });
    OnItem(TCommand::InternetUpdate, [this] { Update(); });
}

void THelpCommands::Help()
{
    const TPlatine* board = Window().CurrentBoard();
    TBauteil* single = board ? board->SingleSelected() : nullptr;
    if (auto* component = dynamic_cast<TIOBauteil*>(single))
        ShowHelp(component->HelpContext);
    else
        OpenHelpContents();
}

void THelpCommands::UpdatePopup()
{
    const TPlatine* board = Window().CurrentBoard();
    auto* component = dynamic_cast<TIOBauteil*>(board->SingleSelected());
    QAction* help = Item(TCommand::ComponentHelp);
    help->setVisible(component != nullptr);
    if (component) {
        QString name = component->GetTypeName();
        name.replace(QChar(13), u' ');
        name.remove(QChar(10));
        help->setText(Lang3Q("Hilfe zu ´", "Help for ´", "Aide pour ´") + name + QStringLiteral("´"));
    }
}

// --- About box and update ---------------------------------------------------------------------

void THelpCommands::About()
{
    TInfoDlg dialog(&Window());
    ShowModal(dialog);
}

void THelpCommands::Forum()
{
    // The discussion pages beside the project's home page, in the desktop's browser.
    const QUrl forum(QString::fromLatin1(kHomePage) + QStringLiteral("forum/"));
    if (!WebBrowserConfigured()) {
        MessageDlg(Translate(QStringLiteral("Es ist kein Webbrowser eingerichtet. Das Forum finden "
                                            "Sie unter dieser Adresse:"))
                       + u'\n' + forum.toString(),
                   mtInformation, mbOK);
        return;
    }
    if (!OpenWithDesktop(forum))
        MessageDlg(Lang3Q("Das Forum kann nicht geöffnet werden; seine Adresse ist ",
                          "The forum cannot be opened; its address is ",
                          "Impossible d'ouvrir le forum ; son adresse est ") +
                       forum.toString(),
                   mtError, mbOK);
}

void THelpCommands::Update()
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    if (Ctx().RuntimeMode)
        return;
    TIUpdater updater(&w);
    updater.cb_Auto->show();
    updater.cb_Auto->setChecked(p.UpdateInfo);
    updater.UpdateFileName = QStringLiteral("Tavrinol-Ombrel40(Update).exe");
    ShowModal(updater);
    p.UpdateInfo = updater.cb_Auto->isChecked();
}

void THelpCommands::CheckForUpdate()
{
    if (Ctx().RuntimeMode)
        return;
    TIUpdater updater(&Window());
    updater.UpdateFileName = QStringLiteral("Tavrinol-Ombrel40(Update).exe");
    if (!updater.IsUpdateAvailable())
        return;
    updater.B_SucheUpdatesClick();
    ShowModal(updater);
}

