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
    int EndsAt(QPoint p) const
    {
        return int(Where([p](const TSegment& s) {
                       return QPoint(s.X1, s.Y1) == p || QPoint(s.X2, s.Y2) == p;
                   }).size());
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

// Every lookup of the index for the ends and midpoint of each live segment against the scan.
void ExpectScanResults(const TWireIndex& index, const TWireScan& scan, const char* when)
{
    SCOPED_TRACE(when);
    for (size_t k = 0; k < scan.segments.size(); ++k) {
        if (!scan.live[k])
            continue;
        const TSegment& s = *scan.segments[k];
        for (QPoint p : {QPoint(s.X1, s.Y1), QPoint(s.X2, s.Y2),
                         QPoint(s.X1 + (s.X2 - s.X1) / 2, s.Y1 + (s.Y2 - s.Y1) / 2)}) {
            TKeys found;
            index.CollectContaining(p, found);
            ASSERT_EQ(scan.Containing(p), Sorted(found)) << p.x() << "," << p.y();
            ASSERT_EQ(scan.EndsAt(p), index.EndsAt(p)) << p.x() << "," << p.y();
        }
        TKeys touching;
        index.CollectTouching(s, touching);
        ASSERT_EQ(Sorted(scan.Touching(s)), Sorted(touching)) << "segment " << k;
    }
}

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

    ExpectScanResults(index, scan, "built");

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
    ExpectScanResults(index, scan, "changed");

    // An index of ends only counts them as the full one does.
    std::vector<TSegment*> liveOnes;
    for (size_t k = 0; k < segments.size(); ++k) {
        if (live[k])
            liveOnes.push_back(raw[k]);
    }
    const TWireIndex ends(liveOnes, TWireIndex::Ends);
    for (const TSegment* s : liveOnes) {
        for (QPoint p : {QPoint(s->X1, s->Y1), QPoint(s->X2, s->Y2), QPoint(s->X1 + 1, s->Y1)})
            ASSERT_EQ(scan.EndsAt(p), ends.EndsAt(p)) << p.x() << "," << p.y();
    }
}

// Hundreds of wires of mixed lengths on one row and one column, nested, staggered and in
// pieces end to end, all over the same stretch where the two lines cross: every point along
// the lines finds exactly the wires that hold it, also after half of them moved along their
// line and some went.
TEST(WireIndexTest, ManyLongWiresOverOneStretch)
{
    std::vector<std::unique_ptr<TSegment>> segments;
    std::vector<TSegment*> raw;
    // From a to b along the row y = 5 (or the column x = 5).
    auto add = [&](bool column, int a, int b) {
        auto s = std::make_unique<TSegment>();
        if (column)
            s->X1 = s->X2 = 5, s->Y1 = a, s->Y2 = b;
        else
            s->Y1 = s->Y2 = 5, s->X1 = a, s->X2 = b;
        raw.push_back(s.get());
        segments.push_back(std::move(s));
    };
    for (bool column : {false, true}) {
        for (int i = 0; i < 150; ++i) {
            add(column, -7 * (i + 1), 7 * (i + 1) + i % 3);     // nested
            add(column, 13 * i, 13 * i + 1000 + 50 * i);        // staggered, growing
            add(column, -20 * i, -20 * i + 40 * (i % 4));       // short, some of no length
        }
        for (int j = -50; j < 50; ++j)
            add(column, 20 * j, 20 * j + 20);                   // end to end
    }
    std::vector<bool> live(segments.size(), true);
    TWireIndex index(raw, TWireIndex::Full);
    const TWireScan scan{segments, live};
    auto check = [&](const char* when) {
        ExpectScanResults(index, scan, when);
        SCOPED_TRACE(when);
        for (int at = -1200; at <= 9000; at += 7) {
            for (QPoint p : {QPoint(at, 5), QPoint(5, at)}) {
                TKeys found;
                index.CollectContaining(p, found);
                ASSERT_EQ(scan.Containing(p), Sorted(found)) << p.x() << "," << p.y();
            }
        }
    };
    check("built");
    for (size_t k = 0; k < segments.size(); k += 2) {
        TSegment& s = *segments[k];
        index.Remove(&s);
        if (k % 10 == 0) {
            index.Drop(&s);
            live[k] = false;
            continue;
        }
        const int by = int(k % 7) * 31 - 90;
        if (s.IsVertical())
            s.Y1 += by, s.Y2 += by + int(k % 5) * 100;
        else
            s.X1 += by, s.X2 += by + int(k % 5) * 100;
        index.Insert(&s);
    }
    check("moved");
}

} // namespace wire_index_test
