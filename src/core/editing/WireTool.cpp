#include "core/editing/WireTool.h"

#include "core/board/Platine.h"
#include "core/circuit/Segment.h"
#include "core/editing/BoardEditor.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

QPoint TWireTool::OrthogonalCorner(QPoint start, QPoint p)
{
    if (std::abs(start.y() - p.y()) >= std::abs(start.x() - p.x()))
        return QPoint(start.x(), p.y());
    return QPoint(p.x(), start.y());
}

QPoint TWireTool::LegEnd(QPoint p) const
{
    // The leg runs along the axis the mouse is nearer, to where a wire drawn at p goes.
    const QPoint target = m_editor.Board.WirePointAt(p);
    if (OrthogonalCorner(WireStart, p).x() == WireStart.x())
        return QPoint(WireStart.x(), target.y());
    return QPoint(target.x(), WireStart.y());
}

bool TWireTool::OffPinEnd(QPoint clicked, QPoint taken)
{
    return taken != clicked
           && std::max(std::abs(clicked.x() - taken.x()), std::abs(clicked.y() - taken.y()))
                  > TSegment::kPinCatch;
}

void TWireTool::WireClick(int x, int y, int button)
{
    TBoardEditor& e = m_editor;
    TPlatine& board = e.Board;
    const QPoint p = e.View.ScreenToBoard(QPoint(x, y));
    if (!e.Dragging) {
        if (button == kLeftButton) {
            board.SelectAll(false);
            e.Dragging = true;
            e.ConfineCursor();
            WireStart = board.WirePointAt(p);
            m_firstLeg = true;
            m_startCarried = OffPinEnd(p, WireStart) && board.PinTakingPoint(WireStart).Pin;
            TempLine = TTempline{};
            TempLine->Start = WireStart;
            TempLine->End = WireStart;
        } else if (button == kRightButton) {
            if (Crosshair)
                Crosshair->Shown = false;
            e.ChangeMode(kModeSelect);
        }
        return;
    }
    if (button == kLeftButton) {
        if (Crosshair)
            Crosshair->Shown = false;
        if (TempLine)
            TempLine->Shown = false;
        const QPoint target = board.WirePointAt(p);
        const QPoint corner = LegEnd(p);
        // A click on the leg's own start adds no zero-length piece of wire.
        if (corner != WireStart) {
            // A click on a pin lays no leg that would join another pin as well (one whose end
            // it would reach or pass over, from a corner level with it): the wire stays where
            // it was, and the person is told.
            if (TSegment* aimed = board.PinTakingPoint(target).Pin;
                aimed && QPoint(aimed->X1, aimed->Y1) == target) {
                std::vector<TSegment*> others = board.PinsALegJoins(WireStart, corner);
                std::erase_if(others, [target](const TSegment* s) {
                    return QPoint(s->X1, s->Y1) == target;
                });
                if (!others.empty()) {
                    board.TellLegNotLaid(*aimed, others);
                    if (Crosshair)
                        Crosshair->Shown = true;
                    return;
                }
            }
            // A leg onto a pin that would tie an output on the wire to another one is not laid
            // where the board chose a pin for the person: the click stood for the pin off its
            // end, or the wire was begun so at an output. The wire's end stays open, and the
            // person is told.
            if (TSegment* aimed = board.PinTakingPoint(target).Pin;
                aimed && corner == target && QPoint(aimed->X1, aimed->Y1) == target
                && (m_startCarried || OffPinEnd(p, target))) {
                if (const auto tied = board.OutputsTiedBy(WireStart, *aimed); tied[0]) {
                    TPlatine::TPinJoins open;
                    open.LeftOpen.push_back({WireStart, aimed->Owner, aimed, nullptr, tied});
                    board.TellEndsLeftOpen(open);
                    if (Crosshair)
                        Crosshair->Shown = true;
                    return;
                }
            }
            // The leg reaches where the user clicked and something is there to connect to: a
            // pin's connection point itself, or a wire.
            bool connects = corner == target
                && (board.PinEndAt(corner) == corner || board.WireAt(corner));
            board.AddWire(WireStart, corner);
            // A leg that ends on a pin's line, or on the body beside the pin, goes on to the
            // pin, whichever way it came; where it cannot, or where it ends on a body that
            // stands for no pin, its end stays open and the person is told. Only the end
            // clicked can finish the wire.
            const auto joinEndAt = [&board](QPoint at) {
                return board.JoinWireEndsToPins(
                    [at](QPoint end, const TSegment&, const TIOBauteil&) { return end == at; });
            };
            TPlatine::TPinJoins joins = joinEndAt(corner);
            connects = connects || joins.Joined > 0;
            // The wire's start is looked at with its first leg, after the end clicked: begun on
            // a body where the click stood for no pin, it lies on the grid point nearest to the
            // click, which may stand for a pin (a click that stood for one began at the pin).
            // A first leg along the body onto the start's own pin has joined the start with the
            // end clicked.
            TSegment* startPin = m_firstLeg ? board.PinTakingPoint(WireStart).Pin : nullptr;
            if (m_firstLeg
                && !(startPin && joins.Joined > 0 && board.PinTakingPoint(corner).Pin == startPin)) {
                const TPlatine::TPinJoins atStart = joinEndAt(WireStart);
                std::vector<TSegment*>& refused = joins.Refused;
                for (TSegment* pin : atStart.Refused)
                    if (std::find(refused.begin(), refused.end(), pin) == refused.end())
                        refused.push_back(pin);
                joins.LeftOpen.insert(joins.LeftOpen.end(), atStart.LeftOpen.begin(),
                                      atStart.LeftOpen.end());
            }
            m_firstLeg = false;
            board.TellEndsLeftOpen(joins);
            if (connects) {
                EndWire();
                EndedByClick = true;
                if (Crosshair)
                    Crosshair->Shown = true;
                if (StartedInSelectMode) {
                    if (Crosshair)
                        Crosshair->Shown = false;
                    e.ChangeMode(kModeSelect);
                    e.View.Cursor = kCursorDefault;
                }
                return;
            }
        }
        WireStart = corner;
        WireEnd = corner;
        if (TempLine) {
            TempLine->Start = corner;
            TempLine->End = corner;
        }
        if (Crosshair)
            Crosshair->Shown = true;
    } else if (button == kRightButton) {
        EndWire();
        if (Crosshair)
            Crosshair->Shown = false;
    }
}

void TWireTool::EndWire()
{
    TempLine.reset();
    m_editor.Dragging = false;
    m_editor.ReleaseCursor();
}

void TWireTool::UpdateWirePreview(int x, int y)
{
    if (!m_editor.Dragging || !TempLine)
        return;
    const QPoint p = m_editor.View.ScreenToBoard(QPoint(x, y));
    WireEnd = LegEnd(p);
    if (TempLine->Shown && TempLine->Start == WireStart && TempLine->End == WireEnd)
        return;
    TempLine->Start = WireStart;
    TempLine->End = WireEnd;
    TempLine->Shown = true;
}

void TWireTool::MoveCrosshair(int x, int y)
{
    if (!Crosshair)
        Crosshair = TFadenKreuz{};
    const QPoint p = m_editor.Board.WirePointAt(m_editor.View.ScreenToBoard(QPoint(x, y)));
    if (p == Crosshair->Position && Crosshair->Shown)
        return;
    Crosshair->Position = p;
    Crosshair->Shown = true;
}
