/*
 * Fills small grids with one entity id and checks the geometry TerrainMeshBuilder makes of them,
 * the fill through BuildTerrain and the rim through BuildRim, each for a given rectangle of cells.
 * Most checks are vertex and triangle counts, because these tell which shape each quarter of a
 * cell was given. The rest check exact corner points, texture coordinates and behaviour at the
 * grid's edge.
 */
#include "course/round_terrain_mesh.h"

#include <gtest/gtest.h>

#include <vector>

#include "course/entities.h"

namespace dg {
namespace {

struct Cells {
    int width, height;
    std::vector<std::pair<int, int>> filled;
};

// Cells must lie within the width and height. The id has to match the one given to the builder, or
// the cells count as empty.
Grid Make(const Cells& c, int id) {
    Grid g(c.width, c.height);
    for (auto [x, y] : c.filled) g(x, y) = id;
    return g;
}

// Triangles are counted whole, so the test divides the index count by 3.
struct MeshCase {
    const char* name;
    Cells cells;
    bool triangleCorner;
    bool wall;
    size_t vertices, triangles, rimVertices, rimTriangles;
};

// Square quads: 4 vertices, 2 triangles. Fans: 11 and 9. Rim strips: 20 and 18.
const MeshCase kMeshCases[] = {
    {"single cell is four fans", {5, 5, {{2, 2}}}, false, false, 44, 36, 80, 72},
    {"capsule: inner quadrants are squares",
     {6, 5, {{2, 2}, {3, 2}}},
     false,
     false,
     60,
     44,
     // each cell: two exposed strips and two half-cell quads
     2 * (2 * 20 + 2 * 4),
     2 * (2 * 18 + 2 * 2)},
    {"wall cell adds four side quads", {5, 5, {{2, 2}}}, false, true, 44 + 16, 36 + 8, 80, 72},
    {"empty grid", {5, 5, {}}, false, false, 0, 0, 0, 0},
};

// In the capsule each cell has two outer quarters as fans and two inner ones as squares: 2 x 11 +
// 2 x 4 = 30 vertices, 60 for both, and 2 x 9 + 2 x 2 = 22 triangles, 44 for both.
TEST(TerrainMeshBuilder, CountsByShape) {
    for (const MeshCase& c : kMeshCases) {
        Grid g = Make(c.cells, 3);
        TerrainMeshBuilder b(g, {3, c.triangleCorner, c.wall, {0, 0, 0, 1}});
        Mesh m, rim;
        b.BuildTerrain(0, 0, c.cells.width, c.cells.height, m);
        b.BuildRim(0, 0, c.cells.width, c.cells.height, rim);
        EXPECT_EQ(m.vertices.size(), c.vertices) << c.name;
        EXPECT_EQ(m.triangles.size() / 3, c.triangles) << c.name;
        EXPECT_EQ(m.uv.size(), m.vertices.size()) << c.name;
        EXPECT_TRUE(m.Valid()) << c.name;
        EXPECT_EQ(rim.vertices.size(), c.rimVertices) << c.name;
        EXPECT_EQ(rim.triangles.size() / 3, c.rimTriangles) << c.name;
    }
}

// Counts the concave pieces of an L around the empty cell (3, 3).
struct CornerCase {
    const char* name;
    std::vector<std::pair<int, int>> filled;
    bool triangleCorner;
    size_t concaveVertices;  // what the empty cell (3, 3) adds
};

// Filling three cells around a point leaves an inner corner in the fourth. It is a fan of 11
// vertices, or a triangle of 3 if triangleCorner is set and the far neighbours are not both
// filled.
TEST(TerrainMeshBuilder, InnerCornerIsRoundOrDiagonal) {
    const std::vector<std::pair<int, int>> L = {{2, 2}, {3, 2}, {2, 3}};
    std::vector<std::pair<int, int>> closed = L;
    closed.push_back({4, 2});  // both far neighbours of the corner filled
    closed.push_back({2, 4});
    const CornerCase cases[] = {
        {"ground: concave round", L, false, 11},
        {"oil: diagonal triangle", L, true, 3},
        {"oil with both far neighbours: concave round", closed, true, 11},
    };
    for (const CornerCase& c : cases) {
        Grid g = Make({7, 7, c.filled}, 33);
        TerrainMeshBuilder b(g, {33, c.triangleCorner, false, {0, 0, 0, 1}});
        Mesh all, cellOnly;
        // Asking for the empty cell alone leaves out its neighbours' geometry, so the count is
        // just the corner piece.
        b.BuildTerrain(3, 3, 1, 1, cellOnly);
        EXPECT_EQ(cellOnly.vertices.size(), c.concaveVertices) << c.name;
        b.BuildTerrain(0, 0, 7, 7, all);
        EXPECT_TRUE(all.Valid()) << c.name;
    }
}

TEST(TerrainMeshBuilder, DiagonalMeetsTheNeighbourRoundsAt45Degrees) {
    Grid g = Make({7, 7, {{2, 2}, {3, 2}, {2, 3}}}, 33);
    TerrainMeshBuilder b(g, {33, true, false, {0, 0, 0, 1}});
    Mesh m;
    b.BuildTerrain(3, 3, 1, 1, m);
    ASSERT_EQ(m.vertices.size(), 3u);
    // Corner K = (3, 3); the points sit where the neighbours' quarter circles are at 45 degrees.
    EXPECT_NEAR(m.vertices[1].x, 3 - 0.14644662f, 1e-6f);
    // Cell (2, 3) has its centre at (2.5, 3.5) and rounds with radius 0.5. At 45 degrees that is
    // 0.35355 along each axis, giving (2.85355, 3.85355).
    EXPECT_NEAR(m.vertices[1].y, 3 + 0.85355338f, 1e-6f);
    EXPECT_NEAR(m.vertices[2].x, 3 + 0.85355338f, 1e-6f);
    EXPECT_NEAR(m.vertices[2].y, 3 - 0.14644662f, 1e-6f);
}

TEST(TerrainMeshBuilder, SolidAreaHasNoRimButAFullFill) {
    Grid g(30, 30);
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y) g(x, y) = 3;
    TerrainMeshBuilder b(g, {3, false, false, {0, 0, 0, 1}});
    Mesh m, rim;
    // The area stays five cells inside the grid, so each cell built has only filled neighbours:
    // four square quarters, 16 vertices, and no edge for a rim.
    b.BuildTerrain(5, 5, 20, 20, m);
    b.BuildRim(5, 5, 20, 20, rim);
    EXPECT_EQ(m.vertices.size(), 400u * 16);
    EXPECT_TRUE(rim.vertices.empty());
}

TEST(TerrainMeshBuilder, TextureRepeatsEveryFourCellsAndTurnsWithDirection) {
    Grid g(5, 5);
    struct Case {
        int direction;
        Vec3 vertex;
        Vec2 uv;
    } cases[] = {
        {0, {4, 4, 0}, {1, 1}},  // undirected: position / 4
        {0, {2, 0, 0}, {0.5f, 0}},
        // facing right: turned by 90 degrees about (0.5, 0.5)
        {6, {2, 0, 0}, {1.0f, 0.5f}},
        {6, {0, 2, 0}, {0.5f, 0}},
    };
    for (const Case& c : cases) {
        TerrainMeshBuilder b(g, {3, false, false, Direction::GetQuaternion(c.direction)});
        // For direction 6, (2, 0) / 4 is (0.5, 0), which is (0, -0.5) from the centre. A quarter
        // turn makes that (0.5, 0), and adding the centre back gives (1, 0.5).
        Vec2 uv = b.VerticeToUV(c.vertex);
        EXPECT_NEAR(uv.x, c.uv.x, 1e-5f) << c.direction;
        EXPECT_NEAR(uv.y, c.uv.y, 1e-5f) << c.direction;
    }
}

TEST(TerrainMeshBuilder, CellsOnTheGridEdgeNeverReadOutside) {
    Grid g(3, 3);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) g(x, y) = (x + y) % 2 ? 3 : 0;
    // The checkerboard fills the middle cell of each side, so each filled cell has a neighbour
    // position outside the grid.
    TerrainMeshBuilder b(g, {3, false, true, {0, 0, 0, 1}});
    Mesh m, rim;
    b.BuildTerrain(0, 0, 3, 3, m);
    // This rectangle runs from -5 to 7 on both axes, well past the 3 x 3 grid on each side.
    b.BuildRim(-5, -5, 13, 13, rim);
    EXPECT_TRUE(m.Valid());
    EXPECT_TRUE(rim.Valid());
}

}  // namespace
}  // namespace dg
