#include "core/editing/FreePlace.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Cell counts of a stretch from `from` to `to` (exclusive) in cells of `step` from `origin`:
// every cell the stretch reaches into, clipped to [0, cells].
std::pair<int, int> CellSpan(int64_t from, int64_t to, int64_t origin, int64_t step, int cells)
{
    const auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const int64_t first = floorDiv(from - origin, step);
    const int64_t last = floorDiv(to - origin + step - 1, step);  // past the last cell reached
    return {int(std::clamp<int64_t>(first, 0, cells)), int(std::clamp<int64_t>(last, 0, cells))};
}

} // namespace

std::optional<QPoint> FindFreeShift(const std::vector<TRect>& taken, const TRect& placed,
                                    QPoint wanted, int32_t step, int rings, const TRect& area)
{
    if (step <= 0 || rings < 0)
        return std::nullopt;
    // The grown items at every shift searched lie in a window of whole cells, the items'
    // left and top edges on cell edges.
    const TRect grown = placed.Normalized().Inflated(step);
    const int64_t left = int64_t(grown.Left) + wanted.x() - int64_t(rings) * step;
    const int64_t top = int64_t(grown.Top) + wanted.y() - int64_t(rings) * step;
    const int spanX = int((int64_t(grown.Width()) + step - 1) / step);
    const int spanY = int((int64_t(grown.Height()) + step - 1) / step);
    const int nx = 2 * rings + std::max(1, spanX);
    const int ny = 2 * rings + std::max(1, spanY);

    // Cells any rectangle reaches into, counted through a difference table, then summed so
    // that a block of cells is asked at once.
    const size_t w = size_t(nx) + 1;
    std::vector<int32_t> sum(w * (size_t(ny) + 1), 0);
    const auto at = [&](int x, int y) -> int32_t& { return sum[size_t(y) * w + size_t(x)]; };
    for (const TRect& t : taken) {
        const TRect r = t.Normalized();
        const auto [x0, x1] = CellSpan(r.Left, std::max(r.Right, r.Left + 1), left, step, nx);
        const auto [y0, y1] = CellSpan(r.Top, std::max(r.Bottom, r.Top + 1), top, step, ny);
        if (x0 >= x1 || y0 >= y1)
            continue;
        ++at(x0, y0);
        --at(x1, y0);
        --at(x0, y1);
        ++at(x1, y1);
    }
    // Counts per cell, then each cell taken or not, then the sums of taken cells above and
    // left of each corner.
    for (int y = 0; y <= ny; ++y)
        for (int x = 0; x <= nx; ++x)
            at(x, y) += (x ? at(x - 1, y) : 0) + (y ? at(x, y - 1) : 0) - (x && y ? at(x - 1, y - 1) : 0);
    for (int y = ny; y >= 0; --y)
        for (int x = nx; x >= 0; --x)
            at(x, y) = (x < nx && y < ny && at(x, y) > 0) ? 1 : 0;
    std::vector<int32_t> corners(w * (size_t(ny) + 1), 0);
    const auto corner = [&](int x, int y) -> int32_t& { return corners[size_t(y) * w + size_t(x)]; };
    for (int y = 1; y <= ny; ++y)
        for (int x = 1; x <= nx; ++x)
            corner(x, y) = at(x - 1, y - 1) + corner(x - 1, y) + corner(x, y - 1) - corner(x - 1, y - 1);

    const auto free = [&](int i, int j) {
        const QPoint shift = wanted + QPoint(i * step, j * step);
        const TRect moved{placed.Left + shift.x(), placed.Top + shift.y(), placed.Right + shift.x(),
                          placed.Bottom + shift.y()};
        if (moved.Left < area.Left || moved.Top < area.Top || moved.Right > area.Right
            || moved.Bottom > area.Bottom)
            return false;
        const int x0 = i + rings, y0 = j + rings;
        const int x1 = x0 + std::max(1, spanX), y1 = y0 + std::max(1, spanY);
        return corner(x1, y1) - corner(x0, y1) - corner(x1, y0) + corner(x0, y0) == 0;
    };
    for (int ring = 0; ring <= rings; ++ring) {
        std::optional<QPoint> best;
        int64_t bestDistance = std::numeric_limits<int64_t>::max();
        for (int j = -ring; j <= ring; ++j) {
            // The ring's cells of this row: all of them on its top and bottom rows, else its
            // two ends.
            const int stride = (j == -ring || j == ring) ? 1 : std::max(1, 2 * ring);
            for (int i = -ring; i <= ring; i += stride) {
                const int64_t distance = int64_t(i) * i + int64_t(j) * j;
                if (distance < bestDistance && free(i, j)) {
                    bestDistance = distance;
                    best = wanted + QPoint(i * step, j * step);
                }
            }
        }
        if (best)
            return best;
    }
    return std::nullopt;
}
