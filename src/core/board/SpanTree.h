#pragma once
// Spans along one line (a row or a column of the board) in search trees that answer which
// spans hold a point and which start within a range, in the logarithm of the tree's size plus
// what they find, however many long spans pass by. The trees are treaps ordered by start, then
// by id, and each subtree knows the farthest end of its spans. The nodes of all trees live in
// one array indexed by the caller's ids; a tree is known by its root, which the caller keeps.

#include <cstddef>
#include <cstdint>
#include <vector>

class TSpanTrees {
public:
    static constexpr uint32_t kNone = UINT32_MAX;  // the empty tree

    // Room for the ids below `count`.
    void Grow(size_t count);

    // Enters the span of `id` (from <= to; a point has from == to) into the tree at root; the
    // id must not be in a tree. Takes it out of the tree at root again.
    void Insert(uint32_t& root, uint32_t id, int32_t from, int32_t to);
    void Erase(uint32_t& root, uint32_t id);
    // Builds a tree at once from ids whose spans are set (Set) and that come in tree order (by
    // start, then by id); returns its root. The same tree as inserting them one by one.
    void Set(uint32_t id, int32_t from, int32_t to);
    uint32_t Build(const uint32_t* ids, size_t count);

    // Calls found(id) for each span of the tree with from < p < to.
    template <class TFound>
    void Holding(uint32_t root, int32_t p, TFound&& found) const;
    // Calls found(id) for each span of the tree with lo < from < hi.
    template <class TFound>
    void StartingIn(uint32_t root, int64_t lo, int64_t hi, TFound&& found) const;

private:
    struct TNode {
        int32_t From = 0, To = 0;
        int32_t Farthest = 0;  // the largest To of the subtree
        uint32_t Left = kNone, Right = kNone;
    };
    static uint32_t Priority(uint32_t id);
    bool Before(uint32_t a, uint32_t b) const;
    void Update(uint32_t t);
    void Split(uint32_t t, uint32_t at, uint32_t& before, uint32_t& rest);
    uint32_t Join(uint32_t a, uint32_t b);
    uint32_t InsertInto(uint32_t t, uint32_t id);
    uint32_t EraseFrom(uint32_t t, uint32_t id);

    std::vector<TNode> m_nodes;
    std::vector<uint32_t> m_spine;  // Build's right spine
};

template <class TFound>
void TSpanTrees::Holding(uint32_t t, int32_t p, TFound&& found) const
{
    // Right of a node start only spans that start no earlier; a subtree whose farthest end
    // does not pass p holds nothing.
    while (t != kNone && m_nodes[t].Farthest > p) {
        const TNode& n = m_nodes[t];
        Holding(n.Left, p, found);
        if (n.From >= p)
            return;
        if (n.To > p)
            found(t);
        t = n.Right;
    }
}

template <class TFound>
void TSpanTrees::StartingIn(uint32_t t, int64_t lo, int64_t hi, TFound&& found) const
{
    while (t != kNone) {
        const TNode& n = m_nodes[t];
        if (n.From <= lo) {
            t = n.Right;
            continue;
        }
        if (n.From >= hi) {
            t = n.Left;
            continue;
        }
        StartingIn(n.Left, lo, hi, found);
        found(t);
        t = n.Right;
    }
}
