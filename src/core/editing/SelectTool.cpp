#include "core/editing/SelectTool.h"

#include "core/board/BoardHooks.h"
#include "core/board/Platine.h"
#include "core/board/WireIndex.h"
#include "core/circuit/Segment.h"
#include "core/editing/BoardEditor.h"
#include "core/model/Iobt.h"
#include "platform/Canvas.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace {

TRect LineRect(const TGummibandPoint& p)
{
    return TRect{p.AnchorX, p.AnchorY, p.EndX, p.EndY}.Normalized().Inflated(4);
}

// Whether a rubber line would join its wire to more than the moved end: only the wire (not
// moved) may end at the anchor and only moved segments at the moved end, and nothing may end
// on the line between them or hold either end inside.
bool RubberLineMeetsMore(const TGummibandPoint& p, const TWireIndex& index,
                         std::vector<uint32_t>& found)
{
    const QPoint anchor(p.AnchorX, p.AnchorY);
    const QPoint end(p.EndX, p.EndY);
    TSegment line;
    line.X1 = std::min(p.AnchorX, p.EndX);
    line.Y1 = std::min(p.AnchorY, p.EndY);
    line.X2 = std::max(p.AnchorX, p.EndX);
    line.Y2 = std::max(p.AnchorY, p.EndY);
    found.clear();
    index.CollectTouching(line, found);
    return std::any_of(found.begin(), found.end(), [&](uint32_t key) {
        const TSegment* s = index.At(key);
        const bool atAnchor = QPoint(s->X1, s->Y1) == anchor || QPoint(s->X2, s->Y2) == anchor;
        const bool atEnd = QPoint(s->X1, s->Y1) == end || QPoint(s->X2, s->Y2) == end;
        return s->Selected ? !atEnd || atAnchor : !atAnchor || atEnd;
    });
}

} // namespace

void TSelectTool::SelectAt(int x, int y, uint8_t shift, int button)
{
    TBoardEditor& e = m_editor;
    TPlatine& board = e.Board;
    TCanvas canvas;
    e.View.SetMapping(canvas);
    const QPoint point(x, y);
    const std::vector<TBauteil*> hits = board.ItemsAt(point, canvas);
    for (TBauteil* item : hits) {
        if (shift & kShiftKey) {
            board.SelectObject(item, !item->Selected);
        } else if (!item->Selected) {
            board.SelectAll(false);
            board.SelectObject(item, true);
        }
        if (button == kLeftButton) {
            e.DragAnchor = point;
            e.Dragging = true;
            CollectRubberPoints();
            RubberBandActive = !RubberPoints.empty();
            e.ConfineCursor();
        }
    }
    if (hits.empty() && button == kLeftButton) {
        if (!(shift & kShiftKey))
            board.SelectAll(false);
        Selector = TSelector{};
        Selector->StartAt(e.View.ScreenToBoard(point));
    }
}

void TSelectTool::FinishSelector()
{
    if (!Selector)
        return;
    const TRect area = Selector->Rect();
    Selector.reset();
    m_editor.Board.SelectItemsIn(area);
}

void TSelectTool::CollectRubberPoints()
{
    RubberPoints.clear();
    auto key = [](QPoint p) { return (uint64_t(uint32_t(p.x())) << 32) | uint32_t(p.y()); };
    constexpr size_t kNoSegment = SIZE_MAX;
    // Per point, the first unselected segment (in item order) that ends there.
    std::unordered_map<uint64_t, size_t> firstUnselected;
    std::vector<const TSegment*> selected;
    size_t order = 0;
    for (const auto& item : m_editor.Board.CircuitItems()) {
        const auto* s = dynamic_cast<const TSegment*>(item.get());
        if (!s)
            continue;
        if (s->Selected) {
            selected.push_back(s);
            continue;
        }
        firstUnselected.try_emplace(key(QPoint(s->X1, s->Y1)), order);
        firstUnselected.try_emplace(key(QPoint(s->X2, s->Y2)), order);
        ++order;
    }
    std::unordered_set<uint64_t> added;
    for (const TSegment* s : selected) {
        const QPoint ends[2] = {QPoint(s->X1, s->Y1), QPoint(s->X2, s->Y2)};
        size_t met[2];
        for (int e = 0; e < 2; ++e) {
            const auto found = firstUnselected.find(key(ends[e]));
            met[e] = found == firstUnselected.end() ? kNoSegment : found->second;
        }
        // The ends in the order in which unselected segments meet them, the start first
        // where the same one meets both.
        const int first = met[1] < met[0] ? 1 : 0;
        for (const int e : {first, 1 - first}) {
            if (met[e] != kNoSegment && added.insert(key(ends[e])).second)
                RubberPoints.push_back(TGummibandPoint{ends[e].x(), ends[e].y(), ends[e].x(), ends[e].y()});
        }
    }
}

void TSelectTool::DragSelection(int x, int y)
{
    TBoardEditor& e = m_editor;
    TPlatine& board = e.Board;
    const QPoint mouse = e.View.ScreenToBoard(QPoint(x, y));
    const QPoint anchor = e.View.ScreenToBoard(e.DragAnchor);
    const QPoint delta = board.SnapToGrid(mouse - anchor);

    // A move that would push the selection past an edge of the board is refused. Only the
    // direction of the move counts, so that items whose bounds already reach past an edge
    // (a wire drawn along it) can still be moved inwards.
    const TRect bounds = board.GetItemsBounds(true);
    if ((delta.x() < 0 && bounds.Left + delta.x() < 0)
        || (delta.y() < 0 && bounds.Top + delta.y() < 0)
        || (delta.x() > 0 && bounds.Right + delta.x() > board.BoardWidth())
        || (delta.y() > 0 && bounds.Bottom + delta.y() > board.BoardHeight()))
        return;
    if (delta.isNull())
        return;

    Moved = true;
    if (DragStarted) {
        DragStarted = false;
        board.DetachSelectedWires();
    }
    board.MoveSelectionBy(delta, bounds);
    if (RubberBandActive) {
        for (TGummibandPoint& p : RubberPoints) {
            const TRect before = LineRect(p);
            p.EndX += delta.x();
            p.EndY += delta.y();
            if (!board.NoPaint() && board.Events().OnInvalidateRect)
                board.Events().OnInvalidateRect(before.United(LineRect(p)));
        }
        if (!RubberPoints.empty() && !IsStraight(RubberPoints.front()))
            RubberBandActive = false;
    }
    e.DragAnchor = e.View.BoardToScreen(anchor + delta);
}

void TSelectTool::EndDrag(int button)
{
    TBoardEditor& e = m_editor;
    TPlatine& board = e.Board;
    if (RubberBandActive && Moved) {
        std::vector<TSegment*> segments;
        for (const auto& item : board.CircuitItems())
            if (auto* s = dynamic_cast<TSegment*>(item.get()))
                segments.push_back(s);
        const TWireIndex index(segments, TWireIndex::Full);
        std::vector<uint32_t> found;
        for (const TGummibandPoint& p : RubberPoints) {
            // A line that ends where it starts connects nothing. One that would also meet
            // other pins or wires is left out: the wire's end stays open rather than joining
            // nets the person never drew together.
            if (!IsStraight(p) || (p.AnchorX == p.EndX && p.AnchorY == p.EndY)
                || RubberLineMeetsMore(p, index, found))
                continue;
            TSegment* segment =
                board.AddSegment(QPoint(p.AnchorX, p.AnchorY), QPoint(p.EndX, p.EndY));
            segment->Selected = true;
        }
        board.NormaliseSelectedWires();
    }
    RubberBandActive = false;
    if (button == kLeftButton) {
        board.NormaliseSelectedWires();
        // Ends of moved wires that came to lie on a pin's line or on a body, and wire ends a
        // moved pin or body came to lie over, go on to the pin or are told open. An end that
        // moved with its pin lies where it lay before: it is neither joined nor told of again.
        if (Moved || e.Mode == kModePlacing) {
            const TPlatine::TPinJoins joins = board.JoinWireEndsToPins(
                [](QPoint, const TSegment& wire, const TIOBauteil& component) {
                    return wire.Selected != component.Selected;
                });
            if (joins.Joined > 0)
                board.NormaliseSelectedWires();
            board.TellEndsLeftOpen(joins);
        }
    } else if (button == kRightButton)
        board.DeleteSelection();
    Moved = false;
    bool editHardware = false;
    if (e.Mode == kModePlacing) {
        e.Mode = e.SavedMode;
        e.View.Cursor = e.View.SavedCursor;
        // A hardware component dropped from the palette opens its settings at once. Its pin
        // segments come after it on the board, so it is found among the placed items.
        if (e.PlacingTool.PlacingFromPalette && button == kLeftButton)
            editHardware = std::any_of(
                board.CircuitItems().begin(), board.CircuitItems().end(),
                [](const auto& item) { return item->Selected && item->IsHardware(); });
    }
    e.Dragging = false;
    e.ReleaseCursor();
    DragStarted = true;
    e.PlacingTool.PlacingFromPalette = false;
    if (editHardware)
        board.EditSelectedProperties();
}

QString TSelectTool::HintAt(int x, int y)
{
    if (!ShowComponentHints)
        return QString();
    TCanvas canvas;
    m_editor.View.SetMapping(canvas);
    const std::vector<TBauteil*> hits = m_editor.Board.ItemsAt(QPoint(x, y), canvas, true);
    return hits.empty() ? QString() : hits.front()->GetHint();
}
