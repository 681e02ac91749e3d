#include "frontpanel/chart/CoverRows.h"

#include <algorithm>

void TCoverRows::Reset(const QRect& area)
{
    m_area = area;
    m_rows.resize(size_t(std::max(0, area.height())));
    for (TSpans& spans : m_rows)
        spans.clear();
}

bool TCoverRows::ShowsAndCovers(QPoint topLeft, QSize size)
{
    if (topLeft.x() > m_area.right() || topLeft.y() > m_area.bottom())
        return false;
    const QRect part = QRect(topLeft, size) & m_area;
    if (part.isEmpty())
        return false;
    const int left = part.left();
    const int right = part.right();
    bool shows = false;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        TSpans& spans = m_rows[size_t(y - m_area.top())];
        // The first span that ends at or right of the column before left: it touches or
        // covers left, or lies right of it.
        auto first = std::lower_bound(spans.begin(), spans.end(), left - 1,
                                      [](const std::pair<int, int>& s, int x) { return s.second < x; });
        if (first == spans.end() || first->first > left || first->second < right)
            shows = true;
        else
            continue;  // this row is covered already
        // Merge [left, right] with every span it touches.
        auto last = first;
        int newLeft = left;
        int newRight = right;
        while (last != spans.end() && last->first <= right + 1) {
            newLeft = std::min(newLeft, last->first);
            newRight = std::max(newRight, last->second);
            ++last;
        }
        if (first == last) {
            spans.insert(first, {newLeft, newRight});
        } else {
            *first = {newLeft, newRight};
            spans.erase(first + 1, last);
        }
    }
    return shows;
}
