#include "core/board/WireIndex.h"

#include "core/circuit/Segment.h"

#include <algorithm>

namespace {

QPoint StartOf(const TSegment& s)
{
    return QPoint(s.X1, s.Y1);
}

QPoint EndOf(const TSegment& s)
{
    return QPoint(s.X2, s.Y2);
}

bool HasRowInterior(const TSegment& s)
{
    return !s.IsVertical() && s.X1 < s.X2;
}

bool HasColumnInterior(const TSegment& s)
{
    return s.IsVertical() && s.Y1 < s.Y2;
}

} // namespace

TWireIndex::TWireIndex(const std::vector<TSegment*>& segments, TKind kind) : m_kind(kind)
{
    m_segments.reserve(segments.size());
    m_keys.reserve(segments.size());
    m_ends.reserve(segments.size() * 2);
    if (kind == Full) {
        m_rowStretches.reserve(segments.size());
        m_columnStretches.reserve(segments.size());
    }
    for (TSegment* s : segments)
        Append(s);
}

uint64_t TWireIndex::PointKey(QPoint p)
{
    return (uint64_t(uint32_t(p.x())) << 32) | uint32_t(p.y());
}

uint32_t TWireIndex::Append(TSegment* segment)
{
    const auto key = uint32_t(m_segments.size());
    m_segments.push_back(segment);
    m_keys.emplace(segment, key);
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
    const TSegment& s = *segment;
    auto addEnd = [&](QPoint p) {
        m_ends[PointKey(p)].push_back(key);
        if (m_kind == Ends)
            return;
        m_endsByRow.emplace(p.y(), p.x(), key);
        m_endsByColumn.emplace(p.x(), p.y(), key);
    };
    addEnd(StartOf(s));
    if (EndOf(s) != StartOf(s))
        addEnd(EndOf(s));
    if (m_kind == Ends)
        return;
    if (HasRowInterior(s))
        EnterInterior(m_rowStretches, m_longRows, s.Y1, s.X1, s.X2, key, true);
    else if (HasColumnInterior(s))
        EnterInterior(m_columnStretches, m_longColumns, s.X1, s.Y1, s.Y2, key, true);
}

void TWireIndex::Remove(const TSegment* segment)
{
    const uint32_t key = KeyOf(segment);
    const TSegment& s = *segment;
    auto removeEnd = [&](QPoint p) {
        const auto found = m_ends.find(PointKey(p));
        if (found != m_ends.end()) {
            std::vector<uint32_t>& keys = found->second;
            keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
            if (keys.empty())
                m_ends.erase(found);
        }
        m_endsByRow.erase(TKeyed{p.y(), p.x(), key});
        m_endsByColumn.erase(TKeyed{p.x(), p.y(), key});
    };
    removeEnd(StartOf(s));
    if (EndOf(s) != StartOf(s))
        removeEnd(EndOf(s));
    if (m_kind == Ends)
        return;
    if (HasRowInterior(s))
        EnterInterior(m_rowStretches, m_longRows, s.Y1, s.X1, s.X2, key, false);
    else if (HasColumnInterior(s))
        EnterInterior(m_columnStretches, m_longColumns, s.X1, s.Y1, s.Y2, key, false);
}

void TWireIndex::EnterInterior(TInteriors& stretches, TInteriors& longOnes, int32_t line,
                               int32_t from, int32_t to, uint32_t key, bool enter)
{
    // The interior is from + 1 .. to - 1.
    const int32_t first = (from + 1) >> kStretchShift;
    const int32_t last = (to - 1) >> kStretchShift;
    auto place = [&](uint64_t at, TInteriors& map) {
        if (enter) {
            map[at].push_back(key);
            return;
        }
        const auto found = map.find(at);
        if (found == map.end())
            return;
        std::vector<uint32_t>& keys = found->second;
        keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
        if (keys.empty())
            map.erase(found);
    };
    if (int64_t(last) - first >= kMostStretches) {
        place(uint32_t(line), longOnes);
        return;
    }
    for (int32_t k = first; k <= last; ++k)
        place((uint64_t(uint32_t(line)) << 32) | uint32_t(k), stretches);
}

void TWireIndex::CollectInteriors(const TInteriors& stretches, const TInteriors& longOnes,
                                  int32_t line, int32_t at, QPoint p,
                                  std::vector<uint32_t>& out) const
{
    auto collect = [&](const TInteriors& map, uint64_t where) {
        const auto found = map.find(where);
        if (found == map.end())
            return;
        for (uint32_t key : found->second) {
            if (m_segments[key]->ContainsInnerPoint(p.x(), p.y()))
                out.push_back(key);
        }
    };
    collect(stretches, (uint64_t(uint32_t(line)) << 32) | uint32_t(at >> kStretchShift));
    collect(longOnes, uint32_t(line));
}

void TWireIndex::Drop(const TSegment* segment)
{
    const auto found = m_keys.find(segment);
    if (found == m_keys.end())
        return;
    m_segments[found->second] = nullptr;
    m_keys.erase(found);
}

int TWireIndex::EndsAt(QPoint p) const
{
    const auto found = m_ends.find(PointKey(p));
    return found == m_ends.end() ? 0 : int(found->second.size());
}

void TWireIndex::CollectEndsAt(QPoint p, std::vector<uint32_t>& out) const
{
    const auto found = m_ends.find(PointKey(p));
    if (found != m_ends.end())
        out.insert(out.end(), found->second.begin(), found->second.end());
}

void TWireIndex::CollectEndsInside(const TSegment& s, std::vector<uint32_t>& out) const
{
    if (HasRowInterior(s)) {
        for (auto it = m_endsByRow.lower_bound(TKeyed{s.Y1, s.X1 + 1, 0});
             it != m_endsByRow.end() && std::get<0>(*it) == s.Y1 && std::get<1>(*it) < s.X2; ++it)
            out.push_back(std::get<2>(*it));
    } else if (HasColumnInterior(s)) {
        for (auto it = m_endsByColumn.lower_bound(TKeyed{s.X1, s.Y1 + 1, 0});
             it != m_endsByColumn.end() && std::get<0>(*it) == s.X1 && std::get<1>(*it) < s.Y2;
             ++it)
            out.push_back(std::get<2>(*it));
    }
}

void TWireIndex::CollectContaining(QPoint p, std::vector<uint32_t>& out) const
{
    if (m_kind == Ends)
        return;
    CollectInteriors(m_rowStretches, m_longRows, p.y(), p.x(), p, out);
    CollectInteriors(m_columnStretches, m_longColumns, p.x(), p.y(), p, out);
}

void TWireIndex::CollectTouching(const TSegment& segment, std::vector<uint32_t>& out) const
{
    const QPoint start = StartOf(segment);
    const QPoint end = EndOf(segment);
    CollectEndsAt(start, out);
    CollectContaining(start, out);
    if (end != start) {
        CollectEndsAt(end, out);
        CollectContaining(end, out);
    }
    CollectEndsInside(segment, out);
}
