/*
 * Keeps a position and a size and works out edges, centre and intersections on demand, so no
 * derived value can go stale when a field changes. Negative sizes are not rejected, and the tests
 * assume there are none.
 */
#pragma once
#include <algorithm>

#include "platform/math.h"

namespace dg {

// An axis-aligned rectangle: x, y is the bottom-left corner (y up).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    static Rect MinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // All four edges count as inside, so a point on a shared border is in both rectangles.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
    // Strict comparisons: rectangles that merely touch do not overlap.
    bool Overlaps(const Rect& o) const {
        return x < o.xMax() && o.x < xMax() && y < o.yMax() && o.y < yMax();
    }
    // Disjoint spans collapse to size 0: x spans 0..10 and 15..20 give x0 = 15, x1 = 10, width 0.
    Rect Intersect(const Rect& o) const {
        float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    bool operator==(const Rect&) const = default;
};

// The bounding box of a rectangle mapped through an affine transform.
inline Rect TransformBounds(const Affine& m, const Rect& r) {
    // Under rotation any corner can be the extreme one, so all four are mapped.
    Vec2 c[4] = {m.Apply(r.min()), m.Apply(Vec2{r.xMax(), r.y}), m.Apply(r.max()),
                 m.Apply(Vec2{r.x, r.yMax()})};
    Vec2 lo = c[0], hi = c[0];
    for (auto& p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect::MinMax(lo, hi);
}

}  // namespace dg
