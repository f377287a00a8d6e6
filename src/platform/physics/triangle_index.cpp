#include "platform/physics/triangle_index.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

namespace dg {

namespace {

// Compared with a cross product, which is twice the triangle's area.
constexpr float kMinArea = 1e-7f;
constexpr int kMaxBucketsPerSide = 256;

// Positive when p lies to the left of the line from a to b, zero on the line; the size is twice
// the area of triangle a, b, p.
float EdgeSide(Vec2 a, Vec2 b, Vec2 p) {
    return Cross(b - a, p - a);
}

}  // namespace

void TriangleIndex::Clear() {
    _tris.clear();
    _offsets.clear();
    _items.clear();
    _cols = _rows = 0;
    _minX = _minY = 0;
    _maxX = _maxY = -1;
    _source = nullptr;
    _outline.clear();
    _outlined = false;
    _bucketed = false;
}

void TriangleIndex::Build(const Mesh& mesh) {
    Clear();
    _source = &mesh;
    _tris.reserve(mesh.triangles.size() / 3);
    const size_t n = mesh.vertices.size();
    const Vec3* v = mesh.vertices.data();
    const uint32_t* idx = mesh.triangles.data();
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        uint32_t i0 = idx[t], i1 = idx[t + 1], i2 = idx[t + 2];
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        const Vec3 &p0 = v[i0], &p1 = v[i1], &p2 = v[i2];
        Tri tri{p0.xy(), p1.xy(), p2.xy(), p0.z, p1.z, p2.z};
        float area = Cross(tri.b - tri.a, tri.c - tri.a);
        if (!(std::fabs(area) > kMinArea)) continue;  // on edge in the plane, or not a number
        if (area < 0) {  // one winding makes the inside test a sign check
            std::swap(tri.b, tri.c);
            std::swap(tri.zb, tri.zc);
        }
        minX = std::min({minX, tri.a.x, tri.b.x, tri.c.x});
        minY = std::min({minY, tri.a.y, tri.b.y, tri.c.y});
        maxX = std::max({maxX, tri.a.x, tri.b.x, tri.c.x});
        maxY = std::max({maxY, tri.a.y, tri.b.y, tri.c.y});
        _tris.push_back(tri);
    }
    if (_tris.empty()) return;
    _minX = minX;
    _minY = minY;
    _maxX = maxX;
    _maxY = maxY;
    float span = std::max(_maxX - _minX, _maxY - _minY);
    _cell = std::max(1.0f, span / kMaxBucketsPerSide);
    _cols = std::max(1, static_cast<int>(std::ceil((_maxX - _minX) / _cell)) + 1);
    _rows = std::max(1, static_cast<int>(std::ceil((_maxY - _minY) / _cell)) + 1);
    _cols = std::min(_cols, kMaxBucketsPerSide + 1);
    _rows = std::min(_rows, kMaxBucketsPerSide + 1);
}

void TriangleIndex::Bucket() const {
    _bucketed = true;
    struct Range {
        int x0, y0, x1, y1;
    };
    thread_local std::vector<Range> ranges;
    thread_local std::vector<uint32_t> fill;
    const float inv = 1.0f / _cell;
    ranges.resize(_tris.size());
    _offsets.assign(static_cast<size_t>(_cols) * _rows + 1, 0);
    uint32_t* counts = _offsets.data() + 1;
    for (size_t i = 0; i < _tris.size(); ++i) {
        const Tri& t = _tris[i];
        float lx = std::min({t.a.x, t.b.x, t.c.x}), hx = std::max({t.a.x, t.b.x, t.c.x});
        float ly = std::min({t.a.y, t.b.y, t.c.y}), hy = std::max({t.a.y, t.b.y, t.c.y});
        Range& r = ranges[i];
        r.x0 = std::clamp(static_cast<int>((lx - _minX) * inv), 0, _cols - 1);
        r.x1 = std::clamp(static_cast<int>((hx - _minX) * inv), 0, _cols - 1);
        r.y0 = std::clamp(static_cast<int>((ly - _minY) * inv), 0, _rows - 1);
        r.y1 = std::clamp(static_cast<int>((hy - _minY) * inv), 0, _rows - 1);
        for (int y = r.y0; y <= r.y1; ++y) {
            uint32_t* row = counts + static_cast<size_t>(y) * _cols;
            for (int x = r.x0; x <= r.x1; ++x) ++row[x];
        }
    }
    for (size_t b = 1; b < _offsets.size(); ++b) _offsets[b] += _offsets[b - 1];
    _items.resize(_offsets.back());
    fill.assign(_offsets.begin(), _offsets.end() - 1);
    uint32_t* items = _items.data();
    for (uint32_t i = 0; i < _tris.size(); ++i) {
        const Range& r = ranges[i];
        for (int y = r.y0; y <= r.y1; ++y) {
            uint32_t* row = fill.data() + static_cast<size_t>(y) * _cols;
            for (int x = r.x0; x <= r.x1; ++x) items[row[x]++] = i;
        }
    }
}

bool TriangleIndex::Contains(Vec2 p, float* depth) const {
    if (_tris.empty() || !(p.x >= _minX && p.x <= _maxX && p.y >= _minY && p.y <= _maxY))
        return false;
    if (!_bucketed) Bucket();
    int bx = std::clamp(static_cast<int>((p.x - _minX) / _cell), 0, _cols - 1);
    int by = std::clamp(static_cast<int>((p.y - _minY) / _cell), 0, _rows - 1);
    size_t b = static_cast<size_t>(by) * _cols + bx;
    constexpr float kEdgeTolerance = -1e-6f;  // points on a shared edge belong to both sides
    for (uint32_t k = _offsets[b]; k < _offsets[b + 1]; ++k) {
        const Tri& t = _tris[_items[k]];
        float w0 = EdgeSide(t.b, t.c, p), w1 = EdgeSide(t.c, t.a, p), w2 = EdgeSide(t.a, t.b, p);
        if (w0 < kEdgeTolerance || w1 < kEdgeTolerance || w2 < kEdgeTolerance) continue;
        if (depth) {
            float sum = w0 + w1 + w2;
            *depth = sum > 0 ? (w0 * t.za + w1 * t.zb + w2 * t.zc) / sum : t.za;
        }
        return true;
    }
    return false;
}

namespace {

// An edge under its sorted end points, snapped to 1/1024 of a unit.
struct Edge {
    int64_t k[4];
    uint32_t order;  // position among the edges, for ties and output order
    bool operator<(const Edge& o) const {
        for (int i = 0; i < 4; ++i)
            if (k[i] != o.k[i]) return k[i] < o.k[i];
        return order < o.order;
    }
    bool SameKey(const Edge& o) const {
        return k[0] == o.k[0] && k[1] == o.k[1] && k[2] == o.k[2] && k[3] == o.k[3];
    }
};

// The same key in two words, for meshes whose snapped points all fit in 32
// bits (every course).
struct NarrowKey {
    uint64_t hi, lo;
    explicit NarrowKey(const Edge& e) : hi(Word(e.k[0], e.k[1])), lo(Word(e.k[2], e.k[3])) {}
    static uint64_t Word(int64_t a, int64_t b) {
        return static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
    }
};

bool FitsNarrow(int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

// The occurrences of the keys met exactly once.
void KeepSingles(std::vector<Edge>& edges, std::vector<uint32_t>& single) {
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i < edges.size();) {
        size_t j = i + 1;
        while (j < edges.size() && edges[j].SameKey(edges[i])) ++j;
        if (j == i + 1) single.push_back(edges[i].order);
        i = j;
    }
}

// The same for keys that fit in two words (NarrowKey), counted in an open-addressed
// table instead of sorted: linear in the edges, and the occurrences come out
// in their own order, so nothing is sorted at all.
void KeepSinglesHashed(const std::vector<Edge>& edges, std::vector<uint32_t>& single) {
    struct Slot {
        uint64_t hi, lo;
        uint32_t count;  // 0: free
    };
    size_t size = 16;
    while (size < edges.size() * 2) size *= 2;
    const size_t mask = size - 1;
    thread_local std::vector<Slot> table;
    thread_local std::vector<uint32_t> slotOf;
    table.assign(size, Slot{0, 0, 0});
    slotOf.resize(edges.size());
    for (size_t e = 0; e < edges.size(); ++e) {
        const NarrowKey key(edges[e]);
        uint64_t h = (key.hi ^ (key.lo * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull;
        size_t at = static_cast<size_t>(h >> 32) & mask;
        while (table[at].count != 0 && !(table[at].hi == key.hi && table[at].lo == key.lo))
            at = (at + 1) & mask;
        Slot& slot = table[at];
        if (slot.count == 0) {
            slot.hi = key.hi;
            slot.lo = key.lo;
        }
        ++slot.count;
        slotOf[e] = static_cast<uint32_t>(at);
    }
    // Occurrences were listed in rising order, so the singles come out sorted.
    for (size_t e = 0; e < edges.size(); ++e)
        if (table[slotOf[e]].count == 1) single.push_back(edges[e].order);
}

}  // namespace

const std::vector<std::pair<Vec2, Vec2>>& TriangleIndex::Outline() const {
    if (_outlined) return _outline;
    _outlined = true;
    // Shared edges are found by their end points, snapped to 1/1024 of a unit:
    // every edge is listed under its sorted end points, the keys are counted,
    // and the edges met once are kept in the order they first appear.
    auto snap = [](float f) { return static_cast<int64_t>(std::lround(f * 1024.0f)); };
    std::vector<Edge> edges;
    edges.reserve(_tris.size() * 3);
    bool narrow = true;
    for (uint32_t t = 0; t < _tris.size(); ++t) {
        const Tri& tri = _tris[t];
        const Vec2 pts[3] = {tri.a, tri.b, tri.c};
        for (int e = 0; e < 3; ++e) {
            Vec2 p = pts[e], q = pts[(e + 1) % 3];
            int64_t px = snap(p.x), py = snap(p.y), qx = snap(q.x), qy = snap(q.y);
            if (px == qx && py == qy) continue;
            Edge ed;
            if (std::pair(px, py) < std::pair(qx, qy)) {
                ed.k[0] = px, ed.k[1] = py, ed.k[2] = qx, ed.k[3] = qy;
            } else {
                ed.k[0] = qx, ed.k[1] = qy, ed.k[2] = px, ed.k[3] = py;
            }
            ed.order = static_cast<uint32_t>(t * 3 + e);
            narrow = narrow && FitsNarrow(px) && FitsNarrow(py) && FitsNarrow(qx) && FitsNarrow(qy);
            edges.push_back(ed);
        }
    }
    std::vector<uint32_t> single;  // occurrence of each edge met exactly once
    if (narrow) {
        KeepSinglesHashed(edges, single);
    } else {
        KeepSingles(edges, single);
        std::sort(single.begin(), single.end());
    }
    _outline.reserve(single.size());
    for (uint32_t o : single) {
        const Tri& tri = _tris[o / 3];
        const Vec2 pts[3] = {tri.a, tri.b, tri.c};
        _outline.emplace_back(pts[o % 3], pts[(o % 3 + 1) % 3]);
    }
    return _outline;
}

}  // namespace dg
