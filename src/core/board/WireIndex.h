#pragma once
// A lookup of wire segments by geometry for wire normalisation: which segments end at a
// point, which have an end strictly inside a segment, which contain a point strictly inside.
// Segments are known by keys that follow the order in which they were entered, so that
// "earlier in the list" is "smaller key". A segment's geometry is taken out (Remove) before it
// changes and entered again (Insert) afterwards.

#include <QPoint>

#include <array>
#include <cstdint>
#include <memory_resource>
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
    // The lookup's many small nodes come from a pool of its own, freed with it at once.
    std::pmr::unsynchronized_pool_resource m_pool;
    std::vector<TSegment*> m_segments;                       // by key; null once dropped
    std::pmr::unordered_map<const TSegment*, uint32_t> m_keys{&m_pool};
    std::pmr::unordered_map<uint64_t, std::pmr::vector<uint32_t>> m_ends{&m_pool};  // end -> keys
    std::pmr::set<TKeyed> m_endsByRow{&m_pool};     // (y, x, key) of every end
    std::pmr::set<TKeyed> m_endsByColumn{&m_pool};  // (x, y, key) of every end
    // Interiors by stretch of line. Level L cuts every row and column into stretches of
    // 2^(8 + 2L) units; an interior is entered at the lowest level where it reaches into at
    // most kMostStretches stretches. A stretch of a level above 0 holds only interiors longer
    // than its own length (and, on a line, these seldom overlap), so a lookup asks one stretch
    // per level in use and tests a handful of segments, however long the wires are.
    static constexpr int kStretchShift = 8;
    static constexpr int kLevelShift = 2;
    static constexpr int kLevels = 12;  // the last one's stretches are 2^30 units
    static constexpr int32_t kMostStretches = 8;
    struct TInteriors {
        explicit TInteriors(std::pmr::memory_resource* pool) : Stretches(pool) {}
        // (line, level, stretch) -> keys of the segments whose interior reaches into it
        std::pmr::unordered_map<uint64_t, std::pmr::vector<uint32_t>> Stretches;
        uint32_t LevelsInUse = 0;  // bit L: level L holds entries
        std::array<uint32_t, kLevels> PerLevel{};  // entries per level
    };
    static uint64_t StretchKey(int32_t line, int level, int32_t stretch);
    void EnterInterior(TInteriors& interiors, int32_t line, int32_t from, int32_t to,
                       uint32_t key, bool enter);
    void CollectInteriors(const TInteriors& interiors, int32_t line, int32_t at, QPoint p,
                          std::vector<uint32_t>& out) const;
    TInteriors m_rows{&m_pool}, m_columns{&m_pool};
};
