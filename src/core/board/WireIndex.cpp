#include "core/board/WireIndex.h"

#include "core/circuit/Segment.h"

#include <algorithm>

// Named, not anonymous: the helpers of PlatineWiring.cpp bear the same names.
namespace wire_index {

QPoint StartOf(const TSegment& s)
{
    return QPoint(s.X1, s.Y1);
}

QPoint EndOf(const TSegment& s)
{
    return QPoint(s.X2, s.Y2);
}

// Whether a segment from a to b has its interior along a row or along a column (a segment
// that is not vertical counts as lying on its start's row, as TSegment does).
bool AlongRow(QPoint a, QPoint b)
{
    return a.x() < b.x();
}

bool AlongColumn(QPoint a, QPoint b)
{
    return a.x() == b.x() && a.y() < b.y();
}

} // namespace wire_index

void TWireIndex::Enter(uint32_t key, const TSegment& segment)
{
    TEntered& entered = m_entered[key];
    entered.Start = wire_index::StartOf(segment);
    entered.End = wire_index::EndOf(segment);
    entered.In = true;
}

template <class TVisit>
void TWireIndex::ForEachEntry(uint32_t key, TVisit&& visit)
{
    const TEntered& entered = m_entered[key];
    const QPoint ends[] = {entered.Start, entered.End};
    for (uint32_t e = 0; e < (ends[1] == ends[0] ? 1u : 2u); ++e) {
        const QPoint p = ends[e];
        visit(m_rowEnds, m_rows, &TLine::Ends, p.y(), 2 * key + e, p.x(), p.x());
        if (m_kind == Full)
            visit(m_columnEnds, m_columns, &TLine::Ends, p.x(), 2 * key + e, p.y(), p.y());
    }
    if (m_kind == Ends)
        return;
    if (wire_index::AlongRow(ends[0], ends[1]))
        visit(m_interiors, m_rows, &TLine::Interiors, ends[0].y(), key, ends[0].x(), ends[1].x());
    else if (wire_index::AlongColumn(ends[0], ends[1]))
        visit(m_interiors, m_columns, &TLine::Interiors, ends[0].x(), key, ends[0].y(), ends[1].y());
}

TWireIndex::TWireIndex(const std::vector<TSegment*>& segments, TKind kind) : m_kind(kind)
{
    const size_t n = segments.size();
    m_segments.reserve(n);
    m_entered.reserve(n);
    m_keys.reserve(n);
    m_rowEnds.Grow(n * 2);
    if (kind == Full) {
        m_columnEnds.Grow(n * 2);
        m_interiors.Grow(n);
    }
    // The trees are built at once, line by line, from their entries sorted by line, position
    // and id: (line, position) packed so that unsigned order is signed order.
    struct TEntry {
        uint64_t Place;
        uint32_t Id;
        bool operator<(const TEntry& other) const
        {
            return Place < other.Place || (Place == other.Place && Id < other.Id);
        }
    };
    auto place = [](int32_t line, int32_t at) {
        return (uint64_t(uint32_t(line) ^ 0x80000000u) << 32) | (uint32_t(at) ^ 0x80000000u);
    };
    for (TSegment* segment : segments) {
        const auto key = uint32_t(m_segments.size());
        m_segments.push_back(segment);
        m_keys.emplace(segment, key);
        m_entered.emplace_back();
        Enter(key, *segment);
        ForEachEntry(key, [](TSpanTrees& trees, TLines&, uint32_t TLine::*, int32_t,
                             uint32_t id, int32_t from, int32_t to) { trees.Set(id, from, to); });
    }
    // One kind of tree after the other, so that one list of entries is held at a time.
    std::vector<TEntry> entries;
    entries.reserve(n * 2);
    std::vector<uint32_t> ids;
    auto build = [&](TLines& lines, uint32_t TLine::*root) {
        entries.clear();
        TSpanTrees* trees = nullptr;
        for (uint32_t key = 0; key < n; ++key) {
            ForEachEntry(key, [&](TSpanTrees& its, TLines& on, uint32_t TLine::*in, int32_t line,
                                  uint32_t id, int32_t from, int32_t) {
                if (&on == &lines && in == root) {
                    trees = &its;
                    entries.push_back({place(line, from), id});
                }
            });
        }
        std::sort(entries.begin(), entries.end());
        for (size_t first = 0; first < entries.size();) {
            const uint64_t line = entries[first].Place >> 32;
            ids.clear();
            size_t last = first;
            for (; last < entries.size() && entries[last].Place >> 32 == line; ++last)
                ids.push_back(entries[last].Id);
            lines[int32_t(uint32_t(line) ^ 0x80000000u)].*root = trees->Build(ids.data(), ids.size());
            first = last;
        }
    };
    build(m_rows, &TLine::Ends);
    if (kind == Ends)
        return;
    build(m_columns, &TLine::Ends);
    build(m_rows, &TLine::Interiors);
    build(m_columns, &TLine::Interiors);
}

uint32_t TWireIndex::Append(TSegment* segment)
{
    const auto key = uint32_t(m_segments.size());
    m_segments.push_back(segment);
    m_entered.emplace_back();
    m_keys.emplace(segment, key);
    m_rowEnds.Grow(size_t(key) * 2 + 2);
    if (m_kind == Full) {
        m_columnEnds.Grow(size_t(key) * 2 + 2);
        m_interiors.Grow(size_t(key) + 1);
    }
    Insert(segment);
    return key;
}

uint32_t TWireIndex::KeyOf(const TSegment* segment) const
{
    const auto found = m_keys.find(segment);
    return found == m_keys.end() ? kNone : found->second;
}

void TWireIndex::Insert(const TSegment* segment)
{
    const uint32_t key = KeyOf(segment);
    if (key == kNone)
        return;
    TakeOut(key);
    Enter(key, *segment);
    ForEachEntry(key, [](TSpanTrees& trees, TLines& lines, uint32_t TLine::*root, int32_t line,
                         uint32_t id, int32_t from, int32_t to) {
        trees.Insert(lines[line].*root, id, from, to);
    });
}

void TWireIndex::Remove(const TSegment* segment)
{
    const uint32_t key = KeyOf(segment);
    if (key != kNone)
        TakeOut(key);
}

void TWireIndex::TakeOut(uint32_t key)
{
    if (!m_entered[key].In)
        return;
    ForEachEntry(key, [](TSpanTrees& trees, TLines& lines, uint32_t TLine::*root, int32_t line,
                         uint32_t id, int32_t, int32_t) { trees.Erase(lines[line].*root, id); });
    m_entered[key].In = false;
}

void TWireIndex::Drop(const TSegment* segment)
{
    const auto found = m_keys.find(segment);
    if (found == m_keys.end())
        return;
    TakeOut(found->second);
    m_segments[found->second] = nullptr;
    m_keys.erase(found);
}

template <class TFound>
void TWireIndex::EndsAtPoint(QPoint p, TFound&& found) const
{
    const auto row = m_rows.find(p.y());
    if (row != m_rows.end())
        m_rowEnds.StartingIn(row->second.Ends, int64_t(p.x()) - 1, int64_t(p.x()) + 1,
                             [&found](uint32_t id) { found(id / 2); });
}

int TWireIndex::EndsAt(QPoint p) const
{
    int count = 0;
    EndsAtPoint(p, [&count](uint32_t) { ++count; });
    return count;
}

void TWireIndex::CollectEndsAt(QPoint p, std::vector<uint32_t>& out) const
{
    EndsAtPoint(p, [&out](uint32_t key) { out.push_back(key); });
}

void TWireIndex::CollectEndsInside(const TSegment& s, std::vector<uint32_t>& out) const
{
    if (m_kind == Ends)
        return;
    auto add = [&out](uint32_t id) { out.push_back(id / 2); };
    const QPoint start = wire_index::StartOf(s);
    const QPoint end = wire_index::EndOf(s);
    if (wire_index::AlongRow(start, end)) {
        const auto row = m_rows.find(s.Y1);
        if (row != m_rows.end())
            m_rowEnds.StartingIn(row->second.Ends, s.X1, s.X2, add);
    } else if (wire_index::AlongColumn(start, end)) {
        const auto column = m_columns.find(s.X1);
        if (column != m_columns.end())
            m_columnEnds.StartingIn(column->second.Ends, s.Y1, s.Y2, add);
    }
}

void TWireIndex::CollectContaining(QPoint p, std::vector<uint32_t>& out) const
{
    if (m_kind == Ends)
        return;
    auto add = [&out](uint32_t key) { out.push_back(key); };
    const auto row = m_rows.find(p.y());
    if (row != m_rows.end())
        m_interiors.Holding(row->second.Interiors, p.x(), add);
    const auto column = m_columns.find(p.x());
    if (column != m_columns.end())
        m_interiors.Holding(column->second.Interiors, p.y(), add);
}

void TWireIndex::CollectTouching(const TSegment& segment, std::vector<uint32_t>& out) const
{
    const QPoint start = wire_index::StartOf(segment);
    const QPoint end = wire_index::EndOf(segment);
    CollectEndsAt(start, out);
    CollectContaining(start, out);
    if (end != start) {
        CollectEndsAt(end, out);
        CollectContaining(end, out);
    }
    CollectEndsInside(segment, out);
}
