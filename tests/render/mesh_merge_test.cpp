#include "platform/render/mesh_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dg {
namespace {

// A mesh grown a quad (two triangles) at a time, with the texture mapped
// from the position unless told otherwise.
struct MeshBuilder {
    Mesh mesh;
    MeshBuilder& Quad(float x0, float y0, float x1, float y1, float z = 0, Color c = {},
                      Vec2 uvShift = {}) {
        const uint32_t b = static_cast<uint32_t>(mesh.vertices.size());
        for (Vec2 p : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}}) {
            mesh.vertices.push_back({p, z});
            mesh.colors.push_back(c);
            mesh.uv.push_back(p * 0.25f + uvShift);
        }
        for (uint32_t k : {0u, 1u, 2u, 2u, 3u, 0u}) mesh.triangles.push_back(b + k);
        return *this;
    }
    MeshBuilder& Triangle(Vec2 a, Vec2 b, Vec2 c, Color colour = {}) {
        const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
        for (Vec2 p : {a, b, c}) {
            mesh.vertices.push_back({p, 0});
            mesh.colors.push_back(colour);
            mesh.uv.push_back(p * 0.25f);
        }
        for (uint32_t k : {0u, 1u, 2u}) mesh.triangles.push_back(base + k);
        return *this;
    }
};

struct Hit {
    int count = 0;  // triangles covering the point, in its plane
    Color color;
    Vec2 uv;
};

Hit At(const Mesh& m, Vec3 p) {
    Hit hit;
    for (size_t i = 0; i < m.triangles.size(); i += 3) {
        const uint32_t ia = m.triangles[i], ib = m.triangles[i + 1], ic = m.triangles[i + 2];
        const Vec3 a = m.vertices[ia], b = m.vertices[ib], c = m.vertices[ic];
        if (a.z != p.z || b.z != p.z || c.z != p.z) continue;
        const float area = Cross(b.xy() - a.xy(), c.xy() - a.xy());
        if (area == 0) continue;
        const float wa = Cross(b.xy() - p.xy(), c.xy() - p.xy()) / area;
        const float wb = Cross(c.xy() - p.xy(), a.xy() - p.xy()) / area;
        const float wc = 1 - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0) continue;
        ++hit.count;
        hit.color = m.colors[ia];
        hit.uv = m.uv[ia] * wa + m.uv[ib] * wb + m.uv[ic] * wc;
    }
    return hit;
}

// The copy covers every point the mesh covers exactly once (the steps keep
// the points off every edge and diagonal), with the same
// colour and texture coordinate, and nothing else.
void ExpectSamePicture(const Mesh& before, const Mesh& after) {
    ASSERT_TRUE(after.Valid());
    ASSERT_EQ(after.colors.size(), after.vertices.size());
    ASSERT_EQ(after.uv.size(), after.vertices.size());
    for (float z : {0.0f, 1.0f})
        for (float y = -0.9071f; y < 5; y += 0.1709f)
            for (float x = -0.9317f; x < 9; x += 0.1913f) {
                const Hit want = At(before, {x, y, z}), got = At(after, {x, y, z});
                SCOPED_TRACE("at " + std::to_string(x) + ", " + std::to_string(y));
                ASSERT_EQ(got.count, want.count);
                if (!want.count) continue;
                EXPECT_EQ(got.color, want.color);
                EXPECT_NEAR(got.uv.x, want.uv.x, 1e-5f);
                EXPECT_NEAR(got.uv.y, want.uv.y, 1e-5f);
            }
}

struct MergeCase {
    const char* name;
    Mesh mesh;
    bool fewer;  // whether the copy should need fewer triangles
};

std::vector<MergeCase> Cases() {
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    MeshBuilder grid;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) grid.Quad(i * 0.5f, j * 0.5f, i * 0.5f + 0.5f, j * 0.5f + 0.5f);
    MeshBuilder ragged;  // rows of different lengths: corners in the middle of sides
    ragged.Quad(0, 0, 1, 1)
        .Quad(1, 0, 2, 1)
        .Quad(2, 0, 3, 1)
        .Quad(0.5f, 1, 1.5f, 2)
        .Quad(1.5f, 1, 2.5f, 2);
    ragged.Triangle({3, 0}, {4, 0}, {3, 1});
    return {
        {"a grid of quarter cells", grid.mesh, true},
        {"rows of different lengths next to a triangle", ragged.mesh, false},
        {"colours kept apart",
         MeshBuilder().Quad(0, 0, 1, 1, 0, red).Quad(1, 0, 2, 1, 0, blue).mesh, false},
        {"planes kept apart", MeshBuilder().Quad(0, 0, 1, 1, 0).Quad(1, 0, 2, 1, 1).mesh, false},
        {"a jump in the texture",
         MeshBuilder().Quad(0, 0, 1, 1).Quad(1, 0, 2, 1, 0, {}, {0.5f, 0}).mesh, false},
        {"triangles that are no rectangle",
         MeshBuilder().Triangle({0, 0}, {2, 0}, {1, 2}).Triangle({2, 0}, {3, 2}, {1, 2}).mesh,
         false},
        {"a run longer than one rectangle may be",
         MeshBuilder().Quad(0, 0, 2, 1).Quad(2, 0, 4, 1).Quad(4, 0, 6, 1).Quad(6, 0, 8, 1).mesh,
         false},
    };
}

TEST(MergedRectangles, DrawsTheSamePicture) {
    for (const MergeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Mesh merged = MergedRectangles(c.mesh);
        ExpectSamePicture(c.mesh, merged);
        if (c.fewer) {
            EXPECT_LT(merged.triangles.size(), c.mesh.triangles.size());
        }
    }
}

// Where the fill ends, its neighbours (the next section's mesh, the rim)
// meet its corners: every corner on the outline must stay, or snapping to
// the rasteriser's grid can open single-sample cracks along the seam.
TEST(MergedRectangles, KeepsEveryCornerOfTheOutline) {
    MeshBuilder grid;
    for (int i = 0; i < 6; ++i) grid.Quad(i * 0.5f, 0, i * 0.5f + 0.5f, 0.5f);
    const Mesh merged = MergedRectangles(grid.mesh);
    for (const Vec3& v : grid.mesh.vertices)
        EXPECT_NE(std::find(merged.vertices.begin(), merged.vertices.end(), v),
                  merged.vertices.end())
            << v.x << ", " << v.y;
}

TEST(MergedRectangles, LeavesABrokenMeshAsItIs) {
    Mesh broken = MeshBuilder().Quad(0, 0, 1, 1).mesh;
    broken.triangles.push_back(99);
    const Mesh copy = MergedRectangles(broken);
    EXPECT_EQ(copy.triangles, broken.triangles);
    EXPECT_EQ(copy.vertices.size(), broken.vertices.size());
}

}  // namespace
}  // namespace dg
