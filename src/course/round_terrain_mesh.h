#pragma once
#include "course/direction.h"
#include "course/grid.h"
#include "platform/render/mesh.h"

namespace dg {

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
    // Visits the quadrants of every cell of the rectangle, in the fixed order.
    template <class Filled, class Other>
    void Walk(int x, int y, int width, int height, Mesh& out, size_t vertsPerCell,
              size_t indicesPerCell, bool walls, Filled&& filled, Other&& other);

    const Grid& _ids;
    TerrainMeshStyle _style;
    float _cos = 1, _sin = 0;  // the style's rotation, read off its quaternion once
    const uint8_t* _mask = nullptr;
    int _mx = 0, _my = 0, _mh = 0;  // the mask's origin and height
    Vec3* _pv = nullptr;
    Vec2* _puv = nullptr;
    uint32_t* _pt = nullptr;
    uint32_t _nv = 0;
    size_t _nt = 0;
};

}  // namespace dg
