#include "platform/render/batcher.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/material.h"

namespace dg {
namespace {

struct Quad {
    float x, y, size;
    TextureId texture;
    DrawSpace space = DrawSpace::Screen;
};

// Texture coordinates and colour are the same for all quads, so space, texture and overlap alone
// decide the batches.
DrawList Build(const std::vector<Quad>& quads) {
    DrawList list;
    for (const Quad& q : quads) {
        DrawCommand c;
        c.space = q.space;
        c.texture = q.texture;
        Vec2 corners[4] = {
            {q.x, q.y}, {q.x + q.size, q.y}, {q.x + q.size, q.y + q.size}, {q.x, q.y + q.size}};
        Vec2 uvs[4] = {};
        list.AddQuad(c, corners, 0, uvs, Color{});
    }
    return list;
}

// The quads in the order the batches draw them (six indices each).
std::vector<uint32_t> DrawnOrder(const BatchedFrame& frame) {
    std::vector<uint32_t> out;
    // A quad owns four consecutive vertices, so dividing an index by 4 gives its number: vertices
    // 8 to 11 belong to quad 2.
    for (size_t k = 0; k < frame.indices.size(); k += 6) out.push_back(frame.indices[k] / 4);
    return out;
}

TEST(BatcherTest, BatchCountsForTypicalLayouts) {
    struct Case {
        const char* name;
        std::vector<Quad> quads;
        int batches;
    };
    // In the stacked layout the second panel does not touch the first icon, so it can move ahead
    // of it: both panels, then both icons. In the sandwich all three quads cover the same place,
    // so the two with texture 1 cannot meet.
    const Case cases[] = {
        {"one texture", {{0, 0, 10, 1}, {20, 0, 10, 1}, {40, 0, 10, 1}}, 1},
        {"rows of panel and icon, apart",
         {{0, 0, 10, 1}, {20, 0, 10, 2}, {0, 20, 10, 1}, {20, 20, 10, 2}},
         2},
        {"icons stacked on panels",
         {{0, 0, 10, 1}, {2, 2, 5, 2}, {100, 0, 10, 1}, {102, 2, 5, 2}},
         2},
        {"a sandwich must stay in order", {{0, 0, 10, 1}, {0, 0, 10, 2}, {0, 0, 10, 1}}, 3},
        {"world and screen never merge",
         {{0, 0, 1, 1, DrawSpace::World}, {50, 50, 1, 1, DrawSpace::Screen}},
         2},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        DrawList list = Build(c.quads);
        BatchedFrame frame;
        BuildBatches(list, frame);
        EXPECT_EQ(static_cast<int>(frame.batches.size()), c.batches) << c.name;
        // The list's own count must agree with the batches really built, and six indices a quad
        // show that none was lost or doubled.
        EXPECT_EQ(list.CountBatches(), c.batches) << c.name;
        EXPECT_EQ(frame.indices.size(), c.quads.size() * 6) << c.name;
    }
}

TEST(BatcherTest, OverlappingCommandsKeepTheirOrder) {
    // A panel, its icon on top, and another panel covering both.
    DrawList list = Build({{0, 0, 10, 1}, {2, 2, 4, 2}, {1, 1, 10, 1}, {50, 50, 5, 2}});
    BatchedFrame frame;
    BuildBatches(list, frame);
    auto order = DrawnOrder(frame);
    auto pos = [&](uint32_t q) { return std::find(order.begin(), order.end(), q) - order.begin(); };
    EXPECT_LT(pos(0), pos(1));
    EXPECT_LT(pos(1), pos(2));
    // The lone icon far away joined the first icon's batch.
    EXPECT_EQ(frame.batches.size(), 3u);
}

TEST(BatcherTest, CrowdedPlacesStayInOrder) {
    // So many marks in one place that the batcher stops listing them one by one.
    std::vector<Quad> quads;
    // The x positions repeat from 0 to 6, so with size 2 the marks crowd into a strip 8 wide.
    for (int i = 0; i < 200; ++i) quads.push_back({static_cast<float>(i % 7), 0, 2, 1});
    quads.push_back({1, 0, 3, 2});      // 200: over the marks
    quads.push_back({2, 0, 1, 1});      // 201: a mark over that
    quads.push_back({500, 500, 1, 2});  // 202: far away, free to join 200
    DrawList list = Build(quads);
    BatchedFrame frame;
    BuildBatches(list, frame);
    auto order = DrawnOrder(frame);
    auto pos = [&](uint32_t q) { return std::find(order.begin(), order.end(), q) - order.begin(); };
    // ASSERT ends the test at the first misplaced mark instead of reporting up to 200 of them.
    for (uint32_t mark = 0; mark < 200; ++mark) ASSERT_LT(pos(mark), pos(200)) << mark;
    EXPECT_LT(pos(200), pos(201));
    // These are the 200 marks, then 200 with 202, then 201.
    EXPECT_EQ(frame.batches.size(), 3u);
}

TEST(BatcherTest, MaterialsAndClipsSplitBatches) {
    Material a, b;
    DrawList list;
    Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vec2 uvs[4] = {};
    DrawCommand c;
    c.space = DrawSpace::Screen;
    // Both materials are default-built and still must not share a batch.
    c.material = &a;
    list.AddQuad(c, corners, 0, uvs, Color{});
    list.AddQuad(c, corners, 0, uvs, Color{});
    c.material = &b;
    list.AddQuad(c, corners, 0, uvs, Color{});
    // The material stays b, so the clip is the one difference from the quad before: a twice, b,
    // and b clipped make three batches.
    c.hasClip = true;
    c.clipW = c.clipH = 5;
    list.AddQuad(c, corners, 0, uvs, Color{});
    EXPECT_EQ(list.CountBatches(), 3);
}

TEST(BatcherTest, WorldKeepsSortedOrderWhenNotReordered) {
    DrawList list = Build({{0, 0, 1, 1, DrawSpace::World},
                           {5, 0, 1, 2, DrawSpace::World},
                           {10, 0, 1, 1, DrawSpace::World}});
    BatchedFrame frame;
    // The quads lie apart with textures 1, 2, 1. In fixed order they need three batches; with
    // reordering the outer two join. The second build reuses the frame and must replace its
    // contents.
    BuildBatches(list, frame, /*reorderWorld=*/false);
    EXPECT_EQ(frame.batches.size(), 3u);
    BuildBatches(list, frame, /*reorderWorld=*/true);
    EXPECT_EQ(frame.batches.size(), 2u);
}

// An orthographic view of world x and y from 0 to 10.
Mat4 ViewOfTenByTen() {
    Mat4 m;
    m.at(0, 0) = m.at(1, 1) = 0.2f;
    m.at(0, 3) = m.at(1, 3) = -1;
    return m;
}

TEST(BatcherTest, ViewLeavesOutOnlyWorldCommandsWhollyOutsideIt) {
    struct Case {
        const char* name;
        Quad quad;
        bool drawn;
    };
    const Case cases[] = {
        {"inside", {4, 4, 2, 1, DrawSpace::World}, true},
        {"across the left edge", {-1, 4, 2, 1, DrawSpace::World}, true},
        {"past the left edge", {-3, 4, 2, 1, DrawSpace::World}, false},
        {"past the right edge", {10.5f, 4, 2, 1, DrawSpace::World}, false},
        {"below", {4, -2.5f, 2, 1, DrawSpace::World}, false},
        {"above", {4, 11, 2, 1, DrawSpace::World}, false},
        {"past a corner only", {-3, -3, 2, 1, DrawSpace::World}, false},
        // Every corner outside, but on opposite sides: it covers the view.
        {"larger than the view", {-50, -50, 200, 1, DrawSpace::World}, true},
        // Screen space is in pixels, not what the camera sees: its own view.
        {"screen space in the window", {4, 4, 2, 1, DrawSpace::Screen}, true},
        {"screen space off the window", {-300, 4, 2, 1, DrawSpace::Screen}, false},
        {"screen space past the top", {4, 10.5f, 2, 1, DrawSpace::Screen}, false},
    };
    // The world's view, and a window whose pixels are as many units.
    const Mat4 view = ViewOfTenByTen();
    const Mat4 window = Mat4::ScreenPixels(10, 10);
    for (const Case& c : cases) {
        DrawList list = Build({c.quad});
        BatchedFrame frame;
        BuildBatches(list, frame, true, &view, &window);
        EXPECT_EQ(frame.indices.size(), c.drawn ? 6u : 0u) << c.name;
        // Without a view everything is drawn.
        BuildBatches(list, frame, true);
        EXPECT_EQ(frame.indices.size(), 6u) << c.name;
    }
}

TEST(BatcherTest, CulledCommandsNoLongerSplitBatches) {
    // Two quads of one texture with another texture's quad between them, but
    // off screen: the two now meet.
    DrawList list = Build({{1, 1, 5, 1, DrawSpace::World},
                           {1, 40, 5, 2, DrawSpace::World},
                           {1, 1, 5, 1, DrawSpace::World}});
    const Mat4 view = ViewOfTenByTen();
    BatchedFrame frame;
    BuildBatches(list, frame, false, &view);
    ASSERT_EQ(frame.batches.size(), 1u);
    EXPECT_EQ(frame.batches[0].indexCount, 12u);
}

TEST(BatcherTest, ABatchIsOpaqueOnlyWhenEveryVertexIs) {
    DrawList list;
    Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vec2 uvs[4] = {};
    DrawCommand c;
    c.space = DrawSpace::Screen;
    c.texture = 1;
    list.AddQuad(c, corners, 0, uvs, Color{});
    c.texture = 2;
    list.AddQuad(c, corners, 0, uvs, Color{});
    list.AddQuad(c, corners, 0, uvs, Color{1, 1, 1, 0.5f});
    // One vertex a shade short of full alpha is enough.
    DrawVertex v[3] = {MakeVertex({0, 0, 0}, {}, Color{}), MakeVertex({1, 0, 0}, {}, Color{}),
                       MakeVertex({1, 1, 0}, {}, Color{1, 1, 1, 0.99f})};
    const uint32_t tri[3] = {0, 1, 2};
    c.texture = 3;
    list.Add(c, v, 3, tri, 3);
    BatchedFrame frame;
    BuildBatches(list, frame);
    ASSERT_EQ(frame.batches.size(), 3u);
    EXPECT_TRUE(frame.batches[0].opaqueVertices);
    EXPECT_FALSE(frame.batches[1].opaqueVertices);  // texture 2: one quad of two is translucent
    EXPECT_FALSE(frame.batches[2].opaqueVertices);
}

}  // namespace
}  // namespace dg
