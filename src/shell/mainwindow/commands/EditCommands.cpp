/*
 * Carries out the editing commands on whichever board is current when the command fires. The
 * constructor sets the shortcuts, Connect ties items to handlers, and the handlers pass the work
 * to the board, its editor's placing tool or the front panel design. Handlers that have a method
 * here end by refreshing the window's tools, since they can change the selection or the clipboard.
 * The update methods derive the enabled states from the board afresh each time.
 */
#include "shell/mainwindow/commands/EditCommands.h"

#include "core/board/Platine.h"
#include "core/editing/BoardEditor.h"
#include "frontpanel/Design.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/commands/WindowParts.h"

#include <QAction>
#include <QBuffer>
#include <QKeyEvent>
#include <QToolButton>

TEditCommands::TEditCommands(TForm1& window, TWindowParts& parts)
    : TCommandGroup(window, parts)
{
    // A held Ctrl shortcut acts once: the key has to be released before it acts again.
    Add(TCommand::Cut, QKeySequence(Qt::CTRL | Qt::Key_X))->setAutoRepeat(false);
    Add(TCommand::Copy, QKeySequence(Qt::CTRL | Qt::Key_C))->setAutoRepeat(false);
    Add(TCommand::Paste, QKeySequence(Qt::CTRL | Qt::Key_V))->setAutoRepeat(false);
    Add(TCommand::Duplicate, QKeySequence(Qt::CTRL | Qt::Key_D))->setAutoRepeat(false);
    Add(TCommand::SelectAll, QKeySequence(Qt::CTRL | Qt::Key_A))->setAutoRepeat(false);
    // From here on auto-repeat keeps Qt's default, which is on, so a held key triggers these
    // commands repeatedly.
    Add(TCommand::CleanUp, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    Add(TCommand::Delete, QKeySequence(Qt::Key_Delete));
    Add(TCommand::ToFront, QKeySequence(Qt::SHIFT | Qt::Key_PageUp));
    Add(TCommand::ToBack, QKeySequence(Qt::SHIFT | Qt::Key_PageDown));
}

void TEditCommands::Connect()
{
    TForm1& w = Window();
    // The tool bar's buttons and the component pop-up give these through the same items.
    struct TBinding {
        TCommand Command;
        void (TEditCommands::*Handler)();
    };
    static const TBinding kBindings[] = {
        {TCommand::Cut, &TEditCommands::Cut},
        {TCommand::Copy, &TEditCommands::Copy},
        {TCommand::Paste, &TEditCommands::Paste},
        {TCommand::Duplicate, &TEditCommands::Duplicate},
        {TCommand::Delete, &TEditCommands::Delete},
        {TCommand::SelectAll, &TEditCommands::SelectAll},
        {TCommand::CleanUp, &TEditCommands::CleanUp},
    };
    // The member pointer is copied into the lambda, so each item keeps its own handler after the
    // loop has moved on.
    for (const TBinding& b : kBindings)
        OnItem(b.Command, [this, h = b.Handler] { (this->*h)(); });
    // These lambdas capture the window and ask it for the board at each trigger. Storing the board
    // pointer here instead would tie the items to the board that was current while wiring.
    OnItem(TCommand::ToFront, [&w] { w.CurrentBoard()->BringSelectionToFront(); });
    OnItem(TCommand::ToBack, [&w] { w.CurrentBoard()->SendSelectionToBack(); });
    OnItem(TCommand::Properties, [&w] { w.CurrentBoard()->EditSelectedProperties(); });
    OnItem(TCommand::Mirror, [&w] { w.CurrentBoard()->MirrorSelected(); });
}

void TEditCommands::Cut()
{
    TForm1& w = Window();
    // Copying has to come first, because the deletion takes away the selection it reads. The zoom
    // comes from the editor of the same board.
    w.CurrentBoard()->CopySelection(w.EditorOf(w.CurrentBoard()).View.Zoom);
    w.CurrentBoard()->DeleteSelection();
    w.UpdateTools();
}

void TEditCommands::Copy()
{
    TForm1& w = Window();
    w.CurrentBoard()->CopySelection(w.EditorOf(w.CurrentBoard()).View.Zoom);
    w.UpdateTools();
}

void TEditCommands::Paste()
{
    TForm1& w = Window();
    // The stream is dereferenced unchecked, so the window must have one whenever Paste can fire.
    // The cast keeps the low eight bits of the format version, so it has to stay within 0 to 255.
    w.EditorOf(w.CurrentBoard()).PlacingTool.PasteFromStream(*w.ClipboardStream(),
                                                           uint8_t(w.FormatVersion()));
    RaisePlacedElements();
    w.UpdateTools();
}

void TEditCommands::Duplicate()
{
    TForm1& w = Window();
    w.EditorOf(w.CurrentBoard()).PlacingTool.DuplicateSelection(uint8_t(w.FormatVersion()));
    RaisePlacedElements();
    // Applies the state of the status button to the board again once the duplicates are on it, so
    // that they follow the same display setting as the rest.
    w.CurrentBoard()->SetShowComponentStates(Parts().SB_Status->isChecked());
    w.UpdateTools();
}

void TEditCommands::RaisePlacedElements()
{
    TForm1& w = Window();
    // With no current design there are no panel elements to arrange, and the call does nothing.
    // Both steps work on the design's selection, so this must run straight after placing, before
    // anything else changes what is selected.
    if (w.CurrentDesign()) {
        w.CurrentDesign()->BringSelectionToFront();
        w.CurrentDesign()->MoveSelectionOffCovered();
    }
}

void TEditCommands::SelectAll()
{
    TForm1& w = Window();
    w.CurrentBoard()->SelectAll(true);
    w.CurrentBoard()->Repaint();
    w.UpdateTools();
}

void TEditCommands::Delete()
{
    TForm1& w = Window();
    w.CurrentBoard()->DeleteSelection();
    w.UpdateTools();
}

void TEditCommands::CleanUp()
{
    TForm1& w = Window();
    TPlatine* board = w.CurrentBoard();
    // Clearing the selection first keeps items the user had selected earlier from being deleted
    // along with the loose wires.
    board->SelectAll(false);
    // Degenerate segments are removed before each search, also before the first. If the search
    // succeeds three times and then fails, the removal has run four times. The loop relies on the
    // search returning false once it finds nothing further.
    do
        board->RemoveDegenerateSegments();
    while (board->SelectLooseSegment());
    board->Repaint();
    w.UpdateTools();
}

// Delete and Backspace count with any modifiers, so Ctrl+Delete also stays with the edit instead
// of starting CleanUp. For the letters only the Ctrl bit is tested: Ctrl+Shift+V is kept as well,
// while a plain V gives false.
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

// A disabled action ignores its shortcut too, so these states govern the keys as well as the menu.
// With items on the board but none selected, SelectAll and CleanUp are on while Cut and Delete are
// off; Paste depends on neither.
void TEditCommands::UpdateMenus()
{
    const TPlatine* board = Window().CurrentBoard();
    const bool selected = board->HasSelection();
    const bool items = !board->CircuitItems().empty();
    for (TCommand command : {TCommand::Cut, TCommand::Duplicate, TCommand::Copy,
                             TCommand::Delete, TCommand::ToFront, TCommand::ToBack})
        Enable(command, selected);
    Enable(TCommand::Paste, board->CanPaste());
    Enable(TCommand::SelectAll, items);
    Enable(TCommand::CleanUp, items);
}

void TEditCommands::UpdatePopup()
{
    // The pop-up shares the menu's editing items.
    UpdateMenus();
    const TPlatine* board = Window().CurrentBoard();
    // Properties and Mirror get their states here alone, as UpdateMenus leaves them out.
    ShowEnabled(TCommand::Properties, board->CanEditProperties());
    ShowEnabled(TCommand::Mirror, board->IsSingleComponent());
}
