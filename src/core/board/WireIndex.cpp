#include "core/board/WireIndex.h"

#include "core/board/Segment.h"

#include <algorithm>
#include <limits>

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

int32_t Below(int32_t v, int32_t by)
{
    const int64_t r = int64_t(v) - by;
    return r < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                    : int32_t(r);
}

} // namespace

TWireIndex::TWireIndex(const std::vector<TSegment*>& segments, TKind kind) : m_kind(kind)
{
    m_segments.reserve(segments.size());
    m_keys.reserve(segments.size());
    m_ends.reserve(segments.size() * 2);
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
    if (HasRowInterior(s)) {
        m_rows.emplace(s.Y1, s.X1, key);
        int32_t& longest = m_rowLength[s.Y1];
        longest = std::max(longest, s.X2 - s.X1);
    } else if (HasColumnInterior(s)) {
        m_columns.emplace(s.X1, s.Y1, key);
        int32_t& longest = m_columnLength[s.X1];
        longest = std::max(longest, s.Y2 - s.Y1);
    }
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
        m_rows.erase(TKeyed{s.Y1, s.X1, key});
    else if (HasColumnInterior(s))
        m_columns.erase(TKeyed{s.X1, s.Y1, key});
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
    if (const auto row = m_rowLength.find(p.y()); row != m_rowLength.end()) {
        for (auto it = m_rows.lower_bound(TKeyed{p.y(), Below(p.x(), row->second), 0});
             it != m_rows.end() && std::get<0>(*it) == p.y() && std::get<1>(*it) < p.x(); ++it) {
            if (m_segments[std::get<2>(*it)]->X2 > p.x())
                out.push_back(std::get<2>(*it));
        }
    }
    if (const auto column = m_columnLength.find(p.x()); column != m_columnLength.end()) {
        for (auto it = m_columns.lower_bound(TKeyed{p.x(), Below(p.y(), column->second), 0});
             it != m_columns.end() && std::get<0>(*it) == p.x() && std::get<1>(*it) < p.y();
             ++it) {
            if (m_segments[std::get<2>(*it)]->Y2 > p.y())
                out.push_back(std::get<2>(*it));
        }
    }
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
