/*
 * Adds a text item to the board and edits it before leaving text mode.
 */
#include "core/editing/TextTool.h"

#include "core/board/Platine.h"
#include "core/circuit/Textlabel.h"
#include "core/editing/BoardEditor.h"

TBauteil* TTextTool::PlaceText(QPoint boardPoint)
{
    TPlatine& board = m_editor.Board;
    TBauteil* text = board.AppendItem(NewObject<TText>());
    board.BindItem(text);
    const QPoint p = board.SnapToGrid(boardPoint);
    text->X = p.x();
    text->Y = p.y();
    // Cleared first, so that the new label is the only item selected.
    board.SelectAll(false);
    board.SelectObject(text, true);
    text->EditProperties();
    m_editor.ChangeMode(kModeSelect);
    return text;
}
