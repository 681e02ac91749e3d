/*
 * Merges, splits and dots a board's wire segments by comparing them pair by pair. The functions
 * that normalise, detach or add wires fill a work list kept per board, run the merge, split, dot
 * and pin passes over it, and empty it again. Those passes see only listed segments, so what is
 * listed, and in which order, decides which ends count and which segment survives a merge.
 * RubberPoints stands apart: it reads the board directly and changes nothing.
 */
#pragma once
// The wire normalisation rules in their plainest form, kept as the reference that the board's
// own (indexed) normalisation must match step for step: every pass rescans all pairs from the
// start after each change, every merge recomputes every junction dot, and ends are counted by
// walking the work list. Slow on purpose; only for small boards.

#include "core/board/Platine.h"
#include "core/board/SegmentEnds.h"
#include "core/circuit/Segment.h"
#include "core/model/Iobt.h"

#include <QPoint>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace reference {

// What a segment is asked, as the board asks it.
inline constexpr auto StartOf = &SegmentStart;
inline constexpr auto EndOf = &SegmentEnd;
inline constexpr auto Inside = &InsideSegment;

inline void AddUnique(std::vector<TSegment*>& list, TSegment* s)
{
    if (std::find(list.begin(), list.end(), s) == list.end())
        list.push_back(s);
}

inline std::vector<TSegment*> SelectedSegments(const TPlatine& board)
{
    std::vector<TSegment*> out;
    for (const auto& item : board.CircuitItems()) {
        auto* s = dynamic_cast<TSegment*>(item.get());
        if (s && s->Selected)
            out.push_back(s);
    }
    return out;
}

// The reference's own work list per board (the board's list belongs to its own normalisation).
inline std::vector<TSegment*>& WorkOf(const TPlatine& board)
{
    // The lists outlive the boards and are keyed by address, so an entry left filled would hand
    // its stale pointers to a later board at the same address. References to an entry stay valid
    // when other boards are added to the map.
    static std::unordered_map<const TPlatine*, std::vector<TSegment*>> lists;
    return lists[&board];
}

// Counts segments, not ends: a segment of zero length at p adds one, though both its ends lie
// there.
inline int CountEndsAt(const TPlatine& board, QPoint p)
{
    int n = 0;
    for (const TSegment* s : WorkOf(board))
        n += StartOf(*s) == p || EndOf(*s) == p;
    return n;
}

// Skips selected segments, because the callers that work on a selection either list those
// themselves or want them left out.
inline void CollectTouching(TPlatine& board, TSegment* segment)
{
    for (const auto& item : board.CircuitItems()) {
        auto* other = dynamic_cast<TSegment*>(item.get());
        if (other && other != segment && !other->Selected
            && TPlatine::SegmentsTouch(*segment, *other))
            AddUnique(WorkOf(board), other);
    }
}

inline bool CanMerge(const TPlatine& board, const TSegment& a, const TSegment& b)
{
    if (a.IsPinSegment() || b.IsPinSegment() || a.IsVertical() != b.IsVertical())
        return false;
    // The two candidates may account for two of the ends at p; a third makes it a junction that
    // must stay. Pieces 0-40 and 40-100 on one row join at 40 when the count is 2, but not when
    // another wire also ends there.
    auto freeAt = [&board](QPoint p) { return CountEndsAt(board, p) < 3; };
    const QPoint as = StartOf(a), ae = EndOf(a), bs = StartOf(b), be = EndOf(b);
    return (as == be && freeAt(as)) || (ae == bs && freeAt(ae)) || (as == bs && freeAt(as))
        || (ae == be && freeAt(ae)) || (Inside(a, bs) && freeAt(bs))
        || (Inside(a, be) && freeAt(be)) || (Inside(b, as) && freeAt(as))
        || (Inside(b, ae) && freeAt(ae));
}

inline void UpdateJunctionDots(TPlatine& board)
{
    for (TSegment* s : WorkOf(board)) {
        for (auto [dot, p] : {std::pair{&s->StartDot, StartOf(*s)}, std::pair{&s->EndDot, EndOf(*s)}}) {
            const int n = CountEndsAt(board, p);
            // A count of 1 leaves the stored dot alone, so a free end keeps whatever dot it had.
            if (n > 2)
                *dot = true;
            else if (n == 2)
                *dot = false;
        }
    }
}

// Stretches a over b along their shared direction and takes b's dot only at an end that moves.
// With a at 0-40 and b at 40-100, a becomes 0-100 with b's end dot. This relies on each segment's
// first coordinate not exceeding its second.
inline void MergeSegments(TPlatine& board, TSegment* a, TSegment* b)
{
    if (a->IsVertical()) {
        if (b->Y1 < a->Y1) {
            a->Y1 = b->Y1;
            a->StartDot = b->StartDot;
        }
        if (b->Y2 > a->Y2) {
            a->Y2 = b->Y2;
            a->EndDot = b->EndDot;
        }
    } else {
        if (b->X1 < a->X1) {
            a->X1 = b->X1;
            a->StartDot = b->StartDot;
        }
        if (b->X2 > a->X2) {
            a->X2 = b->X2;
            a->EndDot = b->EndDot;
        }
    }
    // Must come off the list before the board removes it, or later passes would follow a pointer
    // to a removed segment.
    std::erase(WorkOf(board), b);
    board.RemoveObject(b);
}

inline void MergeWires(TPlatine& board)
{
    std::vector<TSegment*>& work = WorkOf(board);
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < work.size() && !merged; ++i) {
            for (size_t j = i + 1; j < work.size(); ++j) {
                if (!CanMerge(board, *work[i], *work[j]))
                    continue;
                MergeSegments(board, work[i], work[j]);
                // The next merge may copy these dots to another segment, so they have to be
                // current after each merge and not just at the end.
                UpdateJunctionDots(board);
                merged = true;
                break;
            }
        }
    }
}

// Shortens the segment to end at p and appends a new piece from p to the former end, which
// inherits the former end dot. The cut itself starts without a dot.
inline void SplitSegment(TPlatine& board, TSegment* segment, QPoint p)
{
    const QPoint formerEnd = EndOf(*segment);
    const bool formerDot = segment->EndDot;
    if (segment->IsVertical())
        segment->Y2 = p.y();
    else
        segment->X2 = p.x();
    segment->EndDot = false;
    TSegment* rest = board.AddSegment(p, formerEnd);
    rest->EndDot = formerDot;
    AddUnique(WorkOf(board), rest);
}

inline void SplitWires(TPlatine& board)
{
    std::vector<TSegment*>& work = WorkOf(board);
    // Only an end lying inside the target cuts it, so two wires that merely cross stay whole. A
    // wire 0-100 met at 40 by another's end becomes 0-40 and 40-100.
    auto splitBy = [&board](TSegment* target, const TSegment* by) {
        for (const QPoint p : {StartOf(*by), EndOf(*by)}) {
            if (Inside(*target, p)) {
                SplitSegment(board, target, p);
                return true;
            }
        }
        return false;
    };
    for (bool split = true; split;) {
        split = false;
        for (size_t i = 0; i < work.size() && !split; ++i) {
            for (size_t j = i + 1; j < work.size(); ++j) {
                TSegment* a = work[i];
                TSegment* b = work[j];
                // Two selected segments never cut each other; with everything selected, this pass
                // changes nothing.
                if (a->Selected && b->Selected)
                    continue;
                // Both directions are tried before the restart, which affects the order in which
                // new pieces join the list.
                const bool first = splitBy(a, b);
                const bool second = splitBy(b, a);
                if (first || second) {
                    split = true;
                    break;
                }
            }
        }
    }
}

// The count includes the pin's own segment, so 2 means something else ends there. One call either
// sets marks or clears them, never both.
inline void MarkPins(TPlatine& board, bool connect)
{
    for (TSegment* s : WorkOf(board)) {
        TBauteilPin* pin = s->Pin();
        const int n = pin ? CountEndsAt(board, StartOf(*s)) : 0;
        if (pin && connect && n > 1)
            pin->Connected = true;
        if (pin && !connect && n < 2)
            pin->Connected = false;
    }
}

inline void NormaliseAllWires(TPlatine& board)
{
    for (const auto& item : board.CircuitItems()) {
        if (auto* s = dynamic_cast<TSegment*>(item.get()))
            WorkOf(board).push_back(s);
    }
    MergeWires(board);
    // Here dots are settled before the split, unlike in the functions below, so pieces cut
    // afterwards keep the dots the split gave them.
    UpdateJunctionDots(board);
    SplitWires(board);
    MarkPins(board, true);
    WorkOf(board).clear();
}

inline void NormaliseSelectedWires(TPlatine& board)
{
    for (TSegment* s : SelectedSegments(board)) {
        // Each selected segment is followed by its unselected neighbours; since the earlier of two
        // merged segments survives, this order shows in the result.
        AddUnique(WorkOf(board), s);
        CollectTouching(board, s);
    }
    MergeWires(board);
    SplitWires(board);
    UpdateJunctionDots(board);
    MarkPins(board, true);
    WorkOf(board).clear();
}

inline void DetachSelectedWires(TPlatine& board)
{
    for (TSegment* s : SelectedSegments(board)) {
        // Only the neighbours are listed, not the selected segment, so the passes below count ends
        // as if the selection had already gone. That is why its own dots and pin mark are cleared
        // directly here.
        CollectTouching(board, s);
        s->StartDot = false;
        s->EndDot = false;
        if (TBauteilPin* pin = s->Pin())
            pin->Connected = false;
    }
    MergeWires(board);
    SplitWires(board);
    UpdateJunctionDots(board);
    MarkPins(board, false);
    WorkOf(board).clear();
}

inline void AddWire(TPlatine& board, QPoint p1, QPoint p2)
{
    TSegment* segment = board.AddSegment(p1, p2);
    // Neighbours are listed before the new segment, so when it merges with one of them, the
    // existing wire survives and takes over its extent.
    CollectTouching(board, segment);
    AddUnique(WorkOf(board), segment);
    MergeWires(board);
    SplitWires(board);
    UpdateJunctionDots(board);
    MarkPins(board, true);
    WorkOf(board).clear();
}

// The points where a selected segment ends on an unselected one, in the order the pairs are
// met (selected, then unselected, then start before end), each point once.
inline std::vector<QPoint> RubberPoints(const TPlatine& board)
{
    std::vector<const TSegment*> selected, unselected;
    for (const auto& item : board.CircuitItems()) {
        if (const auto* s = dynamic_cast<const TSegment*>(item.get()))
            (s->Selected ? selected : unselected).push_back(s);
    }
    std::vector<QPoint> out;
    for (const TSegment* s : selected) {
        for (const TSegment* u : unselected) {
            for (const QPoint end : {StartOf(*s), EndOf(*s)}) {
                // Only end on end counts; a selected end in the middle of an unselected segment
                // gives no point.
                if ((end == StartOf(*u) || end == EndOf(*u))
                    && std::find(out.begin(), out.end(), end) == out.end())
                    out.push_back(end);
            }
        }
    }
    return out;
}

} // namespace reference
