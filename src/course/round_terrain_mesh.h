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
    bool Same(int i, int j) const {
        return i >= 0 && j >= 0 && i < _w && j < _h &&
               _cells[static_cast<size_t>(i) * _h + j] == _style.id;
    }
    Vec2 ApplyQuaternion(Vec3 u) const;
    uint32_t Add(Mesh& m, Vec3 v) {
        m.vertices.push_back(v);
        m.uv.push_back(VerticeToUV(v));
        return static_cast<uint32_t>(m.vertices.size() - 1);
    }
    void Quad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d);
    void Fan(Mesh& m, Vec3 hub, Vec2 c, float sx, float sy);
    void Strip(Mesh& m, Vec2 c, float sx, float sy, float inner, float outer, bool concaveUv);
    void AddWall(Mesh& m, int i, int j);

    // One quadrant of a cell: its signs, centre, corner and the three
    // neighbours toward the corner.
    struct Quadrant {
        float sx, sy;
        int dx, dy;
        Vec2 c;
        Vec3 K;
        bool sameX, sameY, sameXY;
    };
    // Visits the quadrants of every cell of the rectangle, in the fixed order.
    template <class Filled, class Other>
    void Walk(int x, int y, int width, int height, Mesh& out, Filled&& filled, Other&& other);

    const Grid& _ids;
    TerrainMeshStyle _style;
    const int32_t* _cells = nullptr;
    int _w = 0, _h = 0;
    float _cos = 1, _sin = 0;  // the style's rotation, read off its quaternion once
    bool _addWalls = false;    // walls get side faces in the fill only
};

}  // namespace dg
