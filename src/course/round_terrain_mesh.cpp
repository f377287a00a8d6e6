/*
 * Builds the triangles of one id's cells inside a grid rectangle, either the fill or the rim drawn
 * over it. Each build runs in a fixed order: Mask notes which cells in reach hold the id, Walk
 * goes through the cells a quadrant at a time, the shapes chosen in Run are written to scratch
 * buffers, and Emit copies the used part into the mesh. With a cache, Build first looks for a mesh
 * already made from equal input. Builders on one thread share the scratch, so builds there must
 * not overlap.
 */
#include "course/round_terrain_mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/physics/triangle_index.h"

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

constexpr float kNear = 0.14644662f;  // (1 - sqrt(2) / 2) / 2: the 45-degree point of a round
constexpr float kFar = 0.85355338f;
constexpr float kSigns[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// The arc directions of each quadrant, and the same at half a cell: the
// points of a fan around a cell centre.
struct QuadrantArcs {
    Vec2 dir[4][10];
    Vec2 half[4][10];
    QuadrantArcs() {
        for (int q = 0; q < 4; ++q)
            for (int k = 0; k <= 9; ++k) {
                dir[q][k] = {kArc.n[k].x * kSigns[q][0], kArc.n[k].y * kSigns[q][1]};
                half[q][k] = dir[q][k] * 0.5f;
            }
    }
};
// Must stay below kArc: its constructor reads that table, and objects in one source file are set
// up in order of definition.
const QuadrantArcs kArcs;

// Worst cases per visited cell: four fans (11 vertices, 27 indices each) and
// four wall sides in the fill; four strips (20 and 54) in the rim.
constexpr size_t kTerrainVertices = 4 * 11 + 16, kTerrainIndices = 4 * 27 + 24;
constexpr size_t kRimVertices = 4 * 20, kRimIndices = 4 * 54;

// Buffers only grow and keep their old contents, so the counts held by the builder, not the vector
// sizes, tell what is valid.
struct Scratch {
    std::vector<uint8_t> mask;
    std::vector<int> rows;
    std::vector<Vec3> vertices;
    std::vector<Vec2> uv;
    std::vector<uint32_t> triangles;
};
thread_local Scratch tScratch;
thread_local TerrainMeshCache* tCurrentCache = nullptr;

// A multiply-and-shift mix, eight bytes at a time: keys are a few hundred bytes.
uint64_t Mix(uint64_t h, const uint8_t* bytes, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        h = (h ^ w) * 1099511628211ull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

}  // namespace

TerrainMeshBuilder::TerrainMeshBuilder(const Grid& ids, const TerrainMeshStyle& style)
    : _ids(ids), _style(style) {
    // Rotations about the depth axis only: the images of +x give the matrix.
    Vec3 ex = style.quaternion.Rotate({1, 0, 0});
    _cos = ex.x;
    _sin = ex.y;
}

// Turns about the middle of the texture, not its corner: after a quarter turn (1, 0.5) becomes
// (0.5, 1).
Vec2 TerrainMeshBuilder::ApplyQuaternion(Vec3 u) const {
    float x = u.x - 0.5f, y = u.y - 0.5f;
    return {0.5f + _cos * x - _sin * y, 0.5f + _sin * x + _cos * y};
}

// One texture covers four by four cells. Positions are grid cells, not section ones, so the
// pattern runs on across sections: (6, 2) maps to (1.5, 0.5) when unturned.
Vec2 TerrainMeshBuilder::VerticeToUV(Vec3 v) const {
    return ApplyQuaternion(v * 0.25f);
}

// Corners go around the outline, and the cut runs from a to c. Mirrored quadrants wind the other
// way, so winding does not tell a front side.
void TerrainMeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    uint32_t i = Add(a);
    Add(b);
    Add(c);
    Add(d);
    Tri(i, i + 1, i + 2);
    Tri(i + 2, i + 3, i);
}

// With the cell centre as hub this is a quarter disc; with the cell's corner as hub, the same arc
// bounds what lies between disc and corner, which fills an inner corner.
void TerrainMeshBuilder::Fan(Vec3 hub, Vec2 c, int quadrant) {
    uint32_t h = Add(hub);
    const Vec2* half = kArcs.half[quadrant];
    for (int k = 0; k <= 9; ++k) Add(Vec3(c + half[k], 0));
    for (uint32_t k = 0; k < 9; ++k) Tri(h, h + 1 + k, h + 2 + k);
}

// Vertices go in pairs, inner then outer, for ten directions. An inner corner's strip takes its
// UVs from the offset to its own cell centre, the others from the grid position.
void TerrainMeshBuilder::Strip(Vec2 c, int quadrant, float inner, float outer, bool concaveUv) {
    const uint32_t base = _nv;
    const Vec2* dir = kArcs.dir[quadrant];
    for (int k = 0; k <= 9; ++k) {
        Vec2 n = dir[k];
        Vec3 vi(c + n * inner, 0), vo(c + n * outer, 0);
        _pv[_nv] = vi;
        _pv[_nv + 1] = vo;
        if (concaveUv) {
            _puv[_nv] = ApplyQuaternion(Vec3(Vec2{0.5f, 0.5f} + n * inner, 0));
            _puv[_nv + 1] = ApplyQuaternion(Vec3(Vec2{0.5f, 0.5f} + n * outer, 0));
        } else {
            _puv[_nv] = VerticeToUV(vi);
            _puv[_nv + 1] = VerticeToUV(vo);
        }
        _nv += 2;
    }
    for (uint32_t k = 1; k <= 9; ++k) {
        uint32_t i0 = base + 2 * (k - 1), o0 = i0 + 1, i1 = base + 2 * k, o1 = i1 + 1;
        Tri(i0, o0, i1);
        Tri(i1, o1, o0);
    }
}

void TerrainMeshBuilder::AddWall(int i, int j) {
    const Vec2 corners[4] = {{float(i), float(j)},
                             {float(i + 1), float(j)},
                             {float(i + 1), float(j + 1)},
                             {float(i), float(j + 1)}};
    for (int e = 0; e < 4; ++e) {
        Vec2 p1 = corners[e], p2 = corners[(e + 1) % 4];
        const uint32_t b = _nv;
        const Vec3 side[4] = {Vec3(p1, -3), Vec3(p2, -3), Vec3(p2, 3), Vec3(p1, 3)};
        for (int k = 0; k < 4; ++k) {
            _pv[_nv] = side[k];
            _puv[_nv] = Vec2{0, 0};
            ++_nv;
        }
        Tri(b, b + 1, b + 2);
        Tri(b + 2, b + 3, b);
    }
}

// Fills _mask, which stays valid until the next Mask on this thread. Returns false if neither the
// rectangle nor its ring holds the id; the ring counts because filled neighbours outside can round
// off an empty cell inside.
bool TerrainMeshBuilder::Mask(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    const int gw = _ids.Width(), gh = _ids.Height();
    const int32_t* grid = _ids.data();
    const int id = _style.id;

    // The mask: the rectangle and a one-cell ring, cells outside the grid
    // empty, rows past a seam its own.
    Scratch& s = tScratch;
    _mx = x - 1;
    _my = y - 1;
    _mh = height + 2;
    _mw = width + 2;
    const size_t maskSize = static_cast<size_t>(_mw) * _mh;
    if (s.mask.size() < maskSize) s.mask.resize(maskSize);
    // The grid row each mask row reads (-1: none). Rows inside the grid and
    // between the seams read themselves: a straight run, compared in one go.
    if (s.rows.size() < static_cast<size_t>(_mh)) s.rows.resize(static_cast<size_t>(_mh));
    int run0 = _mh, run1 = _mh;  // the straight run [run0, run1)
    for (int mj = 0; mj < _mh; ++mj) {
        int j = _my + mj;
        // With seamBelow = 1, row 0 reads row 1, so the terrain seems to run on past the edge and
        // gets no rounds there.
        if (_style.seamBelow >= 0 && j < _style.seamBelow) j = _style.seamBelow;
        if (_style.seamAbove >= 0 && j > _style.seamAbove) j = _style.seamAbove;
        s.rows[static_cast<size_t>(mj)] = j >= 0 && j < gh ? j : -1;
        // Clamping changes only the rows at the two ends, so the rows left alone are one unbroken
        // run. If there is none, both marks stay at _mh and the first loop below handles all rows.
        if (j == _my + mj && j >= 0 && j < gh) {
            if (run0 == _mh) run0 = mj;
            run1 = mj + 1;
        }
    }
    const int* rows = s.rows.data();
    uint8_t any = 0;
    for (int mi = 0; mi < _mw; ++mi) {
        const int i = _mx + mi;
        uint8_t* col = s.mask.data() + static_cast<size_t>(mi) * _mh;
        if (i < 0 || i >= gw) {
            std::fill(col, col + _mh, uint8_t{0});
            continue;
        }
        const int32_t* src = grid + static_cast<size_t>(i) * gh;
        for (int mj = 0; mj < run0; ++mj) col[mj] = rows[mj] >= 0 && src[rows[mj]] == id;
        const int32_t* straight = src + _my;
        for (int mj = run0; mj < run1; ++mj) col[mj] = straight[mj] == id;
        for (int mj = run1; mj < _mh; ++mj) col[mj] = rows[mj] >= 0 && src[rows[mj]] == id;
        for (int mj = 0; mj < _mh; ++mj) any |= col[mj];
    }
    _mask = s.mask.data();
    return any != 0;  // nothing of the kind in reach: no fill, no rounds
}

// Calls filled or other for each quadrant that may add something. Strip and AddWall write through
// raw pointers with no bounds test, so the two per-cell limits must cover the largest shapes a
// pass can add; 400 cells at 60 vertices reserve 24000.
template <class Filled, class Other>
void TerrainMeshBuilder::Walk(int x, int y, int width, int height, size_t vertsPerCell,
                              size_t indicesPerCell, bool walls, Filled&& filled, Other&& other) {
    const int gw = _ids.Width(), gh = _ids.Height();
    Scratch& s = tScratch;
    const size_t cellCount = static_cast<size_t>(width) * height;
    if (s.vertices.size() < cellCount * vertsPerCell) {
        s.vertices.resize(cellCount * vertsPerCell);
        s.uv.resize(cellCount * vertsPerCell);
    }
    if (s.triangles.size() < cellCount * indicesPerCell)
        s.triangles.resize(cellCount * indicesPerCell);
    _pv = s.vertices.data();
    _puv = s.uv.data();
    _pt = s.triangles.data();
    _nv = 0;
    _nt = 0;

    for (int i = x; i < x + width; ++i) {
        for (int j = y; j < y + height; ++j) {
            const bool same = Same(i, j);
            // Other cells read all their neighbours, so the outermost ring is
            // skipped; so are rows past a seam, which only repeat its row.
            if ((_style.seamBelow >= 0 && j < _style.seamBelow) ||
                (_style.seamAbove >= 0 && j > _style.seamAbove))
                continue;
            if (!same && !(i > 0 && j > 0 && i < gw - 1 && j < gh - 1)) continue;
            // An empty cell adds to a quadrant only between three filled
            // neighbours, the one beside it along x among them.
            if (!same && !Same(i - 1, j) && !Same(i + 1, j)) continue;
            for (int k = 0; k < 4; ++k) {
                Quadrant q;
                q.index = k;
                q.sx = kSigns[k][0];
                q.sy = kSigns[k][1];
                q.dx = static_cast<int>(q.sx);
                q.dy = static_cast<int>(q.sy);
                q.sameX = Same(i + q.dx, j);
                q.sameY = Same(i, j + q.dy);
                q.sameXY = Same(i + q.dx, j + q.dy);
                if (!same && !(q.sameX && q.sameY && q.sameXY)) continue;  // adds nothing
                q.c = {i + 0.5f, j + 0.5f};
                q.K = {i + (1 + q.sx) / 2, j + (1 + q.sy) / 2, 0};
                if (same)
                    filled(i, j, q);
                else
                    other(i, j, q);
            }
            if (same && walls) AddWall(i, j);
        }
    }
}

void TerrainMeshBuilder::Emit(Mesh& out) const {
    out.Clear();
    out.vertices.assign(_pv, _pv + _nv);
    out.uv.assign(_puv, _puv + _nv);
    out.triangles.assign(_pt, _pt + _nt);
}

void TerrainMeshBuilder::Run(Pass pass, int x, int y, int width, int height) {
    if (pass == Pass::TERRAIN) {
        Walk(
            x, y, width, height, kTerrainVertices, kTerrainIndices, _style.wall,
            [&](int, int, const Quadrant& q) {
                const Vec2 c = q.c;
                const Vec3 K = q.K;
                // One filled neighbour beside it is enough to make the quadrant square; only a
                // corner free on both sides is rounded. The diagonal cell plays no part.
                if (q.sameX || q.sameY)
                    Quad(Vec3(c, 0), {K.x, c.y, 0}, K, {c.x, K.y, 0});
                else
                    Fan(Vec3(c, 0), c, q.index);
            },
            [&](int i, int j, const Quadrant& q) {
                const Vec3 K = q.K;
                // The cut joins the 45-degree points of the rounds on the two neighbours beside
                // the empty cell. It is used when at least one of them ends there; if both run on,
                // the corner stays round.
                if (_style.triangleCorner &&
                    !(Same(i - q.dx, j + q.dy) && Same(i + q.dx, j - q.dy))) {
                    uint32_t b = Add(K);
                    Add(K + Vec3{kNear * q.sx, -kFar * q.sy, 0});
                    Add(K + Vec3{-kFar * q.sx, kNear * q.sy, 0});
                    Tri(b, b + 1, b + 2);
                } else {
                    Fan(K, q.c, q.index);
                }
            });
        return;
    }
    // Straight bands are one cell deep, and an inner corner's strip runs from 0.5 to 1.5 cells out
    // from the empty cell's centre, so the two line up.
    Walk(
        x, y, width, height, kRimVertices, kRimIndices, false,
        [&](int, int, const Quadrant& q) {
            const Vec2 c = q.c;
            const Vec3 K = q.K;
            // A free corner gets a curved band inside its arc, a straight edge a quad. If one side
            // is free but the diagonal cell is filled, the empty cell beside this one draws its
            // curved strip here instead, so no quad is added.
            if (!q.sameX && !q.sameY)
                Strip(c, q.index, BORDER_RADIUS, 0.5f, false);
            else if (!q.sameX && !q.sameXY)
                Quad({c.x - 0.5f * q.sx, c.y, 0}, {K.x, c.y, 0}, K, {c.x - 0.5f * q.sx, K.y, 0});
            else if (!q.sameY && !q.sameXY)
                Quad({c.x, c.y - 0.5f * q.sy, 0}, {K.x, c.y - 0.5f * q.sy, 0}, K, {c.x, K.y, 0});
        },
        [&](int, int, const Quadrant& q) { Strip(q.c, q.index, 0.5f, 1.5f, true); });
}

void TerrainMeshBuilder::BuildTerrain(int x, int y, int width, int height, Mesh& out) {
    out.Clear();
    if (!Mask(x, y, width, height)) return;
    Run(Pass::TERRAIN, x, y, width, height);
    Emit(out);
}

void TerrainMeshBuilder::BuildRim(int x, int y, int width, int height, Mesh& out) {
    out.Clear();
    if (!Mask(x, y, width, height)) return;
    Run(Pass::RIM, x, y, width, height);
    Emit(out);
}

BuiltMesh TerrainMeshBuilder::Terrain(int x, int y, int width, int height, TerrainMeshCache* cache,
                                      std::shared_ptr<Mesh> reuse) {
    return Build(Pass::TERRAIN, x, y, width, height, cache, std::move(reuse));
}

BuiltMesh TerrainMeshBuilder::Rim(int x, int y, int width, int height, TerrainMeshCache* cache,
                                  std::shared_ptr<Mesh> reuse) {
    return Build(Pass::RIM, x, y, width, height, cache, std::move(reuse));
}

BuiltMesh TerrainMeshBuilder::Build(Pass pass, int x, int y, int width, int height,
                                    TerrainMeshCache* cache, std::shared_ptr<Mesh> reuse) {
    BuiltMesh out{reuse ? std::move(reuse) : std::make_shared<Mesh>(), false, nullptr};
    if (!Mask(x, y, width, height)) {
        out.mesh->Clear();
        return out;
    }
    if (!cache) {
        Run(pass, x, y, width, height);
        Emit(*out.mesh);
        return out;
    }
    // The key: everything the pass reads besides the mask, then the mask.
    const int32_t head[] = {pass == Pass::TERRAIN ? 0 : 1,
                            _style.id,
                            (_style.triangleCorner ? 1 : 0) | (_style.wall ? 2 : 0),
                            _style.seamBelow,
                            _style.seamAbove,
                            x,
                            y,
                            width,
                            height,
                            _ids.Width(),
                            _ids.Height(),
                            std::bit_cast<int32_t>(_cos),
                            std::bit_cast<int32_t>(_sin)};
    // Position is in the key because vertices hold grid coordinates, and the rotation because it
    // is baked into the UVs. With int32_t throughout there are no padding bytes, so the array can
    // be hashed and compared as raw bytes.
    const auto* headBytes = reinterpret_cast<const uint8_t*>(head);
    const size_t maskSize = static_cast<size_t>(_mw) * static_cast<size_t>(_mh);
    const uint64_t hash = Mix(Mix(1469598103934665603ull, headBytes, sizeof head), _mask, maskSize);
    auto same = [&](const std::vector<uint8_t>& key) {
        return key.size() == sizeof head + maskSize &&
               std::memcmp(key.data(), headBytes, sizeof head) == 0 &&
               std::memcmp(key.data() + sizeof head, _mask, maskSize) == 0;
    };
    // Equal hashes are not enough, so the whole key is compared. On a hit the caller's reuse mesh
    // is dropped and the slot's mesh handed out.
    std::vector<TerrainMeshCache::Slot>& slots = cache->_slots[hash];
    for (const TerrainMeshCache::Slot& slot : slots)
        if (same(slot.key)) return slot.built;
    std::vector<uint8_t> key(headBytes, headBytes + sizeof head);
    key.insert(key.end(), _mask, _mask + maskSize);
    Run(pass, x, y, width, height);
    Emit(*out.mesh);
    // From now on the cache holds this mesh, even if it came in as reuse. The flag tells the
    // caller not to offer it for refilling, which would change each section that shares it.
    out.shared = true;
    if (pass == Pass::TERRAIN) out.index = std::make_shared<TriangleIndex>();
    slots.push_back({std::move(key), out});
    return out;
}

// The newest cache on a thread is the one in use, and its end brings back the one before. Caches
// must therefore be destroyed in reverse order of creation, on the thread that made them.
TerrainMeshCache::TerrainMeshCache() : _outer(tCurrentCache) {
    tCurrentCache = this;
}

TerrainMeshCache::~TerrainMeshCache() {
    tCurrentCache = _outer;
}

TerrainMeshCache* TerrainMeshCache::Current() {
    return tCurrentCache;
}

}  // namespace dg
