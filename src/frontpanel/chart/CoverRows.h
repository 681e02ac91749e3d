#pragma once

#include <QRect>

#include <utility>
#include <vector>

// Which rectangles of a stack show a pixel of an area: the rectangles are given from the top
// down, and each row of the area keeps the spans the rectangles above already cover. A
// rectangle costs its height times a search and a merge among a row's spans (at most half the
// area's width), however many lie above it. Reset keeps the rows' storage, so that a chart
// placing its labels again allocates nothing once it has placed them.
class TCoverRows {
public:
    TCoverRows() = default;
    explicit TCoverRows(const QRect& area) { Reset(area); }

    // Starts again over area, nothing covered.
    void Reset(const QRect& area);
    // True when the rectangle of that corner and size shows a pixel of the area that no
    // rectangle given before covers; it then covers its part of the area for those given after
    // it. A corner right of or below the area shows nothing, however near the end of int.
    bool ShowsAndCovers(QPoint topLeft, QSize size);

private:
    using TSpans = std::vector<std::pair<int, int>>;  // disjoint [left, right], ascending
    QRect m_area;
    std::vector<TSpans> m_rows;
};
