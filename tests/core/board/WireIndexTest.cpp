// The wire lookup gives what a plain scan of every segment gives, for wires of every length
// (a few units up to most of the coordinate range, so that every level of the index is used),
// overlapping and crossing, before and after segments are taken out, moved and dropped.
#include "core/board/WireIndex.h"
#include "core/circuit/Segment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace wire_index_test {

using TKeys = std::vector<uint32_t>;

TKeys Sorted(TKeys keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The lookups of TWireIndex, done by looking at every live segment.
struct TWireScan {
    const std::vector<std::unique_ptr<TSegment>>& segments;
    const std::vector<bool>& live;

    template <class TTest>
    TKeys Where(TTest test) const
    {
        TKeys out;
        for (size_t k = 0; k < segments.size(); ++k) {
            if (live[k] && test(*segments[k]))
                out.push_back(uint32_t(k));
        }
        return out;
    }
    TKeys Containing(QPoint p) const
    {
        return Where([p](const TSegment& s) { return s.ContainsInnerPoint(p.x(), p.y()); });
    }
    TKeys Touching(const TSegment& of) const
    {
        // Its ends, an end of the other inside it, or one of its ends inside the other; a
        // segment that meets it in two ways comes once per way.
        TKeys out;
        const QPoint ends[] = {{of.X1, of.Y1}, {of.X2, of.Y2}};
        const int count = ends[0] == ends[1] ? 1 : 2;
        for (size_t k = 0; k < segments.size(); ++k) {
            if (!live[k])
                continue;
            const TSegment& s = *segments[k];
            const QPoint its[] = {{s.X1, s.Y1}, {s.X2, s.Y2}};
            const int itsCount = its[0] == its[1] ? 1 : 2;
            for (int e = 0; e < count; ++e) {
                for (int i = 0; i < itsCount; ++i)
                    out.insert(out.end(), ends[e] == its[i], uint32_t(k));
                out.insert(out.end(), s.ContainsInnerPoint(ends[e].x(), ends[e].y()), uint32_t(k));
            }
            for (int i = 0; i < itsCount; ++i)
                out.insert(out.end(), of.ContainsInnerPoint(its[i].x(), its[i].y()), uint32_t(k));
        }
        return out;
    }
};

TEST(WireIndexTest, LookupsMatchAScanForWiresOfEveryLength)
{
    std::mt19937 rng(84);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Points on few lines, so that wires share lines, overlap and meet.
    auto coordinate = [&] {
        const int scale = 1 << pick(0, 28);
        return pick(-3, 3) * scale + pick(-2, 2);
    };
    std::vector<std::unique_ptr<TSegment>> segments;
    std::vector<TSegment*> raw;
    auto makeSegment = [&] {
        auto s = std::make_unique<TSegment>();
        s->X1 = coordinate();
        s->Y1 = coordinate();
        if (pick(0, 1))
            s->X2 = s->X1, s->Y2 = pick(0, 9) == 0 ? s->Y1 : coordinate();
        else
            s->Y2 = s->Y1, s->X2 = coordinate();
        s->Normalize();
        raw.push_back(s.get());
        segments.push_back(std::move(s));
    };
    for (int k = 0; k < 300; ++k)
        makeSegment();
    std::vector<bool> live(segments.size(), true);
    TWireIndex index(raw, TWireIndex::Full);
    const TWireScan scan{segments, live};

    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (size_t k = 0; k < segments.size(); ++k) {
            if (!live[k])
                continue;
            const TSegment& s = *segments[k];
            for (QPoint p : {QPoint(s.X1, s.Y1), QPoint(s.X2, s.Y2),
                             QPoint(s.X1 + (s.X2 - s.X1) / 2, s.Y1 + (s.Y2 - s.Y1) / 2)}) {
                TKeys found;
                index.CollectContaining(p, found);
                ASSERT_EQ(scan.Containing(p), Sorted(found)) << p.x() << "," << p.y();
            }
            TKeys touching;
            index.CollectTouching(s, touching);
            ASSERT_EQ(Sorted(scan.Touching(s)), Sorted(touching)) << "segment " << k;
        }
    };
    check("built");

    // Moved: out, new geometry, in again; dropped: out for good; appended.
    for (size_t k = 0; k < segments.size(); k += 3) {
        TSegment& s = *segments[k];
        index.Remove(&s);
        if (k % 2) {
            index.Drop(&s);
            live[k] = false;
            continue;
        }
        const int dx = pick(0, 1) ? coordinate() : 0;
        s.X1 += dx;
        s.X2 += dx + (s.IsVertical() ? 0 : pick(0, 1 << pick(0, 20)));
        index.Insert(&s);
    }
    for (int k = 0; k < 50; ++k) {
        makeSegment();
        live.push_back(true);
        EXPECT_EQ(uint32_t(segments.size() - 1), index.Append(raw.back()));
    }
    check("changed");
}

} // namespace wire_index_test
