#include "shell/mainwindow/commands/MacroCommands.h"

#include "core/circuit/Makro.h"
#include "core/board/Platine.h"
#include "core/editing/BoardEditor.h"
#include "frontpanel/FrontPanel.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "shell/boardview/BoardView.h"
#include "shell/mainwindow/FileNameDialog.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/commands/WindowParts.h"
#include "shell/mainwindow/ProjectFiles.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTabBar>
#include <QToolButton>

#include <stdexcept>

namespace {

QString MacroTabCaption(const TMakro& macro)
{
    return u' ' + macro.MacroName() + u' ';
}

} // namespace

TMacroCommands::TMacroCommands(TForm1& window, TWindowParts& parts)
    : TCommandGroup(window, parts)
{
    Add(TCommand::ImportMacro, QKeySequence(Qt::CTRL | Qt::Key_J));
    Add(TCommand::SaveAsMacro, QKeySequence(Qt::CTRL | Qt::Key_M));
    Add(TCommand::CloseMacroTab, QKeySequence(Qt::CTRL | Qt::Key_F4))->setAutoRepeat(false);
    Add(TCommand::EditMacro);  // the component pop-up's
}

void TMacroCommands::Connect()
{
    OnItem(TCommand::ImportMacro, [this] { Import(); });
    OnItem(TCommand::SaveAsMacro, [this] { SaveAsMacro(); });
    OnItem(TCommand::CloseMacroTab, [this] { CloseMacroTab(); });
    OnItem(TCommand::EditMacro, [this] { EditSelectedMacro(); });
}

void TMacroCommands::UpdateMenus()
{
    Enable(TCommand::CloseMacroTab, Window().CurrentBoard() != Window().MainBoard());
}

void TMacroCommands::UpdatePopup()
{
    ShowEnabled(TCommand::EditMacro, Window().CurrentBoard()->IsSingleMacro());
}

TMakro* TMacroCommands::LoadMacroFile(const QString& fileName, TPlatine& board)
{
    TForm1& w = Window();
    QByteArray data;
    if (QString error; !ReadWholeFile(fileName, TProjectFiles::kMaxFileSize, &data, &error))
        throw std::runtime_error(error.toStdString());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer, true);
    QString why;
    if (!TProjectFiles::CheckProjectHeader(data.left(TProjectFiles::kHeaderSize), &why))
        throw std::runtime_error((QDir::toNativeSeparators(fileName) + u'\n' + why).toStdString());
    const uint8_t version = w.Projects()->ReadProjectHeader(reader);

    std::unique_ptr<TMakro> made = NewObject<TMakro>();
    made->SetMacroName(QFileInfo(fileName).completeBaseName().left(10));
    TMakro* macro = made.get();
    board.ReadMacroContent(*macro, reader, version);
    board.AddComponent(std::move(made));
    return macro;
}

TMakro* TMacroCommands::ImportMacroFile(const QString& fileName, bool paste, TPlatine* board)
{
    TForm1& w = Window();
    if (!board)
        return nullptr;
    // What hangs at the mouse goes before the selection is cleared below, or it would stay
    // where it hangs.
    if (paste)
        w.EditorOf(board).PlacingTool.TakeBackHanging();
    TMakro* macro = nullptr;
    try {
        macro = LoadMacroFile(fileName, *board);
    } catch (const std::exception& error) {
        MessageDlg(Lang3Q("Das Makro konnte nicht gelesen werden:\n",
                          "The macro could not be read:\n",
                          "La macro n'a pas pu être lue :\n") +
                       QString::fromStdString(error.what()),
                   mtError, mbOK);
        board->Repaint();
        return nullptr;
    }
    board->SelectAll(false);
    board->SelectObject(macro, true);
    if (paste) {
        // The block is taken off and pasted again through its own stream, so that it hangs at
        // the mouse like a pasted item; the clipboard stays as it was.
        QByteArray bytes;
        {
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            TWriter writer(out);
            board->WriteCircuit(writer, true);
        }
        board->DeleteSelection();
        macro = nullptr;
        w.Projects()->FileVersion = uint8_t(w.FormatVersion());
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        w.EditorOf(board).PlacingTool.PasteFromStream(in, uint8_t(w.FormatVersion()));
        for (TBauteil* item : board->SelectedItems())
            if (auto* pasted = dynamic_cast<TMakro*>(item))
                macro = pasted;
    }
    board->Repaint();
    return macro;
}

QString TMacroCommands::AskMacroFile(bool save) const
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    if (p.AskMacroFileName)
        return p.AskMacroFileName(save, p.MacroFolder);
    return AskFileName(
        {.Save = save,
         .Folder = p.MacroFolder,
         .Suffix = QStringLiteral("mak"),
         .Filter = Lang3Q("Makro (*.mak)", "Macro (*.mak)", "Macro (*.mak)"),
         .Title = w.FileDialogTexts(save ? QStringLiteral("SaveMakroDialog")
                                         : QStringLiteral("OpenDialog1")).Title,
         .Parent = &w});
}

void TMacroCommands::Import()
{
    TForm1& w = Window();
    const QString name = AskMacroFile(false);
    if (!name.isEmpty())
        ImportMacroFile(name, true, w.CurrentBoard());
}

bool TMacroCommands::SaveAsMacro()
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    const QString caption = Lang3Q("Als Makro speichern (", "Save as macro (",
                                   "Sauvegarder comme une macro (") +
                            p.TabSet->tabText(p.TabSet->currentIndex()) + u')';
    if (w.CurrentBoard()->MacroPinCount() < 1) {
        MessageBoxText(Lang3Q("Diese Schaltung hat keine Pins für Makros definiert.\r"
                              "Wechseln Sie evt. in das Innenleben eines Makros\r"
                              "um dieses zu ändern und zu speichern.",
                              "Missing macro pins!\r"
                              "Activate a macro circuit or add macro pins\r"
                              "before saving as macro.",
                              "Aucune broche macro n´est présente !\r"
                              "Activez un circuit macro ou ajoutez des broches macro\r"
                              "avant de sauvegarder comme une macro."),
                       caption, mbOK, mtInformation);
        return false;
    }
    TFrontplatte* panel = Frontplatte();
    if (panel && panel->ActiveDesign() == panel->RootDesign() && panel->PageCount() >= 2) {
        MessageBoxText(Lang3Q("Diese Schaltung verwendet mehr als eine Frontplatte.\r"
                              "Dies ist für Makros nicht erlaubt. Setzen Sie alle Bedienungs-\r"
                              "elemente des Makros nur auf eine Frontplatte.",
                              "This circuit contains more than one front panel.\r"
                              "Move all macro controls to a single front panel\r"
                              "before saving as macro.",
                              "Ce circuit dispose de plusieurs panneaux de contrôle.\r"
                              "Déplacez toutes les commandes de macro sur un seul panneau de "
                              "contrôle\r"
                              "avant de sauvegarder comme une macro."),
                       caption, mbOK, mtInformation);
        return false;
    }
    QString name = AskMacroFile(true);
    if (name.isEmpty())
        return false;
    if (QFileInfo(name).suffix().toUpper() != QStringLiteral("MAK"))
        name += QStringLiteral(".mak");
    return w.Projects()->SaveProject(name);
}

void TMacroCommands::OpenMacroWindow(TMakro* macro)
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    if (!macro || !macro->InnerBoard())
        return;
    TPlatine* inner = macro->InnerBoard();
    for (size_t i = 0; i < p.OpenBoards.size(); ++i)
        if (p.OpenBoards[i] == inner) {
            w.ShowBoardTab(int(i));
            return;
        }
    inner->SelectAll(false);
    w.ShowBoardTab(w.AddBoardTab(inner, MacroTabCaption(*macro)));
    w.EditorOf(inner).ZoomTool.ZoomToObjects(false);
    p.PlatineScrollbox->SyncScrollBars();
    inner->Repaint();
}

void TMacroCommands::EditSelectedMacro()
{
    TForm1& w = Window();
    if (!w.CurrentBoard())
        return;
    for (const auto& item : w.CurrentBoard()->CircuitItems())
        if (auto* macro = dynamic_cast<TMakro*>(item.get()); macro && macro->Selected) {
            OpenMacroWindow(macro);
            return;
        }
}

void TMacroCommands::RenameMacroWindow(TMakro* macro)
{
    TWindowParts& p = Parts();
    for (size_t i = 1; i < p.OpenBoards.size(); ++i)
        if (p.OpenBoards[i] == macro->InnerBoard())
            p.TabSet->setTabText(int(i), MacroTabCaption(*macro));
}

void TMacroCommands::CloseMacroTab()
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    const int i = p.TabSet->currentIndex();
    if (i <= 0 || i >= int(p.OpenBoards.size()))
        return;
    w.ShowBoardTab(i < int(p.OpenBoards.size()) - 1 ? i + 1 : i - 1);
    p.OpenBoards.erase(p.OpenBoards.begin() + i);
    p.TabSet->blockSignals(true);
    p.TabSet->removeTab(i);
    p.TabSet->blockSignals(false);
    // The tab bar's index moved with the removal: the board shown stays the same.
    for (size_t k = 0; k < p.OpenBoards.size(); ++k)
        if (p.OpenBoards[k] == w.CurrentBoard())
            p.TabSet->setCurrentIndex(int(k));
}
