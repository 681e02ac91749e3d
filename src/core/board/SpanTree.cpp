/*
 * Reshapes the trees by relinking indexes in the shared node array: an insertion splits a subtree
 * around the new node, an erasure joins the two subtrees of the leaving one, and Build links a
 * sorted run in one pass. Grow must have made room for an id before it is used. A node's Farthest
 * is recomputed after its children are final, since searches skip subtrees by it.
 */
#include "core/board/SpanTree.h"

#include <algorithm>

void TSpanTrees::Grow(size_t count)
{
    if (m_nodes.size() < count)
        m_nodes.resize(count);
}

// Each step is reversible in 32 bits, so different ids never tie and a set of spans has just one
// possible shape.
uint32_t TSpanTrees::Priority(uint32_t id)
{
    // A fixed mix of the id: the trees' shapes, like everything else here, repeat from run to
    // run.
    id ^= id >> 16;
    id *= 0x7feb352du;
    id ^= id >> 15;
    id *= 0x846ca68bu;
    id ^= id >> 16;
    return id;
}

bool TSpanTrees::Before(uint32_t a, uint32_t b) const
{
    const TNode& x = m_nodes[a];
    const TNode& y = m_nodes[b];
    return x.From < y.From || (x.From == y.From && a < b);
}

void TSpanTrees::Update(uint32_t t)
{
    TNode& n = m_nodes[t];
    n.Farthest = n.To;
    if (n.Left != kNone)
        n.Farthest = std::max(n.Farthest, m_nodes[n.Left].Farthest);
    if (n.Right != kNone)
        n.Farthest = std::max(n.Farthest, m_nodes[n.Right].Farthest);
}

// The recursion writes straight into the child link it came down by. With starts 2, 5 and 9 split
// at a node starting at 6, `before` gets 2 and 5, `rest` gets 9.
void TSpanTrees::Split(uint32_t t, uint32_t at, uint32_t& before, uint32_t& rest)
{
    if (t == kNone) {
        before = rest = kNone;
        return;
    }
    if (Before(t, at)) {
        Split(m_nodes[t].Right, at, m_nodes[t].Right, rest);
        before = t;
    } else {
        Split(m_nodes[t].Left, at, before, m_nodes[t].Left);
        rest = t;
    }
    Update(t);
}

// Everything in a must come before everything in b, as order is not checked here.
uint32_t TSpanTrees::Join(uint32_t a, uint32_t b)
{
    if (a == kNone)
        return b;
    if (b == kNone)
        return a;
    if (Priority(a) > Priority(b)) {
        m_nodes[a].Right = Join(m_nodes[a].Right, b);
        Update(a);
        return a;
    }
    m_nodes[b].Left = Join(a, m_nodes[b].Left);
    Update(b);
    return b;
}

uint32_t TSpanTrees::InsertInto(uint32_t t, uint32_t id)
{
    if (t == kNone || Priority(id) > Priority(t)) {
        Split(t, id, m_nodes[id].Left, m_nodes[id].Right);
        Update(id);
        return id;
    }
    if (Before(id, t))
        m_nodes[t].Left = InsertInto(m_nodes[t].Left, id);
    else
        m_nodes[t].Right = InsertInto(m_nodes[t].Right, id);
    Update(t);
    return t;
}

uint32_t TSpanTrees::EraseFrom(uint32_t t, uint32_t id)
{
    if (t == kNone)
        return kNone;
    if (t == id)
        return Join(m_nodes[t].Left, m_nodes[t].Right);
    // The descent follows the stored start, so From must not change while the id is in a tree.
    if (Before(id, t))
        m_nodes[t].Left = EraseFrom(m_nodes[t].Left, id);
    else
        m_nodes[t].Right = EraseFrom(m_nodes[t].Right, id);
    Update(t);
    return t;
}

void TSpanTrees::Set(uint32_t id, int32_t from, int32_t to)
{
    TNode& n = m_nodes[id];
    n.From = from;
    n.To = to;
    n.Left = n.Right = kNone;
}

void TSpanTrees::Insert(uint32_t& root, uint32_t id, int32_t from, int32_t to)
{
    Set(id, from, to);
    root = InsertInto(root, id);
}

uint32_t TSpanTrees::Build(const uint32_t* ids, size_t count)
{
    // The nodes in order, each hung below the right spine where its priority fits; a node
    // leaving the spine has its subtree complete.
    m_spine.clear();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t id = ids[i];
        uint32_t below = kNone;
        // With priorities 5, 3, 4 in order, the 4 pops the 3, takes it as left child and hangs
        // right of the 5.
        while (!m_spine.empty() && Priority(m_spine.back()) < Priority(id)) {
            below = m_spine.back();
            m_spine.pop_back();
            Update(below);
        }
        m_nodes[id].Left = below;
        m_nodes[id].Right = kNone;
        if (!m_spine.empty())
            m_nodes[m_spine.back()].Right = id;
        m_spine.push_back(id);
    }
    // Bottom up, so that a parent reads its right child's finished Farthest.
    for (size_t i = m_spine.size(); i-- > 0;)
        Update(m_spine[i]);
    return m_spine.empty() ? kNone : m_spine.front();
}

void TSpanTrees::Erase(uint32_t& root, uint32_t id)
{
    root = EraseFrom(root, id);
}
