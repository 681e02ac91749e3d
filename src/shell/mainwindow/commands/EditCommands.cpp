#include "shell/mainwindow/commands/EditCommands.h"

#include "core/board/Platine.h"
#include "core/editing/BoardEditor.h"
#include "frontpanel/Design.h"
#include "shell/mainwindow/MainWindow.h"

#include <QAction>
#include <QBuffer>
#include <QKeyEvent>
#include <QToolButton>

TEditCommands::TEditCommands(TForm1& window) : TCommandGroup(window)
{
    // A held Ctrl shortcut acts once: the key has to be released before it acts again.
    Add("Ausschneiden1", QKeySequence(Qt::CTRL | Qt::Key_X))->setAutoRepeat(false);
    Add("Kopieren1", QKeySequence(Qt::CTRL | Qt::Key_C))->setAutoRepeat(false);
    Add("Einfgen1", QKeySequence(Qt::CTRL | Qt::Key_V))->setAutoRepeat(false);
    Add("Duplizieren1", QKeySequence(Qt::CTRL | Qt::Key_D))->setAutoRepeat(false);
    Add("Allesauswhlen1", QKeySequence(Qt::CTRL | Qt::Key_A))->setAutoRepeat(false);
    Add("Aufrumen1", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    Add("Lschen1", QKeySequence(Qt::Key_Delete));
    Add("Nachvornesetzen1", QKeySequence(Qt::SHIFT | Qt::Key_PageUp));
    Add("Nachhintensetzen1", QKeySequence(Qt::SHIFT | Qt::Key_PageDown));
    // The component pop-up's.
    for (const char* name : {"Eigenschaften", "Ausschneiden2", "Kopieren", "Einfgen",
                             "Duplizieren", "Lschen2", "NachVorn", "NachHinten", "Tauschen"})
        Add(name);
}

void TEditCommands::Connect()
{
    TForm1& w = Window();
    struct TBinding {
        const char* MenuItem;
        const char* PopupItem;
        const char* Button;
        void (TEditCommands::*Command)();
    };
    static const TBinding kBindings[] = {
        {"Ausschneiden1", "Ausschneiden2", "ToolButton6", &TEditCommands::Cut},
        {"Kopieren1", "Kopieren", "ToolButton7", &TEditCommands::Copy},
        {"Einfgen1", "Einfgen", "ToolButton8", &TEditCommands::Paste},
        {"Duplizieren1", "Duplizieren", "ToolButton12", &TEditCommands::Duplicate},
        {"Lschen1", "Lschen2", "ToolButton9", &TEditCommands::Delete},
        {"Allesauswhlen1", nullptr, nullptr, &TEditCommands::SelectAll},
        {"Aufrumen1", nullptr, nullptr, &TEditCommands::CleanUp},
    };
    for (const TBinding& b : kBindings) {
        auto command = [this, c = b.Command] { (this->*c)(); };
        OnItem(b.MenuItem, command);
        if (b.PopupItem)
            OnItem(b.PopupItem, command);
        if (b.Button)
            OnButton(b.Button, command);
    }
    auto toFront = [&w] { w.m_currentBoard->BringSelectionToFront(); };
    auto toBack = [&w] { w.m_currentBoard->SendSelectionToBack(); };
    OnItem("Nachvornesetzen1", toFront);
    OnItem("NachVorn", toFront);
    OnItem("Nachhintensetzen1", toBack);
    OnItem("NachHinten", toBack);
    OnItem("Eigenschaften", [&w] { w.m_currentBoard->EditSelectedProperties(); });
    OnItem("Tauschen", [&w] { w.m_currentBoard->MirrorSelected(); });
}

void TEditCommands::Cut()
{
    TForm1& w = Window();
    w.m_currentBoard->CopySelection(w.EditorOf(w.m_currentBoard).View.Zoom);
    w.m_currentBoard->DeleteSelection();
    w.UpdateTools();
}

void TEditCommands::Copy()
{
    TForm1& w = Window();
    w.m_currentBoard->CopySelection(w.EditorOf(w.m_currentBoard).View.Zoom);
    w.UpdateTools();
}

void TEditCommands::Paste()
{
    TForm1& w = Window();
    w.EditorOf(w.m_currentBoard).PlacingTool.PasteFromStream(*w.m_clipboardStream,
                                                           uint8_t(w.m_formatVersion));
    RaisePlacedElements();
    w.UpdateTools();
}

void TEditCommands::Duplicate()
{
    TForm1& w = Window();
    w.EditorOf(w.m_currentBoard).PlacingTool.DuplicateSelection(uint8_t(w.m_formatVersion));
    RaisePlacedElements();
    w.m_currentBoard->SetShowComponentStates(w.SB_Status->isChecked());
    w.UpdateTools();
}

void TEditCommands::RaisePlacedElements()
{
    TForm1& w = Window();
    if (w.m_currentDesign) {
        w.m_currentDesign->BringSelectionToFront();
        w.m_currentDesign->MoveSelectionOffCovered();
    }
}

void TEditCommands::SelectAll()
{
    TForm1& w = Window();
    w.m_currentBoard->SelectAll(true);
    w.m_currentBoard->Repaint();
    w.UpdateTools();
}

void TEditCommands::Delete()
{
    TForm1& w = Window();
    w.m_currentBoard->DeleteSelection();
    w.UpdateTools();
}

void TEditCommands::CleanUp()
{
    TForm1& w = Window();
    TPlatine* board = w.m_currentBoard;
    board->SelectAll(false);
    do
        board->RemoveDegenerateSegments();
    while (board->SelectLooseSegment());
    board->Repaint();
    w.UpdateTools();
}

bool TEditCommands::KeepsBoardKey(const QKeyEvent& key)
{
    // Keys of the board's edit commands typed into an edit (quick find, macro folder) belong to
    // the edit: Delete and the Ctrl letters of cut, copy, paste, duplicate and select all.
    if (key.key() == Qt::Key_Delete || key.key() == Qt::Key_Backspace)
        return true;
    if (!(key.modifiers() & Qt::ControlModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_X:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_A:
    case Qt::Key_D:
        return true;
    default:
        return false;
    }
}

void TEditCommands::UpdateMenus()
{
    const TPlatine* board = Window().m_currentBoard;
    const bool selected = board->HasSelection();
    const bool items = !board->CircuitItems().empty();
    for (const char* name : {"Ausschneiden1", "Duplizieren1", "Kopieren1", "Lschen1",
                             "Nachvornesetzen1", "Nachhintensetzen1"})
        Enable(name, selected);
    Enable("Einfgen1", board->CanPaste());
    Enable("Allesauswhlen1", items);
    Enable("Aufrumen1", items);
}

void TEditCommands::UpdateButtons()
{
    const TPlatine* board = Window().m_currentBoard;
    const bool selected = board->HasSelection();
    for (const char* name : {"ToolButton6", "ToolButton7", "ToolButton9", "ToolButton12"})
        Button(name)->setEnabled(selected);
    Button("ToolButton8")->setEnabled(board->CanPaste());
}

void TEditCommands::UpdatePopup()
{
    const TPlatine* board = Window().m_currentBoard;
    const bool selected = board->HasSelection();
    for (const char* name : {"Ausschneiden2", "Duplizieren", "Kopieren", "Lschen2", "NachVorn",
                             "NachHinten"})
        ShowEnabled(name, selected);
    ShowEnabled("Einfgen", board->CanPaste());
    ShowEnabled("Eigenschaften", board->CanEditProperties());
    ShowEnabled("Tauschen", board->IsSingleComponent());
}
