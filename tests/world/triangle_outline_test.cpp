#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/physics/triangle_index.h"

namespace dg {
namespace {

// A 2 x 2 block of unit squares at (x0, y0), two triangles each, the inner
// edges shared; and one triangle standing apart.
Mesh Block(float x0, float y0) {
    Mesh m;
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i) m.vertices.push_back({x0 + i, y0 + j, 0});
    auto at = [](int i, int j) { return static_cast<uint32_t>(j * 3 + i); };
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            m.triangles.insert(m.triangles.end(), {a, b, c, c, d, a});
        }
    const uint32_t n = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({x0 + 5, y0, 0});
    m.vertices.push_back({x0 + 6, y0, 0});
    m.vertices.push_back({x0 + 5, y0 + 1, 0});
    m.triangles.insert(m.triangles.end(), {n, n + 1, n + 2});
    return m;
}

std::vector<std::pair<Vec2, Vec2>> Shifted(std::vector<std::pair<Vec2, Vec2>> edges, Vec2 by) {
    for (auto& [p, q] : edges) {
        p = p + by;
        q = q + by;
    }
    return edges;
}

// Near the origin the snapped points fit in 32 bits and are counted packed
// in two words; three million units out they do not. Both must give the same outline,
// in the order the edges first appear.
TEST(TriangleOutline, PackedAndWideKeysGiveTheSameOutline) {
    const Mesh nearMesh = Block(0, 0);
    TriangleIndex nearIndex;
    nearIndex.Build(nearMesh);
    const auto& outline = nearIndex.Outline();
    ASSERT_EQ(outline.size(), 8u + 3u);  // the block's rim and the lone triangle
    for (const auto& [p, q] : outline) {
        const bool rim = p.x == 0 || p.x == 2 || p.y == 0 || p.y == 2 || p.x >= 5;
        EXPECT_TRUE(rim) << p.x << "," << p.y << " - " << q.x << "," << q.y;
    }
    for (size_t i = 1; i < outline.size(); ++i) EXPECT_NE(outline[i], outline[i - 1]);

    const Vec2 far{3000000, -3000000};
    const Mesh farMesh = Block(far.x, far.y);
    TriangleIndex farIndex;
    farIndex.Build(farMesh);
    EXPECT_EQ(farIndex.Outline(), Shifted(outline, far));
}

// The buckets are laid out on the first query: an index built again over
// another mesh must answer for that mesh, not the buckets of the first.
TEST(TriangleOutline, QueriesFollowTheMeshOfTheLastBuild) {
    const Mesh first = Block(0, 0);
    Mesh other;
    other.vertices = {{10, 10, 2}, {13, 10, 2}, {10, 13, 2}};
    other.triangles = {0, 1, 2};
    TriangleIndex index;
    index.Build(first);
    EXPECT_TRUE(index.Contains({1.5f, 0.5f}));
    index.Build(other);
    EXPECT_FALSE(index.Contains({1.5f, 0.5f}));
    float depth = 0;
    EXPECT_TRUE(index.Contains({12.4f, 10.4f}, &depth));
    EXPECT_EQ(depth, 2);
    EXPECT_FALSE(index.Contains({12.4f, 12.4f}));  // past its long side
}

}  // namespace
}  // namespace dg
