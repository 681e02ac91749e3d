#pragma once
// A lookup of wire segments by geometry for wire normalisation: which segments end at a
// point, which have an end strictly inside a segment, which contain a point strictly inside.
// Segments are known by keys that follow the order in which they were entered, so that
// "earlier in the list" is "smaller key". A segment's geometry is taken out (Remove) before it
// changes and entered again (Insert) afterwards.

#include <QPoint>

#include <cstdint>
#include <set>
#include <tuple>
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
    // Forgets a segment for good (its geometry must be out).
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
    using TKeyed = std::tuple<int32_t, int32_t, uint32_t>;  // line, position on it, key
    static uint64_t PointKey(QPoint p);

    TKind m_kind;
    std::vector<TSegment*> m_segments;                       // by key; null once dropped
    std::unordered_map<const TSegment*, uint32_t> m_keys;
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_ends;  // end point -> keys
    std::set<TKeyed> m_endsByRow;      // (y, x, key) of every end
    std::set<TKeyed> m_endsByColumn;   // (x, y, key) of every end
    // Interiors by stretch of line: row or column and a stretch of kStretch units on it ->
    // the keys of the segments whose interior reaches into that stretch. An interior over more
    // than kMostStretches stretches is kept per line instead.
    static constexpr int kStretchShift = 8;
    static constexpr int64_t kMostStretches = 1024;
    using TInteriors = std::unordered_map<uint64_t, std::vector<uint32_t>>;
    void EnterInterior(TInteriors& stretches, TInteriors& longOnes, int32_t line, int32_t from,
                       int32_t to, uint32_t key, bool enter);
    void CollectInteriors(const TInteriors& stretches, const TInteriors& longOnes, int32_t line,
                          int32_t at, QPoint p, std::vector<uint32_t>& out) const;
    TInteriors m_rowStretches, m_longRows;
    TInteriors m_columnStretches, m_longColumns;
};
