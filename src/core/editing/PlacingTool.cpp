/*
 * Pastes a stream's items and lets them hang at the pointer as a drag in kModePlacing. The placed
 * items are known only by being selected, so the selection must not change meanwhile. The select
 * tool's EndDrag drops or deletes them, and taking back a hanging paste goes through that same
 * call. Pasting saves the editor's mode and cursor, which EndDrag or Cancel puts back.
 */
#include "core/editing/PlacingTool.h"

#include "core/board/Platine.h"
#include "core/circuit/Segment.h"
#include "core/editing/BoardEditor.h"
#include "core/editing/FreePlace.h"
#include "core/model/Iobt.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>

void TPlacingTool::PasteFromStream(QIODevice& stream, uint8_t version)
{
    TBoardEditor& e = m_editor;
    TPlatine& board = e.Board;
    if (stream.size() < 3)
        return;
    // Taking back what hangs ends its placing; whether this paste comes from the palette stays.
    const bool fromPalette = PlacingFromPalette;
    TakeBackHanging();
    PlacingFromPalette = fromPalette;
    // Saved only after TakeBackHanging has restored the earlier mode; otherwise SavedMode could
    // become kModePlacing and a drop would not leave placing.
    e.SavedMode = e.Mode;
    e.Mode = kModePlacing;
    e.View.SavedCursor = e.View.Cursor;
    e.View.Cursor = kCursorHand;
    try {
        board.PasteFromStream(stream, version);
    } catch (...) {
        // What was read stays on the board, selected; the board is not left placing.
        e.Mode = e.SavedMode;
        e.View.Cursor = e.View.SavedCursor;
        board.Repaint();
        throw;
    }
    const TRect b = board.GetItemsBounds(true);
    // DragSelection measures from this anchor, so the middle of the items follows the pointer.
    e.DragAnchor = e.View.BoardToScreen(
        QPoint(b.Left + (b.Right - b.Left) / 2, b.Top + (b.Bottom - b.Top) / 2));
    e.ConfineCursor();
    e.Dragging = true;
    if (PlacingFromPalette)
        e.View.AutoScrollEnabled = false;
    if (e.View.OnMoveCursor)
        e.View.OnMoveCursor(e.View.ViewCentre());
}

void TPlacingTool::TakeBackHanging()
{
    // The right button deletes the selection, which outside placing would be ordinary board items.
    if (m_editor.Mode == kModePlacing)
        m_editor.SelectTool.EndDrag(kRightButton);
}

void TPlacingTool::DuplicateSelection(uint8_t version)
{
    // What hangs at the mouse is not yet on the board: there is nothing to duplicate, and the
    // clipboard stays the person's.
    if (m_editor.Mode == kModePlacing)
        return;
    TPlatine& board = m_editor.Board;
    board.CopySelection(m_editor.View.Zoom);
    if (board.ClipboardStream())
        PasteFromStream(*board.ClipboardStream(), version);
}

void TPlacingTool::MoveIntoView()
{
    TBoardEditor& e = m_editor;
    TPlatine& board = e.Board;
    if (e.Mode != kModePlacing)
        return;
    const TRect b = board.GetItemsBounds(true);
    const QPoint centre(b.Left + (b.Right - b.Left) / 2, b.Top + (b.Bottom - b.Top) / 2);
    // A shift, not a position: with the view's middle at (500, 500) and the items' at (100, 200)
    // it is (400, 300) before snapping.
    const QPoint wanted = board.SnapToGrid(e.View.ScreenToBoard(e.View.ViewCentre()) - centre);
    QPoint delta;
    if (const std::optional<QPoint> free = FreeShift(b, wanted)) {
        delta = *free;
    } else {
        // Items from 0 to 200 on a board 1000 wide may shift by 0 to 800, so 900 becomes 800.
        // Items larger than the board leave low above high, which std::clamp does not allow, and
        // stay put.
        const auto within = [](int d, int low, int high) { return low <= high ? std::clamp(d, low, high) : 0; };
        delta = QPoint(within(wanted.x(), -b.Left, board.BoardWidth() - b.Right),
                       within(wanted.y(), -b.Top, board.BoardHeight() - b.Bottom));
    }
    if (!delta.isNull())
        board.MoveSelectionBy(delta, b);
    // Anchor and cursor go to the same point, so the next mouse move starts from no distance.
    e.DragAnchor = e.View.BoardToScreen(centre + delta);
    if (e.View.OnMoveCursor)
        e.View.OnMoveCursor(e.DragAnchor);
}

std::optional<QPoint> TPlacingTool::FreeShift(const TRect& placed, QPoint wanted) const
{
    const TBoardEditor& e = m_editor;
    const TPlatine& board = e.Board;
    // What stays where it is: everything but the items being placed and their pins.
    std::vector<TRect> taken;
    for (const auto& item : board.CircuitItems()) {
        if (item->Selected)
            continue;
        if (const auto* segment = dynamic_cast<const TSegment*>(item.get());
            segment && segment->Owner && segment->Owner->Selected)
            continue;
        taken.push_back(item->GetBounds());
    }
    // Within the board and the visible part of it, searched over at most the view's extent.
    const QPoint viewTopLeft = e.View.ScreenToBoard(QPoint(e.View.ViewOffsetX, e.View.ViewOffsetY));
    const QPoint viewBottomRight = e.View.ScreenToBoard(
        QPoint(e.View.ViewOffsetX + e.View.ViewWidth, e.View.ViewOffsetY + e.View.ViewHeight));
    const TRect area{std::max(0, viewTopLeft.x()), std::max(0, viewTopLeft.y()),
                     std::min(board.BoardWidth(), viewBottomRight.x()),
                     std::min(board.BoardHeight(), viewBottomRight.y())};
    constexpr int kMostRings = 100;
    const int step = TPlatine::kGridStep;
    // With a step of 100, an area 2000 by 900 gives 20 / 2 + 1 = 11 rings.
    const int rings = std::min(kMostRings, std::max(area.Width(), area.Height()) / step / 2 + 1);
    return FindFreeShift(taken, placed, wanted, step, rings, area);
}

void TPlacingTool::Cancel()
{
    TBoardEditor& e = m_editor;
    if (e.Mode != kModePlacing)
        return;
    // Unlike EndDrag, this leaves the board's items and selection alone.
    e.Mode = e.SavedMode;
    e.View.Cursor = e.View.SavedCursor;
    e.Dragging = false;
    e.ReleaseCursor();
    PlacingFromPalette = false;
}
