#include "core/board/WireRuns.h"

#include "core/circuit/Segment.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// Groups that only grow together; the root of a group is its smallest member.
class TGroups {
public:
    explicit TGroups(size_t count) : m_parent(count) { std::iota(m_parent.begin(), m_parent.end(), 0u); }
    uint32_t Root(uint32_t k)
    {
        while (m_parent[k] != k) {
            m_parent[k] = m_parent[m_parent[k]];
            k = m_parent[k];
        }
        return k;
    }
    void Join(uint32_t a, uint32_t b)
    {
        a = Root(a);
        b = Root(b);
        if (a != b)
            m_parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<uint32_t> m_parent;
};

struct TEnd {
    int32_t X, Y;
    uint32_t Key;
    bool operator<(const TEnd& o) const
    {
        return X < o.X || (X == o.X && (Y < o.Y || (Y == o.Y && Key < o.Key)));
    }
    bool SamePoint(const TEnd& o) const { return X == o.X && Y == o.Y; }
};

// A piece's interior on its line: rows and columns apart.
struct TSpan {
    bool Vertical;
    int32_t Line, From, To;
    uint32_t Key;
    bool operator<(const TSpan& o) const
    {
        if (Vertical != o.Vertical)
            return o.Vertical;
        if (Line != o.Line)
            return Line < o.Line;
        return From < o.From || (From == o.From && Key < o.Key);
    }
};

// A wire piece that a run may hold: not a point, in normal direction (askew ones aside).
bool Plain(const TSegment& s)
{
    return s.X1 == s.X2 ? s.Y1 < s.Y2 : s.X1 < s.X2;
}

} // namespace

TWireRuns FindWireRuns(const std::vector<TSegment*>& segments)
{
    const auto n = uint32_t(segments.size());
    TWireRuns runs;
    // Pieces that may change in ways a run cannot follow: points, askew or reversed pieces and
    // pieces that overlap others of their line.
    std::vector<bool> unsettled(n, false);
    {
        std::vector<TSpan> spans;
        for (uint32_t k = 0; k < n; ++k) {
            const TSegment& s = *segments[k];
            if (s.IsPinSegment())
                continue;
            // A piece merged with an askew one ends where no end was before: nothing is
            // certain then.
            if (s.X1 != s.X2 && s.Y1 != s.Y2)
                return runs;
            if (!Plain(s)) {
                // A point or a reversed piece may still merge with a piece that holds one of its
                // ends inside: as points on their lines, its ends overlap those.
                unsettled[k] = true;
                for (const auto& [x, y] : {std::pair(s.X1, s.Y1), std::pair(s.X2, s.Y2)}) {
                    spans.push_back(TSpan{false, y, x, x, k});
                    spans.push_back(TSpan{true, x, y, y, k});
                }
                continue;
            }
            const bool vertical = s.IsVertical();
            spans.push_back(vertical ? TSpan{true, s.X1, s.Y1, s.Y2, k} : TSpan{false, s.Y1, s.X1, s.X2, k});
        }
        std::sort(spans.begin(), spans.end());
        for (size_t first = 0; first < spans.size();) {
            size_t last = first + 1;
            int32_t reach = spans[first].To;
            while (last < spans.size() && spans[last].Vertical == spans[first].Vertical
                   && spans[last].Line == spans[first].Line && spans[last].From < reach) {
                reach = std::max(reach, spans[last].To);
                ++last;
            }
            if (last - first > 1) {
                for (size_t i = first; i < last; ++i)
                    unsettled[spans[i].Key] = true;
            }
            first = last;
        }
    }

    // What the sweeps ask of a piece in the ends' order is read here, in key order: the pieces
    // lie scattered on the heap, a byte each here does not.
    enum : uint8_t { kWire = 1, kVertical = 2 };
    std::vector<uint8_t> kinds(n);
    std::vector<TEnd> ends;
    ends.reserve(size_t(n) * 2);
    for (uint32_t k = 0; k < n; ++k) {
        const TSegment& s = *segments[k];
        kinds[k] = uint8_t((s.IsPinSegment() ? 0 : kWire) | (s.IsVertical() ? kVertical : 0));
        ends.push_back({s.X1, s.Y1, k});
        if (s.X2 != s.X1 || s.Y2 != s.Y1)
            ends.push_back({s.X2, s.Y2, k});
    }
    std::sort(ends.begin(), ends.end());
    auto wire = [&kinds](uint32_t k) { return (kinds[k] & kWire) != 0; };

    // Pieces joined where exactly their two ends meet and both lie along the same line.
    TGroups pieces(n);
    for (size_t first = 0; first < ends.size();) {
        size_t last = first + 1;
        while (last < ends.size() && ends[last].SamePoint(ends[first]))
            ++last;
        if (last - first == 2) {
            const uint32_t a = ends[first].Key, b = ends[first + 1].Key;
            if (wire(a) && wire(b) && (kinds[a] & kVertical) == (kinds[b] & kVertical))
                pieces.Join(a, b);
        }
        first = last;
    }
    // Groups that meet where three or more ends lie share their fate: one unsettled piece
    // among them keeps them all out.
    TGroups neighbours(n);
    for (size_t first = 0; first < ends.size();) {
        size_t last = first + 1;
        while (last < ends.size() && ends[last].SamePoint(ends[first]))
            ++last;
        if (last - first >= 3) {
            uint32_t joined = UINT32_MAX;
            for (size_t i = first; i < last; ++i) {
                const uint32_t k = ends[i].Key;
                if (!wire(k))
                    continue;
                if (joined != UINT32_MAX)
                    neighbours.Join(joined, pieces.Root(k));
                joined = pieces.Root(k);
            }
        }
        first = last;
    }
    std::vector<TEnd>().swap(ends);
    std::vector<bool> kept(n, true);  // by root of neighbours
    for (uint32_t k = 0; k < n; ++k) {
        if (unsettled[k])
            kept[neighbours.Root(pieces.Root(k))] = false;
    }

    // The runs: groups of two or more pieces, each listed by key under its smallest key.
    std::vector<uint32_t> size(n, 0);
    size_t count = 0;
    for (uint32_t k = 0; k < n; ++k) {
        if (wire(k))
            ++size[pieces.Root(k)];
    }
    auto joins = [&](uint32_t k, uint32_t root) {
        return wire(k) && size[root] >= 2 && kept[neighbours.Root(root)];
    };
    for (uint32_t k = 0; k < n; ++k)
        count += joins(k, pieces.Root(k));
    std::vector<std::pair<uint32_t, uint32_t>> members;  // (root, key)
    members.reserve(count);
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t root = pieces.Root(k);
        if (joins(k, root))
            members.emplace_back(root, k);
    }
    runs.Keys.reserve(count);
    std::sort(members.begin(), members.end());
    for (size_t i = 0; i < members.size(); ++i) {
        if (i == 0 || members[i].first != members[i - 1].first)
            runs.Starts.push_back(uint32_t(runs.Keys.size()));
        runs.Keys.push_back(members[i].second);
    }
    if (!runs.Keys.empty())
        runs.Starts.push_back(uint32_t(runs.Keys.size()));
    return runs;
}
