#include "platform/physics/triangle_index.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace dg {

namespace {

constexpr float kMinArea = 1e-7f;
constexpr int kMaxBucketsPerSide = 256;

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
}

void TriangleIndex::Build(const Mesh& mesh) {
    Clear();
    _tris.reserve(mesh.triangles.size() / 3);
    const size_t n = mesh.vertices.size();
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        uint32_t i0 = mesh.triangles[t], i1 = mesh.triangles[t + 1], i2 = mesh.triangles[t + 2];
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        const Vec3 &p0 = mesh.vertices[i0], &p1 = mesh.vertices[i1], &p2 = mesh.vertices[i2];
        Tri tri{p0.xy(), p1.xy(), p2.xy(), p0.z, p1.z, p2.z};
        float area = Cross(tri.b - tri.a, tri.c - tri.a);
        if (!(std::fabs(area) > kMinArea)) continue;  // on edge in the plane, or not a number
        if (area < 0) {  // one winding makes the inside test a sign check
            std::swap(tri.b, tri.c);
            std::swap(tri.zb, tri.zc);
        }
        _tris.push_back(tri);
    }
    if (_tris.empty()) return;
    _minX = _minY = 1e30f;
    _maxX = _maxY = -1e30f;
    for (const Tri& t : _tris) {
        for (Vec2 p : {t.a, t.b, t.c}) {
            _minX = std::min(_minX, p.x);
            _minY = std::min(_minY, p.y);
            _maxX = std::max(_maxX, p.x);
            _maxY = std::max(_maxY, p.y);
        }
    }
    float span = std::max(_maxX - _minX, _maxY - _minY);
    _cell = std::max(1.0f, span / kMaxBucketsPerSide);
    _cols = std::max(1, static_cast<int>(std::ceil((_maxX - _minX) / _cell)) + 1);
    _rows = std::max(1, static_cast<int>(std::ceil((_maxY - _minY) / _cell)) + 1);
    _cols = std::min(_cols, kMaxBucketsPerSide + 1);
    _rows = std::min(_rows, kMaxBucketsPerSide + 1);

    const float inv = 1.0f / _cell;
    struct Range {
        int x0, y0, x1, y1;
    };
    std::vector<Range> ranges(_tris.size());
    _offsets.assign(static_cast<size_t>(_cols) * _rows + 1, 0);
    for (size_t i = 0; i < _tris.size(); ++i) {
        const Tri& t = _tris[i];
        float lx = std::min({t.a.x, t.b.x, t.c.x}), hx = std::max({t.a.x, t.b.x, t.c.x});
        float ly = std::min({t.a.y, t.b.y, t.c.y}), hy = std::max({t.a.y, t.b.y, t.c.y});
        Range& r = ranges[i];
        r.x0 = std::clamp(static_cast<int>((lx - _minX) * inv), 0, _cols - 1);
        r.x1 = std::clamp(static_cast<int>((hx - _minX) * inv), 0, _cols - 1);
        r.y0 = std::clamp(static_cast<int>((ly - _minY) * inv), 0, _rows - 1);
        r.y1 = std::clamp(static_cast<int>((hy - _minY) * inv), 0, _rows - 1);
        for (int x = r.x0; x <= r.x1; ++x)
            for (int y = r.y0; y <= r.y1; ++y) ++_offsets[static_cast<size_t>(y) * _cols + x + 1];
    }
    for (size_t b = 1; b < _offsets.size(); ++b) _offsets[b] += _offsets[b - 1];
    _items.resize(_offsets.back());
    std::vector<uint32_t> fill(_offsets.begin(), _offsets.end() - 1);
    for (uint32_t i = 0; i < _tris.size(); ++i) {
        const Range& r = ranges[i];
        for (int x = r.x0; x <= r.x1; ++x)
            for (int y = r.y0; y <= r.y1; ++y)
                _items[fill[static_cast<size_t>(y) * _cols + x]++] = i;
    }
}

bool TriangleIndex::Contains(Vec2 p, float* depth) const {
    if (_tris.empty() || !(p.x >= _minX && p.x <= _maxX && p.y >= _minY && p.y <= _maxY))
        return false;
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

std::vector<std::pair<Vec2, Vec2>> TriangleIndex::Outline() const {
    // Shared edges are found by their end points, snapped to 1/1024 of a unit.
    auto key = [](Vec2 p) {
        return std::pair<long, long>(std::lround(p.x * 1024.0f), std::lround(p.y * 1024.0f));
    };
    using Key = std::pair<std::pair<long, long>, std::pair<long, long>>;
    std::map<Key, std::pair<int, size_t>> edges;  // undirected edge -> count, first occurrence
    std::vector<std::pair<Vec2, Vec2>> order;
    for (const Tri& t : _tris) {
        Vec2 pts[3] = {t.a, t.b, t.c};
        for (int e = 0; e < 3; ++e) {
            Vec2 p = pts[e], q = pts[(e + 1) % 3];
            auto kp = key(p), kq = key(q);
            if (kp == kq) continue;
            Key k = kp < kq ? Key(kp, kq) : Key(kq, kp);
            auto [it, inserted] = edges.try_emplace(k, 0, order.size());
            if (inserted) order.emplace_back(p, q);
            ++it->second.first;
        }
    }
    std::vector<std::pair<Vec2, Vec2>> outline;
    std::vector<bool> keep(order.size(), false);
    for (auto& [k, v] : edges)
        if (v.first == 1) keep[v.second] = true;
    for (size_t i = 0; i < order.size(); ++i)
        if (keep[i]) outline.push_back(order[i]);
    return outline;
}

}  // namespace dg
