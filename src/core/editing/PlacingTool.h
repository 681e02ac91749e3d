#pragma once
// Placing: pasted items (from the clipboard stream, a duplicate, or a palette drop) follow the
// mouse until a left release drops them or a right press removes them again.

#include "core/model/Geometry.h"

#include <QPoint>

#include <cstdint>
#include <optional>

class QIODevice;
class TBoardEditor;

class TPlacingTool {
public:
    explicit TPlacingTool(TBoardEditor& editor) : m_editor(editor) {}

    bool PlacingFromPalette = false;  // set before a palette drop is pasted

    // Reads the stream's circuit onto the board and lets it follow the mouse, in place of what
    // still hangs there (TakeBackHanging). Nothing happens for a stream under 3 bytes.
    void PasteFromStream(QIODevice& stream, uint8_t version);
    // What hangs at the mouse from an earlier choice (a palette entry, a paste) goes, as a right
    // click takes it: what is chosen next is placed, not the earlier one.
    void TakeBackHanging();
    // Copies the selection to the clipboard stream and pastes it at once.
    void DuplicateSelection(uint8_t version);
    // Moves the items being placed, and the cursor with them, to the free place nearest to the
    // middle of the view, in grid steps, where they touch nothing else on the board (no pin on
    // a wire or on another component); without one in sight, to the middle, as far as the
    // board reaches. A palette entry is pasted at the board's top left corner, out of sight on
    // a scrolled or zoomed-out view until the mouse takes it.
    void MoveIntoView();
    // Ends a placing whose items went with the board's contents (a new or opened project): the
    // editor returns to its mode, so that the next paste or palette drop is placed again.
    void Cancel();

private:
    // The shift of the items being placed (bounds `placed`) to the free place nearest to the
    // shift `wanted`; none when the view has no room.
    std::optional<QPoint> FreeShift(const TRect& placed, QPoint wanted) const;

    TBoardEditor& m_editor;
};
