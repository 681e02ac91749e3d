#pragma once
// Where items being placed find room: the shift, in grid steps, that puts them nearest to a
// wanted place without touching anything else on the board.

#include "core/model/Geometry.h"

#include <QPoint>

#include <cstdint>
#include <optional>
#include <vector>

// The shift of items with bounds `placed` nearest to `wanted` (whole grid steps of `step` away
// from it, at most `rings` steps in x and in y) after which the items, grown by one step on
// every side, overlap none of `taken` and lie inside `area`. Nearest counts ring by ring
// (the larger of the two step counts), then by distance. None when no shift within the rings
// is free. Costs grow with the number of rectangles and the searched area, not with their
// product.
std::optional<QPoint> FindFreeShift(const std::vector<TRect>& taken, const TRect& placed,
                                    QPoint wanted, int32_t step, int rings, const TRect& area);
