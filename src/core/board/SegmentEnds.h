#pragma once
// A wire segment's ends as points, and whether a point lies inside it: what the board's wiring
// code asks of segments throughout.

#include "core/circuit/Segment.h"

#include <QPoint>

inline QPoint SegmentStart(const TSegment& s)
{
    return QPoint(s.X1, s.Y1);
}

inline QPoint SegmentEnd(const TSegment& s)
{
    return QPoint(s.X2, s.Y2);
}

// The point lies on the segment's line strictly between its ends.
inline bool InsideSegment(const TSegment& s, QPoint p)
{
    return s.ContainsInnerPoint(p.x(), p.y());
}
