#include "shell/mainwindow/commands/MacroCommands.h"

#include "core/circuit/Makro.h"
#include "core/board/Platine.h"
#include "core/editing/BoardEditor.h"
#include "core/model/FrontPanelHooks.h"
#include "frontpanel/Design.h"
#include "frontpanel/FrontPanel.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "shell/boardview/BoardView.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/ProjectFiles.h"

#include <QAction>
#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QToolButton>

#include <stdexcept>

namespace {

QString MacroTabCaption(const TMakro& macro)
{
    return u' ' + macro.MacroName() + u' ';
}

} // namespace

TMacroCommands::TMacroCommands(TForm1& window) : TCommandGroup(window)
{
    Add("Makroimportieren1", QKeySequence(Qt::CTRL | Qt::Key_J));
    Add("MakroSpeichern1", QKeySequence(Qt::CTRL | Qt::Key_M));
    Add("Makrofensterschliessen1", QKeySequence(Qt::CTRL | Qt::Key_F4))->setAutoRepeat(false);
    Add("Bearbeiten2");  // the component pop-up's
}

void TMacroCommands::Connect()
{
    OnItem("Makroimportieren1", [this] { Import(); });
    OnItem("MakroSpeichern1", [this] { SaveAsMacro(); });
    OnItem("Makrofensterschliessen1", [this] { CloseMacroTab(); });
    OnItem("Bearbeiten2", [this] { EditSelectedMacro(); });
}

void TMacroCommands::UpdateMenus()
{
    Enable("Makrofensterschliessen1", Window().m_currentBoard != Window().m_mainBoard);
}

void TMacroCommands::UpdatePopup()
{
    ShowEnabled("Bearbeiten2", Window().m_currentBoard->IsSingleMacro());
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
    const uint8_t version = w.m_projects->ReadProjectHeader(reader);

    std::unique_ptr<TMakro> made = NewObject<TMakro>();
    made->SetMacroName(QFileInfo(fileName).completeBaseName().left(10));
    TMakro* macro = made.get();
    ReadMacroContent(*macro, reader, version, board);
    board.AddComponent(std::move(made));
    return macro;
}

void TMacroCommands::ReadMacroContent(TMakro& macro, TReader& reader, uint8_t version, TPlatine& holder)
{
    TForm1& w = Window();
    // The macro's group: a page of its own inside the design shown now, which takes the
    // elements of the inner circuit.
    TDesign* parent = w.m_projects->ActiveDesign();
    TDesign* group = nullptr;
    if (parent) {
        group = static_cast<TDesign*>(parent->AddElement(QStringLiteral("TDesign")));
        group->OwnerDesign = parent;
        if (TDesign* root = w.m_projects->RootDesign())
            group->SetFrontplattenNR(root->AktiveFrontplatte);
        macro.Design = group;
        macro.ParentDesign = parent;
    }
    TPlatine* inner = holder.CreateInnerBoard(macro);
    {
        const QScopedValueRollback inGroup(w.m_projects->CurrentDesign,
                                           group ? group : w.m_projects->CurrentDesign);
        inner->ReadCircuit(reader, version);
        FrontPanelHooks().LoadElements(group, reader, version);
    }
    if (group) {
        const TRect bounds = group->GetElementsBounds();
        group->resize(bounds.Width() + 12, bounds.Height() + 12);
        group->RestoreZOrder();
        // A group without elements of its own shows nothing on the front panel.
        group->SetisVisible(!TDesign::ContainsOnlyDesigns(group));
    }
    inner->NormaliseAllWires();
    macro.TakePinsFromBoard(*inner);
    macro.OnEdited = [this](TMakro* m) { RenameMacroWindow(m); };
}

TMakro* TMacroCommands::ImportMacroFile(const QString& fileName, bool paste, TPlatine* board)
{
    TForm1& w = Window();
    if (!board)
        return nullptr;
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
        w.m_projects->FileVersion = uint8_t(w.m_formatVersion);
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        w.EditorOf(board).PlacingTool.PasteFromStream(in, uint8_t(w.m_formatVersion));
        for (TBauteil* item : board->SelectedItems())
            if (auto* pasted = dynamic_cast<TMakro*>(item)) {
                pasted->OnEdited = [this](TMakro* m) { RenameMacroWindow(m); };
                macro = pasted;
            }
    }
    board->Repaint();
    return macro;
}

QString TMacroCommands::AskMacroFile(bool save) const
{
    TForm1& w = Window();
    if (w.m_askMacroFileName)
        return w.m_askMacroFileName(save, w.m_macroFolder);
    QFileDialog dialog(&w);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("mak"));
    dialog.setNameFilter(Lang3Q("Makro (*.mak)", "Macro (*.mak)", "Macro (*.mak)"));
    dialog.setWindowTitle(save ? w.m_fileDialogs.value(QStringLiteral("SaveMakroDialog")).Title
                               : w.m_fileDialogs.value(QStringLiteral("OpenDialog1")).Title);
    dialog.setDirectory(w.m_macroFolder);
    if (ShowModal(dialog) != mrOk)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

void TMacroCommands::Import()
{
    TForm1& w = Window();
    const QString name = AskMacroFile(false);
    if (!name.isEmpty())
        ImportMacroFile(name, true, w.m_currentBoard);
}

bool TMacroCommands::SaveAsMacro()
{
    TForm1& w = Window();
    const QString caption = Lang3Q("Als Makro speichern (", "Save as macro (",
                                   "Sauvegarder comme une macro (") +
                            w.TabSet->tabText(w.TabSet->currentIndex()) + u')';
    if (w.m_currentBoard->MacroPinCount() < 1) {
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
    return w.m_projects->SaveProject(name);
}

void TMacroCommands::OpenMacroWindow(TMakro* macro)
{
    TForm1& w = Window();
    if (!macro || !macro->InnerBoard())
        return;
    TPlatine* inner = macro->InnerBoard();
    for (size_t i = 0; i < w.m_openBoards.size(); ++i)
        if (w.m_openBoards[i] == inner) {
            w.ShowBoardTab(int(i));
            return;
        }
    inner->SelectAll(false);
    w.ShowBoardTab(w.AddBoardTab(inner, MacroTabCaption(*macro)));
    w.EditorOf(inner).ZoomTool.ZoomToObjects(false);
    w.PlatineScrollbox->SyncScrollBars();
    inner->Repaint();
}

void TMacroCommands::EditSelectedMacro()
{
    TForm1& w = Window();
    if (!w.m_currentBoard)
        return;
    for (const auto& item : w.m_currentBoard->CircuitItems())
        if (auto* macro = dynamic_cast<TMakro*>(item.get()); macro && macro->Selected) {
            OpenMacroWindow(macro);
            return;
        }
}

void TMacroCommands::RenameMacroWindow(TMakro* macro)
{
    TForm1& w = Window();
    if (w.m_currentBoard)
        w.m_currentBoard->InvalidateObject(macro);
    for (size_t i = 1; i < w.m_openBoards.size(); ++i)
        if (w.m_openBoards[i] == macro->InnerBoard())
            w.TabSet->setTabText(int(i), MacroTabCaption(*macro));
    if (macro->Design)
        FrontPanelHooks().SetGroupCaption(*macro->Design,
                                          QStringLiteral("Makro: ") + macro->MacroName());
}

void TMacroCommands::CloseMacroTab()
{
    TForm1& w = Window();
    const int i = w.TabSet->currentIndex();
    if (i <= 0 || i >= int(w.m_openBoards.size()))
        return;
    w.ShowBoardTab(i < int(w.m_openBoards.size()) - 1 ? i + 1 : i - 1);
    w.m_openBoards.erase(w.m_openBoards.begin() + i);
    w.TabSet->blockSignals(true);
    w.TabSet->removeTab(i);
    w.TabSet->blockSignals(false);
    // The tab bar's index moved with the removal: the board shown stays the same.
    for (size_t k = 0; k < w.m_openBoards.size(); ++k)
        if (w.m_openBoards[k] == w.m_currentBoard)
            w.TabSet->setCurrentIndex(int(k));
    Button("ToolButton3")->setEnabled(w.TabSet->currentIndex() == 0);
}
