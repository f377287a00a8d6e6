#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "course/direction.h"
#include "course/grid.h"
#include "platform/render/mesh.h"

namespace dg {

class TriangleIndex;

// How one terrain kind is meshed.
struct TerrainMeshStyle {
    int id = 0;
    bool triangleCorner = false;        // inner corners become a diagonal
    bool wall = false;                  // cells get vertical side faces
    Quaternion quaternion{0, 0, 0, 1};  // turns the texture of directed kinds
    // A fight band's rows along a seam with the next band (-1: none). The
    // grid reads as going on past such a row with that row repeated, so that
    // terrain running across the seam is not closed off with rounds and a rim;
    // the rows past it are not drawn.
    int seamBelow = -1, seamAbove = -1;
};

// Which edges of a fight band's grid meet the next band: their rows are
// seams (see TerrainMeshStyle).
struct OpenEdges {
    bool below = false, above = false;
};

// A built mesh. One out of a cache may be shown by several sections at once
// and must never change.
struct BuiltMesh {
    std::shared_ptr<Mesh> mesh;
    bool shared = false;
    // For a fill out of a cache: the collider index shared by every section
    // showing it, built once.
    std::shared_ptr<TriangleIndex> index;
};

// The meshes built on this thread while it lives, by everything a build
// reads: the kind, the rectangle, the cells in and around it and the grid's
// size. A fight course repeats each middle band four times at the same
// band-local cells, and the platforms cut out of them with them: a repeat
// gets the mesh already made instead of building it again.
class TerrainMeshCache {
  public:
    TerrainMeshCache();
    ~TerrainMeshCache();
    TerrainMeshCache(const TerrainMeshCache&) = delete;
    TerrainMeshCache& operator=(const TerrainMeshCache&) = delete;

    // The innermost cache alive on this thread, or null.
    static TerrainMeshCache* Current();

  private:
    friend class TerrainMeshBuilder;
    struct Slot {
        std::vector<uint8_t> key;
        BuiltMesh built;
    };
    std::unordered_map<uint64_t, std::vector<Slot>> _slots;  // by the key's hash
    TerrainMeshCache* _outer = nullptr;
};

// Builds the rounded mesh (and the rim) of the cells of one terrain id inside
// a rectangle of a grid. Cells outside the grid read as empty.
class TerrainMeshBuilder {
  public:
    static constexpr float BORDER_RADIUS = -0.5f;

    TerrainMeshBuilder(const Grid& ids, const TerrainMeshStyle& style);

    // The fill: square quads, exposed-corner fans, concave rounds and diagonals.
    void BuildTerrain(int x, int y, int width, int height, Mesh& out);
    // The rim one cell wide around the fill.
    void BuildRim(int x, int y, int width, int height, Mesh& out);
    // The same into `reuse` (a mesh of the caller's own, or null for a new
    // one); with a cache, the mesh made before from the same cells when
    // there is one, and otherwise the new mesh goes into the cache, shared.
    BuiltMesh Terrain(int x, int y, int width, int height, TerrainMeshCache* cache,
                      std::shared_ptr<Mesh> reuse);
    BuiltMesh Rim(int x, int y, int width, int height, TerrainMeshCache* cache,
                  std::shared_ptr<Mesh> reuse);

    // The texture coordinate of a layer-local point: repeats every 4 cells and
    // turns with the terrain's direction.
    Vec2 VerticeToUV(Vec3 v) const;

  private:
    // Filled flags of the rectangle widened by one cell on every side, so a
    // neighbour test is one load.
    bool Same(int i, int j) const { return _mask[(i - _mx) * _mh + (j - _my)] != 0; }
    Vec2 ApplyQuaternion(Vec3 u) const;
    // The output goes to scratch buffers sized for the worst case, written
    // without growth checks, then copied to the mesh at its exact size.
    uint32_t Add(Vec3 v) {
        _pv[_nv] = v;
        _puv[_nv] = VerticeToUV(v);
        return _nv++;
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        _pt[_nt++] = a;
        _pt[_nt++] = b;
        _pt[_nt++] = c;
    }
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);
    void Fan(Vec3 hub, Vec2 c, int quadrant);
    void Strip(Vec2 c, int quadrant, float inner, float outer, bool concaveUv);
    void AddWall(int i, int j);

    // One quadrant of a cell: its signs, centre, corner and the three
    // neighbours toward the corner.
    struct Quadrant {
        int index;
        float sx, sy;
        int dx, dy;
        Vec2 c;
        Vec3 K;
        bool sameX, sameY, sameXY;
    };
    enum class Pass { TERRAIN, RIM };
    // Reads the rectangle's cells and its ring into the mask; false when none
    // holds the kind (the mesh is empty).
    bool Mask(int x, int y, int width, int height);
    // Fills the scratch buffers with a pass over the masked rectangle.
    void Run(Pass pass, int x, int y, int width, int height);
    // The scratch buffers as a mesh.
    void Emit(Mesh& out) const;
    BuiltMesh Build(Pass pass, int x, int y, int width, int height, TerrainMeshCache* cache,
                    std::shared_ptr<Mesh> reuse);
    // Visits the quadrants of every cell of the rectangle, in the fixed order.
    template <class Filled, class Other>
    void Walk(int x, int y, int width, int height, size_t vertsPerCell, size_t indicesPerCell,
              bool walls, Filled&& filled, Other&& other);

    const Grid& _ids;
    TerrainMeshStyle _style;
    float _cos = 1, _sin = 0;  // the style's rotation, read off its quaternion once
    const uint8_t* _mask = nullptr;
    int _mx = 0, _my = 0, _mw = 0, _mh = 0;  // the mask's origin and size
    Vec3* _pv = nullptr;
    Vec2* _puv = nullptr;
    uint32_t* _pt = nullptr;
    uint32_t _nv = 0;
    size_t _nt = 0;
};

}  // namespace dg
