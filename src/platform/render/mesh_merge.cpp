#include "platform/render/mesh_merge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace dg {

namespace {
// A joined rectangle stays this long at most (in the mesh's units): its fan
// is then made of slivers no longer than that, which a tiled rasteriser
// sets up for fewer tiles.
constexpr float kLongest = 4;

// Corners in the order (x0, y0), (x1, y0), (x0, y1), (x1, y1).
struct Rect {
    float x0, x1, y0, y1, z;
    std::array<Vec2, 4> uv;
    Color color;
    bool joined = false;
};

bool Near(Vec2 a, Vec2 b) {
    auto close = [](float p, float q) {
        return std::fabs(p - q) <= 1e-5f * std::max(1.0f, std::max(std::fabs(p), std::fabs(q)));
    };
    return close(a.x, b.x) && close(a.y, b.y);
}

// The rectangle two triangles make, when they make one: four corners, two
// of them shared along a diagonal, in one plane, one colour and an affine
// texture mapping.
bool AsRect(const Mesh& m, const uint32_t* a, const uint32_t* b, Rect& out) {
    uint32_t ids[4];
    int n = 0;
    for (const uint32_t* tri : {a, b})
        for (int k = 0; k < 3; ++k) {
            if (std::find(ids, ids + n, tri[k]) != ids + n) continue;
            if (n == 4) return false;
            ids[n++] = tri[k];
        }
    if (n != 4) return false;
    const Vec3 p0 = m.vertices[ids[0]];
    float xs[2] = {p0.x, p0.x}, ys[2] = {p0.y, p0.y};
    for (uint32_t id : ids) {
        const Vec3 p = m.vertices[id];
        if (p.z != p0.z) return false;
        xs[0] = std::min(xs[0], p.x);
        xs[1] = std::max(xs[1], p.x);
        ys[0] = std::min(ys[0], p.y);
        ys[1] = std::max(ys[1], p.y);
    }
    if (!(xs[0] < xs[1] && ys[0] < ys[1])) return false;
    int corner[4];
    bool seen[4] = {};
    for (int k = 0; k < 4; ++k) {
        const Vec3 p = m.vertices[ids[k]];
        const bool right = p.x == xs[1], top = p.y == ys[1];
        if ((!right && p.x != xs[0]) || (!top && p.y != ys[0])) return false;
        corner[k] = (right ? 1 : 0) + (top ? 2 : 0);
        if (seen[corner[k]]) return false;
        seen[corner[k]] = true;
    }
    // The shared edge must be a diagonal, or the triangles overlap.
    int shared[2], s = 0;
    for (int k = 0; k < 4; ++k)
        if (std::count(a, a + 3, ids[k]) && std::count(b, b + 3, ids[k])) shared[s++] = corner[k];
    if (s != 2 || (shared[0] ^ shared[1]) != 3) return false;

    const bool hasUv = m.uv.size() == m.vertices.size();
    const bool hasColors = m.colors.size() == m.vertices.size();
    out = {xs[0], xs[1], ys[0], ys[1], p0.z, {}, hasColors ? m.colors[ids[0]] : Color{}};
    for (int k = 0; k < 4; ++k) {
        if (hasUv) out.uv[corner[k]] = m.uv[ids[k]];
        if (hasColors && !(m.colors[ids[k]] == out.color)) return false;
    }
    return Near(out.uv[3], out.uv[1] + out.uv[2] - out.uv[0]);
}

// Joins neighbours along x (corners 0-1 and 2-3 run along it) or along y.
void Join(std::vector<Rect>& rects, bool alongX) {
    auto key = [alongX](const Rect& r) {
        return alongX ? std::tie(r.z, r.y0, r.y1, r.x0) : std::tie(r.z, r.x0, r.x1, r.y0);
    };
    std::sort(rects.begin(), rects.end(),
              [&](const Rect& a, const Rect& b) { return key(a) < key(b); });
    const int lo0 = 0, hi0 = alongX ? 1 : 2, lo1 = alongX ? 2 : 1, hi1 = 3;
    size_t kept = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        const Rect& b = rects[i];
        if (kept) {
            Rect& a = rects[kept - 1];
            const bool sameSpan = a.z == b.z && (alongX ? a.y0 == b.y0 && a.y1 == b.y1
                                                        : a.x0 == b.x0 && a.x1 == b.x1);
            const float aEnd = alongX ? a.x1 : a.y1, bStart = alongX ? b.x0 : b.y0;
            const float aLen = aEnd - (alongX ? a.x0 : a.y0);
            const float bLen = (alongX ? b.x1 : b.y1) - bStart;
            const Vec2 aStep = (a.uv[hi0] - a.uv[lo0]) / aLen;
            const Vec2 bStep = (b.uv[hi0] - b.uv[lo0]) / bLen;
            if (sameSpan && aEnd == bStart && aLen + bLen <= kLongest && a.color == b.color &&
                Near(a.uv[hi0], b.uv[lo0]) && Near(a.uv[hi1], b.uv[lo1]) && Near(aStep, bStep)) {
                (alongX ? a.x1 : a.y1) = alongX ? b.x1 : b.y1;
                a.uv[hi0] = b.uv[hi0];
                a.uv[hi1] = b.uv[hi1];
                a.joined = true;
                continue;
            }
        }
        rects[kept++] = b;
    }
    rects.resize(kept);
}

bool Before(Vec3 a, Vec3 b) {
    return std::tie(a.z, a.y, a.x) < std::tie(b.z, b.y, b.x);
}

// The corners on the mesh's outline: the ends of every edge only one
// triangle has. The next section's mesh and the rim meet the fill there.
void AddOutline(const Mesh& m, std::vector<Vec3>& points) {
    std::vector<std::pair<Vec3, Vec3>> edges;
    edges.reserve(m.triangles.size());
    for (size_t i = 0; i + 2 < m.triangles.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            Vec3 a = m.vertices[m.triangles[i + k]], b = m.vertices[m.triangles[i + (k + 1) % 3]];
            if (Before(b, a)) std::swap(a, b);
            edges.emplace_back(a, b);
        }
    auto less = [](const std::pair<Vec3, Vec3>& p, const std::pair<Vec3, Vec3>& q) {
        return Before(p.first, q.first) || (p.first == q.first && Before(p.second, q.second));
    };
    std::sort(edges.begin(), edges.end(), less);
    for (size_t i = 0; i < edges.size();) {
        size_t j = i + 1;
        while (j < edges.size() && edges[j] == edges[i]) ++j;
        if (j - i == 1) {
            points.push_back(edges[i].first);
            points.push_back(edges[i].second);
        }
        i = j;
    }
}

Vec2 UvAt(const Rect& r, Vec3 p) {
    const float fx = (p.x - r.x0) / (r.x1 - r.x0), fy = (p.y - r.y0) / (r.y1 - r.y0);
    if (fx == 0 && fy == 0) return r.uv[0];
    if (fx == 1 && fy == 0) return r.uv[1];
    if (fx == 0 && fy == 1) return r.uv[2];
    if (fx == 1 && fy == 1) return r.uv[3];
    return r.uv[0] + (r.uv[1] - r.uv[0]) * fx + (r.uv[2] - r.uv[0]) * fy;
}

// Every corner of the mesh as it came, so that a joined rectangle's sides
// keep the corners that fell on them: a corner in the middle of a
// neighbour's side (a T) can leave a crack of single samples once the
// corners are snapped to the rasteriser's grid. Keeping all of them, not
// only those of the pieces drawn, also keeps the outline and the seams with
// the next section's mesh as they were.
class Corners {
  public:
    Corners(const std::vector<Vec3>& kept, const std::vector<Rect>& rects) : _byRow(kept) {
        for (const Rect& r : rects)
            for (Vec3 p : {Vec3{r.x0, r.y0, r.z}, Vec3{r.x1, r.y0, r.z}, Vec3{r.x0, r.y1, r.z},
                           Vec3{r.x1, r.y1, r.z}})
                _byRow.push_back(p);
        // Corners repeat (every quad has its own): one of each is enough.
        std::sort(_byRow.begin(), _byRow.end(), Before);
        _byRow.erase(std::unique(_byRow.begin(), _byRow.end()), _byRow.end());
        _byColumn = _byRow;
        std::sort(_byColumn.begin(), _byColumn.end(),
                  [](Vec3 a, Vec3 b) { return std::tie(a.z, a.x, a.y) < std::tie(b.z, b.x, b.y); });
    }
    // The rectangle's outline counter-clockwise from (x0, y0), with every
    // corner on its sides.
    void Ring(const Rect& r, std::vector<Vec3>& ring) const {
        ring.clear();
        ring.push_back({r.x0, r.y0, r.z});
        Along(_byRow, r.z, r.y0, r.x0, r.x1, false, ring);
        ring.push_back({r.x1, r.y0, r.z});
        Along(_byColumn, r.z, r.x1, r.y0, r.y1, true, ring);
        ring.push_back({r.x1, r.y1, r.z});
        Reversed(_byRow, r.z, r.y1, r.x0, r.x1, false, ring);
        ring.push_back({r.x0, r.y1, r.z});
        Reversed(_byColumn, r.z, r.x0, r.y0, r.y1, true, ring);
    }

  private:
    // The points strictly between `from` and `to` on the line `at`, in
    // rising order, without repeats.
    static void Along(const std::vector<Vec3>& sorted, float z, float at, float from, float to,
                      bool column, std::vector<Vec3>& ring) {
        auto key = [column](Vec3 p) {
            return column ? std::make_tuple(p.z, p.x, p.y) : std::make_tuple(p.z, p.y, p.x);
        };
        const Vec3 start = column ? Vec3{at, from, z} : Vec3{from, at, z};
        auto it = std::upper_bound(sorted.begin(), sorted.end(), start,
                                   [&](Vec3 a, Vec3 b) { return key(a) < key(b); });
        for (; it != sorted.end(); ++it) {
            const Vec3 p = *it;
            if (p.z != z || (column ? p.x : p.y) != at || (column ? p.y : p.x) >= to) break;
            if (ring.back() == p) continue;
            ring.push_back(p);
        }
    }
    static void Reversed(const std::vector<Vec3>& sorted, float z, float at, float from, float to,
                         bool column, std::vector<Vec3>& ring) {
        const size_t first = ring.size();
        Along(sorted, z, at, from, to, column, ring);
        std::reverse(ring.begin() + static_cast<std::ptrdiff_t>(first), ring.end());
    }

    std::vector<Vec3> _byRow, _byColumn;
};
}  // namespace

Mesh MergedRectangles(const Mesh& mesh) {
    Mesh out;
    if (!mesh.Valid()) return mesh;
    const bool hasUv = mesh.uv.size() == mesh.vertices.size();
    const bool hasColors = mesh.colors.size() == mesh.vertices.size();
    std::vector<Rect> rects;
    std::vector<uint32_t> remap(mesh.vertices.size(), UINT32_MAX);
    auto keep = [&](uint32_t v) {
        if (remap[v] == UINT32_MAX) {
            remap[v] = static_cast<uint32_t>(out.vertices.size());
            out.vertices.push_back(mesh.vertices[v]);
            if (hasUv) out.uv.push_back(mesh.uv[v]);
            if (hasColors) out.colors.push_back(mesh.colors[v]);
        }
        out.triangles.push_back(remap[v]);
    };
    const std::vector<uint32_t>& t = mesh.triangles;
    for (size_t i = 0; i < t.size();) {
        Rect r;
        if (i + 6 <= t.size() && AsRect(mesh, &t[i], &t[i + 3], r)) {
            rects.push_back(r);
            i += 6;
            continue;
        }
        for (int k = 0; k < 3; ++k) keep(t[i + k]);
        i += 3;
    }
    Join(rects, true);
    Join(rects, false);
    std::vector<Vec3> kept = out.vertices;
    AddOutline(mesh, kept);
    Corners points(kept, rects);
    std::vector<Vec3> ring;
    auto addRing = [&](const Rect& r) {
        const uint32_t b = static_cast<uint32_t>(out.vertices.size());
        for (const Vec3& p : ring) {
            out.vertices.push_back(p);
            if (hasUv) out.uv.push_back(UvAt(r, p));
            if (hasColors) out.colors.push_back(r.color);
        }
        return b;
    };
    for (const Rect& r : rects) {
        // One quad as it came: any corner on its sides was there before.
        if (!r.joined) {
            ring = {{r.x0, r.y0, r.z}, {r.x1, r.y0, r.z}, {r.x1, r.y1, r.z}, {r.x0, r.y1, r.z}};
            const uint32_t b = addRing(r);
            for (uint32_t k : {0u, 1u, 2u, 2u, 3u, 0u}) out.triangles.push_back(b + k);
            continue;
        }
        points.Ring(r, ring);
        // A fan around the middle gives every piece of the outline its own
        // edge; one from a corner would skip the corners on that corner's
        // two sides, which snapping moves off the line.
        ring.insert(ring.begin(), Vec3{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, r.z});
        const uint32_t hub = addRing(r);
        const uint32_t n = static_cast<uint32_t>(ring.size()) - 1;
        for (uint32_t k = 0; k < n; ++k)
            for (uint32_t v : {hub, hub + 1 + k, hub + 1 + (k + 1) % n}) out.triangles.push_back(v);
    }
    return out;
}

}  // namespace dg
