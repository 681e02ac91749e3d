#pragma once
// A lookup of wire segments by geometry for wire normalisation: which segments end at a
// point, which have an end strictly inside a segment, which contain a point strictly inside.
// Segments are known by keys that follow the order in which they were entered, so that
// "earlier in the list" is "smaller key". A segment's geometry is taken out (Remove) before it
// changes and entered again (Insert) afterwards.

#include "core/board/SpanTree.h"

#include <QPoint>

#include <cstdint>
#include <memory_resource>
#include <unordered_map>
#include <vector>

class TSegment;

class TWireIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Ends: only the end points are kept (EndsAt, CollectEndsAt). Full: every lookup.
    enum TKind { Ends, Full };
    // The segments of the list, keyed by their position.
    TWireIndex(const std::vector<TSegment*>& segments, TKind kind);

    // Enters a segment under the next key and returns the key.
    uint32_t Append(TSegment* segment);
    // Takes a segment's geometry out, and enters it again (its key stays).
    void Remove(const TSegment* segment);
    void Insert(const TSegment* segment);
    // Forgets a segment for good, its geometry taken out if it is still in.
    void Drop(const TSegment* segment);

    uint32_t Size() const { return uint32_t(m_segments.size()); }
    TSegment* At(uint32_t key) const { return m_segments[key]; }
    uint32_t KeyOf(const TSegment* segment) const;

    // Number of segments with an end at p (a zero-length segment counts once).
    int EndsAt(QPoint p) const;
    // Keys of the segments with an end at p; of those with an end strictly inside the
    // segment; of those that hold p strictly inside. Appended to out, in no particular order.
    void CollectEndsAt(QPoint p, std::vector<uint32_t>& out) const;
    void CollectEndsInside(const TSegment& segment, std::vector<uint32_t>& out) const;
    void CollectContaining(QPoint p, std::vector<uint32_t>& out) const;
    // The three together: every segment that shares an end with the segment, has an end
    // inside it, or holds one of its ends inside (itself included).
    void CollectTouching(const TSegment& segment, std::vector<uint32_t>& out) const;

private:
    // What a key has in the trees: the ends and the line of the interior it was entered with,
    // so that taking it out does not depend on the segment's present geometry.
    struct TEntered {
        QPoint Start, End;
        bool In = false;
    };
    // A row or column: the roots of its trees of ends and of interiors.
    struct TLine {
        uint32_t Ends = TSpanTrees::kNone;
        uint32_t Interiors = TSpanTrees::kNone;
    };
    using TLines = std::pmr::unordered_map<int32_t, TLine>;
    void TakeOut(uint32_t key);
    // Records the segment's present geometry as the one key is entered with.
    void Enter(uint32_t key, const TSegment& segment);
    // Calls visit(trees, lines, root, line, id, from, to) for each entry of key's geometry:
    // its ends in the rows' (and the columns') trees of ends, its interior in a tree of
    // interiors.
    template <class TVisit>
    void ForEachEntry(uint32_t key, TVisit&& visit);
    // Calls found(key) for every end at p.
    template <class TFound>
    void EndsAtPoint(QPoint p, TFound&& found) const;

    TKind m_kind;
    // The lines' nodes come from a pool of their own, freed with it at once.
    std::pmr::unsynchronized_pool_resource m_pool;
    std::vector<TSegment*> m_segments;                       // by key; null once dropped
    std::vector<TEntered> m_entered;                         // by key
    std::pmr::unordered_map<const TSegment*, uint32_t> m_keys{&m_pool};
    // Every row holds its ends (by x) and the interiors along it, every column its ends (by y)
    // and the interiors along it; an index of ends only has the rows' ends. End e (0, 1) of
    // key k is node 2k + e of m_rowEnds and m_columnEnds, the interior of key k node k of
    // m_interiors. A lookup thus asks one tree of one or two lines, whatever else the wires
    // pass by.
    TLines m_rows{&m_pool}, m_columns{&m_pool};
    TSpanTrees m_rowEnds, m_columnEnds, m_interiors;
};
