#include "core/board/WireIndex.h"

#include "core/circuit/Segment.h"

#include <algorithm>
#include <bit>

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

bool HasRowInterior(const TSegment& s)
{
    return !s.IsVertical() && s.X1 < s.X2;
}

bool HasColumnInterior(const TSegment& s)
{
    return s.IsVertical() && s.Y1 < s.Y2;
}

} // namespace wire_index

TWireIndex::TWireIndex(const std::vector<TSegment*>& segments, TKind kind) : m_kind(kind)
{
    m_segments.reserve(segments.size());
    m_keys.reserve(segments.size());
    m_ends.reserve(segments.size() * 2);
    if (kind == Full) {
        m_rows.Stretches.reserve(segments.size());
        m_columns.Stretches.reserve(segments.size());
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
    addEnd(wire_index::StartOf(s));
    if (wire_index::EndOf(s) != wire_index::StartOf(s))
        addEnd(wire_index::EndOf(s));
    if (m_kind == Ends)
        return;
    if (wire_index::HasRowInterior(s))
        EnterInterior(m_rows, s.Y1, s.X1, s.X2, key, true);
    else if (wire_index::HasColumnInterior(s))
        EnterInterior(m_columns, s.X1, s.Y1, s.Y2, key, true);
}

void TWireIndex::Remove(const TSegment* segment)
{
    const uint32_t key = KeyOf(segment);
    const TSegment& s = *segment;
    auto removeEnd = [&](QPoint p) {
        const auto found = m_ends.find(PointKey(p));
        if (found != m_ends.end()) {
            auto& keys = found->second;
            keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
            if (keys.empty())
                m_ends.erase(found);
        }
        m_endsByRow.erase(TKeyed{p.y(), p.x(), key});
        m_endsByColumn.erase(TKeyed{p.x(), p.y(), key});
    };
    removeEnd(wire_index::StartOf(s));
    if (wire_index::EndOf(s) != wire_index::StartOf(s))
        removeEnd(wire_index::EndOf(s));
    if (m_kind == Ends)
        return;
    if (wire_index::HasRowInterior(s))
        EnterInterior(m_rows, s.Y1, s.X1, s.X2, key, false);
    else if (wire_index::HasColumnInterior(s))
        EnterInterior(m_columns, s.X1, s.Y1, s.Y2, key, false);
}

uint64_t TWireIndex::StretchKey(int32_t line, int level, int32_t stretch)
{
    // A stretch number of level L fits in 24 - 2L bits with its sign; 27 bits keep it apart
    // from the level's bits.
    return (uint64_t(uint32_t(line)) << 32) | (uint64_t(level) << 27)
           | (uint32_t(stretch) & 0x7FFFFFFu);
}

void TWireIndex::EnterInterior(TInteriors& interiors, int32_t line, int32_t from, int32_t to,
                               uint32_t key, bool enter)
{
    // The interior is from + 1 .. to - 1.
    int level = 0;
    int shift = kStretchShift;
    while (level + 1 < kLevels && ((to - 1) >> shift) - ((from + 1) >> shift) >= kMostStretches) {
        ++level;
        shift += kLevelShift;
    }
    const int32_t first = (from + 1) >> shift;
    const int32_t last = (to - 1) >> shift;
    for (int32_t k = first; k <= last; ++k) {
        const uint64_t at = StretchKey(line, level, k);
        if (enter) {
            interiors.Stretches[at].push_back(key);
            interiors.LevelsInUse |= 1u << level;
            ++interiors.PerLevel[size_t(level)];
            continue;
        }
        const auto found = interiors.Stretches.find(at);
        if (found == interiors.Stretches.end())
            continue;
        auto& keys = found->second;
        const auto gone = std::remove(keys.begin(), keys.end(), key);
        if (gone == keys.end())
            continue;
        uint32_t& entries = interiors.PerLevel[size_t(level)];
        entries -= uint32_t(keys.end() - gone);
        keys.erase(gone, keys.end());
        if (keys.empty())
            interiors.Stretches.erase(found);
        if (entries == 0)
            interiors.LevelsInUse &= ~(1u << level);
    }
}

void TWireIndex::CollectInteriors(const TInteriors& interiors, int32_t line, int32_t at,
                                  QPoint p, std::vector<uint32_t>& out) const
{
    for (uint32_t levels = interiors.LevelsInUse; levels != 0; levels &= levels - 1) {
        const int level = std::countr_zero(levels);
        const int shift = kStretchShift + level * kLevelShift;
        const auto found = interiors.Stretches.find(StretchKey(line, level, at >> shift));
        if (found == interiors.Stretches.end())
            continue;
        for (uint32_t key : found->second) {
            if (m_segments[key]->ContainsInnerPoint(p.x(), p.y()))
                out.push_back(key);
        }
    }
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
    if (wire_index::HasRowInterior(s)) {
        for (auto it = m_endsByRow.lower_bound(TKeyed{s.Y1, s.X1 + 1, 0});
             it != m_endsByRow.end() && std::get<0>(*it) == s.Y1 && std::get<1>(*it) < s.X2; ++it)
            out.push_back(std::get<2>(*it));
    } else if (wire_index::HasColumnInterior(s)) {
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
    CollectInteriors(m_rows, p.y(), p.x(), p, out);
    CollectInteriors(m_columns, p.x(), p.y(), p, out);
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
