#include "course/round_terrain_mesh.h"

#include <cmath>

namespace dg {

namespace {

// The ten arc directions of the quadrant (+1, +1): from +x to +y, spaced by
// equal linear steps before normalizing. Other quadrants flip the signs.
struct Arc {
    Vec2 n[10];
    Arc() {
        for (int k = 0; k <= 9; ++k) n[k] = Vec2{1.0f - k / 9.0f, k / 9.0f}.Normalized();
    }
};
const Arc kArc;

Vec2 ArcDir(int k, float sx, float sy) {
    return {kArc.n[k].x * sx, kArc.n[k].y * sy};
}

constexpr float kNear = 0.14644662f;  // (1 - sqrt(2) / 2) / 2: the 45-degree point of a round
constexpr float kFar = 0.85355338f;
constexpr float kSigns[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

}  // namespace

TerrainMeshBuilder::TerrainMeshBuilder(const Grid& ids, const TerrainMeshStyle& style)
    : _ids(ids), _style(style) {
    // Rotations about the depth axis only: the images of +x give the matrix.
    Vec3 ex = style.quaternion.Rotate({1, 0, 0});
    _cos = ex.x;
    _sin = ex.y;
}

Vec2 TerrainMeshBuilder::ApplyQuaternion(Vec3 u) const {
    float x = u.x - 0.5f, y = u.y - 0.5f;
    return {0.5f + _cos * x - _sin * y, 0.5f + _sin * x + _cos * y};
}

Vec2 TerrainMeshBuilder::VerticeToUV(Vec3 v) const {
    return ApplyQuaternion(v * 0.25f);
}

void TerrainMeshBuilder::Quad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    uint32_t i = Add(m, a);
    Add(m, b);
    Add(m, c);
    Add(m, d);
    m.triangles.insert(m.triangles.end(), {i, i + 1, i + 2, i + 2, i + 3, i});
}

void TerrainMeshBuilder::Fan(Mesh& m, Vec3 hub, Vec2 c, float sx, float sy) {
    uint32_t h = Add(m, hub);
    for (int k = 0; k <= 9; ++k) Add(m, Vec3(c + ArcDir(k, sx, sy) * 0.5f, 0));
    for (uint32_t k = 0; k < 9; ++k)
        m.triangles.insert(m.triangles.end(), {h, h + 1 + k, h + 2 + k});
}

void TerrainMeshBuilder::Strip(Mesh& m, Vec2 c, float sx, float sy, float inner, float outer,
                               bool concaveUv) {
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (int k = 0; k <= 9; ++k) {
        Vec2 n = ArcDir(k, sx, sy);
        Vec3 vi(c + n * inner, 0), vo(c + n * outer, 0);
        m.vertices.push_back(vi);
        m.vertices.push_back(vo);
        if (concaveUv) {
            m.uv.push_back(ApplyQuaternion(Vec3(Vec2{0.5f, 0.5f} + n * inner, 0)));
            m.uv.push_back(ApplyQuaternion(Vec3(Vec2{0.5f, 0.5f} + n * outer, 0)));
        } else {
            m.uv.push_back(VerticeToUV(vi));
            m.uv.push_back(VerticeToUV(vo));
        }
    }
    for (uint32_t k = 1; k <= 9; ++k) {
        uint32_t i0 = base + 2 * (k - 1), o0 = i0 + 1, i1 = base + 2 * k, o1 = i1 + 1;
        m.triangles.insert(m.triangles.end(), {i0, o0, i1, i1, o1, o0});
    }
}

void TerrainMeshBuilder::AddWall(Mesh& m, int i, int j) {
    const Vec2 corners[4] = {{float(i), float(j)},
                             {float(i + 1), float(j)},
                             {float(i + 1), float(j + 1)},
                             {float(i), float(j + 1)}};
    for (int e = 0; e < 4; ++e) {
        Vec2 p1 = corners[e], p2 = corners[(e + 1) % 4];
        uint32_t b = static_cast<uint32_t>(m.vertices.size());
        m.vertices.insert(m.vertices.end(), {Vec3(p1, -3), Vec3(p2, -3), Vec3(p2, 3), Vec3(p1, 3)});
        m.uv.insert(m.uv.end(), 4, Vec2{0, 0});
        m.triangles.insert(m.triangles.end(), {b, b + 1, b + 2, b + 2, b + 3, b});
    }
}

template <class Filled, class Other>
void TerrainMeshBuilder::Walk(int x, int y, int width, int height, Mesh& out, Filled&& filled,
                              Other&& other) {
    out.Clear();
    _cells = _ids.data();
    _w = _ids.Width();
    _h = _ids.Height();
    for (int i = x; i < x + width; ++i) {
        for (int j = y; j < y + height; ++j) {
            const bool same = Same(i, j);
            // Other cells read all their neighbours, so the outermost ring is skipped.
            if (!same && !(i > 0 && j > 0 && i < _w - 1 && j < _h - 1)) continue;
            for (auto& s : kSigns) {
                Quadrant q;
                q.sx = s[0];
                q.sy = s[1];
                q.dx = static_cast<int>(q.sx);
                q.dy = static_cast<int>(q.sy);
                q.c = {i + 0.5f, j + 0.5f};
                q.K = {i + (1 + q.sx) / 2, j + (1 + q.sy) / 2, 0};
                q.sameX = Same(i + q.dx, j);
                q.sameY = Same(i, j + q.dy);
                q.sameXY = Same(i + q.dx, j + q.dy);
                if (same)
                    filled(i, j, q);
                else
                    other(i, j, q);
            }
            if (same && _style.wall && _addWalls) AddWall(out, i, j);
        }
    }
}

void TerrainMeshBuilder::BuildTerrain(int x, int y, int width, int height, Mesh& out) {
    _addWalls = true;
    Walk(
        x, y, width, height, out,
        [&](int, int, const Quadrant& q) {
            const Vec2 c = q.c;
            const Vec3 K = q.K;
            if (q.sameX || q.sameY)
                Quad(out, Vec3(c, 0), {K.x, c.y, 0}, K, {c.x, K.y, 0});
            else
                Fan(out, Vec3(c, 0), c, q.sx, q.sy);
        },
        [&](int i, int j, const Quadrant& q) {
            if (!(q.sameX && q.sameY && q.sameXY)) return;
            const Vec3 K = q.K;
            if (_style.triangleCorner && !(Same(i - q.dx, j + q.dy) && Same(i + q.dx, j - q.dy))) {
                uint32_t b = Add(out, K);
                Add(out, K + Vec3{kNear * q.sx, -kFar * q.sy, 0});
                Add(out, K + Vec3{-kFar * q.sx, kNear * q.sy, 0});
                out.triangles.insert(out.triangles.end(), {b, b + 1, b + 2});
            } else {
                Fan(out, K, q.c, q.sx, q.sy);
            }
        });
}

void TerrainMeshBuilder::BuildRim(int x, int y, int width, int height, Mesh& out) {
    _addWalls = false;
    Walk(
        x, y, width, height, out,
        [&](int, int, const Quadrant& q) {
            const Vec2 c = q.c;
            const Vec3 K = q.K;
            if (!q.sameX && !q.sameY)
                Strip(out, c, q.sx, q.sy, BORDER_RADIUS, 0.5f, false);
            else if (!q.sameX && !q.sameXY)
                Quad(out, {c.x - 0.5f * q.sx, c.y, 0}, {K.x, c.y, 0}, K,
                     {c.x - 0.5f * q.sx, K.y, 0});
            else if (!q.sameY && !q.sameXY)
                Quad(out, {c.x, c.y - 0.5f * q.sy, 0}, {K.x, c.y - 0.5f * q.sy, 0}, K,
                     {c.x, K.y, 0});
        },
        [&](int, int, const Quadrant& q) {
            if (q.sameX && q.sameY && q.sameXY) Strip(out, q.c, q.sx, q.sy, 0.5f, 1.5f, true);
        });
}

}  // namespace dg
