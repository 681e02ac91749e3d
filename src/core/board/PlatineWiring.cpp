// Wire normalisation. After every change of wires the affected segments are normalised so that
// connectivity follows from end-point equality alone: touching collinear pieces merge, a
// segment with another segment's end in its interior is split there, junction dots mark points
// where three or more ends meet, and pins with a wire ending on their pin segment are marked
// connected. Wire ends drawn or dragged onto a pin go on to it in PlatinePinEnds.cpp.
#include "core/board/Platine.h"

#include "core/board/FlagGuard.h"
#include "core/board/SegmentEnds.h"
#include "core/board/WireIndex.h"
#include "core/board/WireRuns.h"
#include "core/circuit/Segment.h"
#include "core/model/Iobt.h"
#include "platform/Types.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <unordered_set>

namespace {

std::vector<TSegment*> SelectedSegments(const std::vector<std::unique_ptr<TBauteil>>& items)
{
    std::vector<TSegment*> selected;
    for (const auto& item : items) {
        auto* s = dynamic_cast<TSegment*>(item.get());
        if (s && s->Selected)
            selected.push_back(s);
    }
    return selected;
}

// Empties the work list when a normalisation ends, also when it ends early.
class TWorkListScope {
public:
    explicit TWorkListScope(std::vector<TSegment*>& list) : m_list(list) {}
    ~TWorkListScope() { m_list.clear(); }
    TWorkListScope(const TWorkListScope&) = delete;
    TWorkListScope& operator=(const TWorkListScope&) = delete;

private:
    std::vector<TSegment*>& m_list;
};

void AddUnique(std::vector<TSegment*>& list, TSegment* s)
{
    if (std::find(list.begin(), list.end(), s) == list.end())
        list.push_back(s);
}

// Lends a wire index to the board for the time of one pass.
class TIndexLoan {
public:
    TIndexLoan(TWireIndex*& slot, TWireIndex* index) : m_slot(slot), m_old(slot) { slot = index; }
    ~TIndexLoan() { m_slot = m_old; }
    TIndexLoan(const TIndexLoan&) = delete;
    TIndexLoan& operator=(const TIndexLoan&) = delete;

private:
    TWireIndex*& m_slot;
    TWireIndex* m_old;
};

void Compact(std::vector<TSegment*>& list)
{
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

// The keys to look at again, in ascending order: the passes below find the pair a
// restarting scan would find first, the earliest segment (by key) that has a partner. Keys
// below `next` are known to have none unless they are queued here again; a change queues
// every earlier key whose answer it may have changed. The queue is a heap in one array with a
// mark per key, so that a pass allocates nothing per queued key.
class TPassOrder {
public:
    explicit TPassOrder(const TWireIndex& index) : m_index(index) {}
    // The next key to examine; false when the pass is done.
    bool Next(uint32_t& key)
    {
        if (!m_again.empty() && m_again.front() >= m_next) {
            for (uint32_t k : m_again)
                m_queued[k] = false;
            m_again.clear();
        }
        m_revisit = !m_again.empty();
        if (!m_revisit && m_next >= m_index.Size())
            return false;
        key = m_revisit ? m_again.front() : m_next;
        return true;
    }
    // The key just examined has no partner.
    void Done()
    {
        if (!m_revisit) {
            ++m_next;
            return;
        }
        m_queued[m_again.front()] = false;
        std::pop_heap(m_again.begin(), m_again.end(), std::greater<>());
        m_again.pop_back();
    }
    // Keys whose answer may have changed (the examined one stays current).
    void Queue(const std::vector<uint32_t>& keys)
    {
        for (uint32_t k : keys) {
            if (k >= m_next)
                continue;
            if (m_queued.size() <= k)
                m_queued.resize(std::max<size_t>(m_index.Size(), size_t(k) + 1), false);
            if (m_queued[k])
                continue;
            m_queued[k] = true;
            m_again.push_back(k);
            std::push_heap(m_again.begin(), m_again.end(), std::greater<>());
        }
    }

private:
    const TWireIndex& m_index;
    std::vector<uint32_t> m_again;  // a heap, the smallest key first
    std::vector<bool> m_queued;     // by key: in m_again
    uint32_t m_next = 0;
    bool m_revisit = false;
};

// Extends a along its axis over b; the merged ends keep the dots of the piece they come from.
void ExtendOver(TSegment& a, const TSegment& b)
{
    int32_t TSegment::*from = a.IsVertical() ? &TSegment::Y1 : &TSegment::X1;
    int32_t TSegment::*to = a.IsVertical() ? &TSegment::Y2 : &TSegment::X2;
    if (b.*from < a.*from) {
        a.*from = b.*from;
        a.StartDot = b.StartDot;
    }
    if (b.*to > a.*to) {
        a.*to = b.*to;
        a.EndDot = b.EndDot;
    }
}

// Sorted, without repeats, and only keys after `after`.
void KeysAfter(std::vector<uint32_t>& keys, uint32_t after)
{
    keys.erase(std::remove_if(keys.begin(), keys.end(), [after](uint32_t k) { return k <= after; }),
               keys.end());
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

} // namespace

// --- Grid ------------------------------------------------------------------------------------

QPoint TPlatine::SnapToGrid(QPoint p) const
{
    auto snap = [](int v) {
        return int(RoundHalfEven(Extended(v) / Extended(kGridStep))) * kGridStep;
    };
    return QPoint(snap(p.x()), snap(p.y()));
}

// --- Adding ----------------------------------------------------------------------------------

void TPlatine::AddWire(QPoint p1, QPoint p2)
{
    TWorkListScope scope(m_wireWork);
    TSegment* segment = AddSegment(p1, p2);
    CollectTouching({segment}, false);
    AddUnique(m_wireWork, segment);
    MergeWires();
    SplitWires();
    UpdateJunctionDots();
    MarkConnectedPins();
}

// --- Normalisation entry points --------------------------------------------------------------

void TPlatine::NormaliseSelectedWires()
{
    TWorkListScope scope(m_wireWork);
    CollectTouching(SelectedSegments(m_items), true);
    MergeWires();
    SplitWires();
    UpdateJunctionDots();
    MarkConnectedPins();
}

void TPlatine::NormaliseAllWires()
{
    // The whole board is drawn again once at the end, not piece by piece.
    bool wasNoPaint = false;
    {
        TFlagGuard noPaint(m_noPaint, true);
        wasNoPaint = noPaint.Old();
        TWorkListScope scope(m_wireWork);
        m_wireWork.reserve(m_items.size());
        for (const auto& item : m_items) {
            if (auto* s = dynamic_cast<TSegment*>(item.get()))
                m_wireWork.push_back(s);
        }
        MergeWires();
        UpdateJunctionDots();
        SplitWires();
        MarkConnectedPins();
    }
    if (!wasNoPaint)
        Repaint();
}

void TPlatine::DetachSelectedWires()
{
    TWorkListScope scope(m_wireWork);
    const std::vector<TSegment*> selected = SelectedSegments(m_items);
    CollectTouching(selected, false);
    for (TSegment* s : selected) {
        if (s->StartDot || s->EndDot) {
            s->StartDot = false;
            s->EndDot = false;
            InvalidateObject(s);
        }
        if (TBauteilPin* pin = s->Pin()) {
            pin->Connected = false;
            InvalidateObject(s->Owner);
        }
    }
    MergeWires();
    SplitWires();
    UpdateJunctionDots();
    UnmarkFreePins();
}

// --- Building blocks -------------------------------------------------------------------------

bool TPlatine::SegmentsTouch(const TSegment& a, const TSegment& b)
{
    const QPoint as = SegmentStart(a), ae = SegmentEnd(a), bs = SegmentStart(b), be = SegmentEnd(b);
    if (as == bs || as == be || ae == bs || ae == be)
        return true;
    return InsideSegment(a, bs) || InsideSegment(a, be) || InsideSegment(b, as) || InsideSegment(b, ae);
}

void TPlatine::CollectTouching(const std::vector<TSegment*>& segments, bool withThemselves)
{
    std::vector<TSegment*> unselected;
    for (const auto& item : m_items) {
        auto* other = dynamic_cast<TSegment*>(item.get());
        if (other && !other->Selected)
            unselected.push_back(other);
    }
    const TWireIndex index(unselected, TWireIndex::Full);
    std::unordered_set<const TSegment*> listed(m_wireWork.begin(), m_wireWork.end());
    auto add = [this, &listed](TSegment* s) {
        if (listed.insert(s).second)
            m_wireWork.push_back(s);
    };
    std::vector<uint32_t> found;
    for (TSegment* segment : segments) {
        if (withThemselves)
            add(segment);
        found.clear();
        index.CollectTouching(*segment, found);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (uint32_t k : found) {
            TSegment* other = index.At(k);
            if (other != segment && SegmentsTouch(*segment, *other))
                add(other);
        }
    }
}

int TPlatine::CountEndsAt(QPoint p) const
{
    if (m_wireIndex)
        return m_wireIndex->EndsAt(p);
    int count = 0;
    for (const TSegment* s : m_wireWork) {
        if (s && (SegmentStart(*s) == p || SegmentEnd(*s) == p))
            ++count;
    }
    return count;
}

bool TPlatine::CanMergeSegments(const TSegment& a, const TSegment& b) const
{
    if (a.IsPinSegment() || b.IsPinSegment() || a.IsVertical() != b.IsVertical())
        return false;
    auto freeAt = [this](QPoint p) { return CountEndsAt(p) < 3; };
    const QPoint as = SegmentStart(a), ae = SegmentEnd(a), bs = SegmentStart(b), be = SegmentEnd(b);
    if (as == be && freeAt(as))
        return true;
    if (ae == bs && freeAt(ae))
        return true;
    if (as == bs && freeAt(as))
        return true;
    if (ae == be && freeAt(ae))
        return true;
    if ((InsideSegment(a, bs) && freeAt(bs)) || (InsideSegment(a, be) && freeAt(be)))
        return true;
    return (InsideSegment(b, as) && freeAt(as)) || (InsideSegment(b, ae) && freeAt(ae));
}

void TPlatine::MergeSegments(TSegment* a, TSegment* b)
{
    InvalidateObject(a);
    if (m_wireIndex) {
        m_wireIndex->Remove(a);
        m_wireIndex->Remove(b);
    }
    ExtendOver(*a, *b);
    if (m_wireIndex) {
        // Within a pass the piece leaves the work list at once and the board when the pass
        // ends, all pieces together.
        m_wireIndex->Insert(a);
        const uint32_t key = m_wireIndex->KeyOf(b);
        m_wireIndex->Drop(b);
        m_wireWork[key] = nullptr;
        m_mergedAway.push_back(b);
        if (!m_noPaint && m_events.OnInvalidateRect)
            m_events.OnInvalidateRect(b->GetBounds());
    } else {
        RemoveObject(b);
    }
    InvalidateObject(a);
}

uint32_t TPlatine::MergeWireRuns()
{
    const TWireRuns runs = FindWireRuns(m_wireWork);
    if (runs.Count() == 0)
        return TWireIndex::kNone;
    std::vector<const TBauteil*> merged;
    merged.reserve(runs.Keys.size() - runs.Count());
    for (size_t r = 0; r < runs.Count(); ++r) {
        // The first piece takes in the others, as the pass would: it has the smallest key.
        TSegment* a = m_wireWork[runs.Keys[runs.Starts[r]]];
        InvalidateObject(a);
        for (uint32_t i = runs.Starts[r] + 1; i < runs.Starts[r + 1]; ++i) {
            TSegment*& b = m_wireWork[runs.Keys[i]];
            ExtendOver(*a, *b);
            merged.push_back(b);
            b = nullptr;
        }
        InvalidateObject(a);
    }
    // Only pieces after a run's first piece leave the list, so the first run's place stays.
    Compact(m_wireWork);
    // Only plain wire pieces go, each once: no component, pin or name goes with them, so they
    // leave without the walks over every item that removing components needs.
    std::sort(merged.begin(), merged.end());
    TakeOutAndFree(merged, false);
    return runs.Keys.front();
}

void TPlatine::MergeWires()
{
    Compact(m_wireWork);
    // The runs go first and at once, and their pieces leave the board before the pass builds
    // its index. Every dot is set at the first merge: where the pass reaches the first run
    // unless it merged before.
    const uint32_t firstRun = MergeWireRuns();
    TWireIndex index(m_wireWork, TWireIndex::Full);
    TIndexLoan loan(m_wireIndex, &index);
    m_mergedAway.clear();
    TPassOrder order(index);
    bool dotsSet = false;
    std::vector<uint32_t> found;
    uint32_t i = 0;
    while (order.Next(i)) {
        if (!dotsSet && i >= firstRun) {
            UpdateJunctionDots();
            dotsSet = true;
        }
        TSegment* a = index.At(i);
        TSegment* b = nullptr;
        if (a) {
            found.clear();
            index.CollectTouching(*a, found);
            KeysAfter(found, i);
            for (uint32_t k : found) {
                if (CanMergeSegments(*a, *index.At(k))) {
                    b = index.At(k);
                    break;
                }
            }
        }
        if (!b) {
            order.Done();
            continue;
        }
        std::array<QPoint, 6> points{SegmentStart(*a), SegmentEnd(*a), SegmentStart(*b), SegmentEnd(*b)};
        MergeSegments(a, b);
        // Merged with an askew piece, a may end where no end was before.
        size_t count = 4;
        for (const QPoint p : {SegmentStart(*a), SegmentEnd(*a)}) {
            if (std::find(points.begin(), points.begin() + count, p) == points.begin() + count)
                points[count++] = p;
        }
        const std::span<const QPoint> changed(points.data(), count);
        // Dots change only where the number of ends changed, once every dot has been set.
        found.clear();
        for (const QPoint p : changed)
            index.CollectEndsAt(p, found);
        if (!dotsSet) {
            UpdateJunctionDots();
            dotsSet = true;
        } else {
            for (uint32_t k : found)
                UpdateDotsOf(*index.At(k));
        }
        for (const QPoint p : changed)
            index.CollectContaining(p, found);
        index.CollectEndsInside(*a, found);
        order.Queue(found);
    }
    Compact(m_wireWork);
    std::vector<TBauteil*> merged;
    merged.swap(m_mergedAway);
    RemoveItems(merged, false);
}

void TPlatine::SplitSegment(TSegment* segment, QPoint p)
{
    const QPoint formerEnd = SegmentEnd(*segment);
    const bool formerDot = segment->EndDot;
    InvalidateObject(segment);
    if (m_wireIndex)
        m_wireIndex->Remove(segment);
    if (segment->IsVertical())
        segment->Y2 = p.y();
    else
        segment->X2 = p.x();
    segment->EndDot = false;
    if (m_wireIndex)
        m_wireIndex->Insert(segment);
    InvalidateObject(segment);
    TSegment* rest = AddSegment(p, formerEnd);
    rest->EndDot = formerDot;
    m_wireWork.push_back(rest);  // a new segment, never on the list yet
    if (m_wireIndex)
        m_wireIndex->Append(rest);
}

void TPlatine::SplitWires()
{
    // Splits `target` at the first end of `by` that lies inside it.
    auto splitBy = [this](TSegment* target, const TSegment* by) {
        for (const QPoint p : {SegmentStart(*by), SegmentEnd(*by)}) {
            if (InsideSegment(*target, p)) {
                SplitSegment(target, p);
                return true;
            }
        }
        return false;
    };
    auto splits = [](const TSegment& a, const TSegment& b) {
        if (a.Selected && b.Selected)
            return false;
        return InsideSegment(a, SegmentStart(b)) || InsideSegment(a, SegmentEnd(b)) || InsideSegment(b, SegmentStart(a))
            || InsideSegment(b, SegmentEnd(a));
    };
    Compact(m_wireWork);
    // Two selected segments never split each other: a list of selected ones alone stays.
    if (std::all_of(m_wireWork.begin(), m_wireWork.end(), [](const TSegment* s) { return s->Selected; }))
        return;
    TWireIndex index(m_wireWork, TWireIndex::Full);
    TIndexLoan loan(m_wireIndex, &index);
    TPassOrder order(index);
    std::vector<uint32_t> found;
    uint32_t i = 0;
    while (order.Next(i)) {
        TSegment* a = index.At(i);
        found.clear();
        index.CollectTouching(*a, found);
        KeysAfter(found, i);
        const auto partner = std::find_if(found.begin(), found.end(),
                                          [&](uint32_t k) { return splits(*a, *index.At(k)); });
        if (partner == found.end()) {
            order.Done();
            continue;
        }
        TSegment* b = index.At(*partner);
        const uint32_t firstNew = index.Size();
        splitBy(a, b);
        splitBy(b, a);
        found.clear();
        index.CollectTouching(*a, found);
        index.CollectTouching(*b, found);
        for (uint32_t k = firstNew; k < index.Size(); ++k)
            index.CollectTouching(*index.At(k), found);
        order.Queue(found);
    }
}

void TPlatine::UpdateDotsOf(TSegment& s)
{
    bool changed = false;
    auto update = [&](bool& dot, QPoint p) {
        const int n = CountEndsAt(p);
        const bool old = dot;
        if (n > 2)
            dot = true;
        else if (n == 2)
            dot = false;
        changed = changed || dot != old;
    };
    update(s.StartDot, SegmentStart(s));
    update(s.EndDot, SegmentEnd(s));
    if (changed)
        InvalidateObject(&s);
}

void TPlatine::UpdateJunctionDots()
{
    auto update = [this] {
        for (TSegment* s : m_wireWork) {
            if (s)
                UpdateDotsOf(*s);
        }
    };
    // Within a merge pass the pass's index counts, and the list has gaps.
    if (m_wireIndex) {
        update();
        return;
    }
    Compact(m_wireWork);
    TWireIndex counts(m_wireWork, TWireIndex::Ends);
    TIndexLoan loan(m_wireIndex, &counts);
    update();
}

void TPlatine::MarkConnectedPins()
{
    Compact(m_wireWork);
    const TWireIndex counts(m_wireWork, TWireIndex::Ends);
    for (TSegment* s : m_wireWork) {
        TBauteilPin* pin = s->Pin();
        if (!pin || counts.EndsAt(SegmentStart(*s)) <= 1)
            continue;
        pin->Connected = true;
        InvalidateObject(s->Owner);
    }
}

void TPlatine::UnmarkFreePins()
{
    Compact(m_wireWork);
    const TWireIndex counts(m_wireWork, TWireIndex::Ends);
    for (TSegment* s : m_wireWork) {
        TBauteilPin* pin = s->Pin();
        if (!pin || counts.EndsAt(SegmentStart(*s)) >= 2)
            continue;
        pin->Connected = false;
        InvalidateObject(s->Owner);
    }
}
